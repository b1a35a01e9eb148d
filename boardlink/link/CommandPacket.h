#pragma once
// An 88-byte command frame to a board: header, sequence, command word, parameter words, checksum.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CommandPacket {
    static constexpr size_t kSize = 88;
    static constexpr size_t kParameterWords = 14; // bytes 28-83
    static constexpr uint32_t kParamFlashBase = 0x90000;

    uint8_t bytes[kSize];

    // Zeroed packet with the base address pattern, length 88 and type 1.
    CommandPacket();

    // Opcode 3 x region + sub + 3 with the 24-bit address (region 2, sub 0 is the parameter flash).
    void SetFlashReadCommand(uint32_t region, int32_t address, uint32_t sub);
    void SetCommandWord(uint32_t word);
    uint32_t GetCommandWord() const;
    // Parameter word i (0-13) at bytes 28 + 4i, big-endian.
    void SetParameter(size_t index, uint32_t value);
    uint32_t GetParameter(size_t index) const;

    uint8_t* data() { return bytes; }
    const uint8_t* data() const { return bytes; }
    static constexpr size_t size() { return kSize; }
};
#pragma pack(pop)

static_assert(sizeof(CommandPacket) == 88);
