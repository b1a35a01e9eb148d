#pragma once
// A 288-byte data frame to a board: header, sequence, command word, 64 data words, checksum.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct DataPacket {
    static constexpr size_t kSize = 288;
    static constexpr size_t kDataWords = 64; // bytes 28-283
    static constexpr uint32_t kEepromWriteOpcode = 0x04800000u;
    static constexpr uint32_t kParamFlashBase = 0x90000;

    uint8_t bytes[kSize];

    // Zeroed packet with the base address pattern, length 288 and type 1.
    DataPacket();

    // Opcode 3 x region + sub + 1 with the 24-bit address.
    void SetFlashWriteCommand(uint32_t region, int32_t address, uint32_t sub);
    // 0x04800000 OR address, the address being one past the block's last byte.
    void SetEepromWriteCommand(int32_t address);
    void SetCommandWord(uint32_t word);
    uint32_t GetCommandWord() const;

    // Data word i (0-63) at bytes 28 + 4i, big-endian.
    void SetDataWord(size_t index, uint32_t value);
    uint32_t GetDataWord(size_t index) const;
    // One byte with its own address: 00, address bits 15-8, address bits 7-0, data.
    void SetAddressedByte(size_t index, uint32_t address, uint8_t value);
    // A whole 64-byte EEPROM block write: addressed bytes start..start+63, command start + 64.
    void SetEepromBlock(int32_t start, const uint8_t* data64);

    uint8_t* data() { return bytes; }
    const uint8_t* data() const { return bytes; }
    static constexpr size_t size() { return kSize; }
};
#pragma pack(pop)

static_assert(sizeof(DataPacket) == 288);
