#pragma once
// Packing of a pass's column stream into the boards' band frame records: record headers with
// their capture clock, the routed 32- or 16-bit words of every head, and the frame checksums.

#include "printdata/BandFrameSettings.h"

#include <cstddef>
#include <cstdint>

struct FramePackParams {
    const BandFrameSettings* frames = nullptr;
    const uint8_t* stream = nullptr;  // columns x columnBytes, one column after the other
    size_t columnBytes = 0;
    int columns = 0;                  // W: records per head and board
    int firstColumn = 0;              // columns outside [first, last] keep zero records
    int lastColumn = 0;
    uint32_t bandIndex = 0;
    uint8_t* area = nullptr;          // sum(boardHeads) x columns records, board after board
};

// Writes every record of the columns [fromColumn, toColumn) of every board. Workers packing
// disjoint column ranges of one pass may run at the same time.
void PackBandFrames(const FramePackParams& p, int fromColumn, int toColumn);

// Frame areas larger than this many bytes are written with streaming stores; tests lower it.
void SetStreamedFrameAreaForTest(size_t bytes);
