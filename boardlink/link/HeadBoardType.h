#pragma once
// What a board is, from the head-board type code it reports ("头板信息".HeaderType) and its
// printer variant ("打印返回".PrinterTypeAndCount). Every decision that depends on the head-board
// type goes through Classify.
#include <cstdint>

namespace headboard {

struct BoardClass {
    int codeSet = 0;               // 1..4, 0 when the code is in no known set
    bool smallCore = false;        // keeps its waveforms and its own parameters in its EEPROM
    int32_t headCount = 1;
    bool twoHeadVariant = false;   // set 1
    bool eightHeadVariant = false; // variants 6, 7 and 8 of a small-core board
    bool waveWritable = false;     // waveforms can be written (small-core or a writable code)
    bool upperFlashBank = false;   // waveform flash at 0x880000 / 0x890000
};

// The known set (1..4) of a head-board type code, tested in order; 0 for none.
int CodeSet(int32_t headerType);
bool IsWaveWritableCode(int32_t headerType);
bool IsUpperFlashBankCode(int32_t headerType);
BoardClass Classify(int32_t headerType, uint16_t printerTypeAndCount);

// The numbers as the messages hold them: truncated toward zero, then cut to 32 or 16 bits.
int32_t HeaderTypeFromValue(double value);
uint16_t PrinterVariantFromValue(double value);

}  // namespace headboard
