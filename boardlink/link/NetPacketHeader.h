#pragma once
// The 16-byte header every board frame starts with, and the stamping, sequence and checksum
// operations the sender applies to a whole frame.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct NetPacketHeader {
    uint8_t destination[6];
    uint8_t source[6];
    uint8_t lengthAndFlags[2]; // big-endian: bits 0-11 length, bits 12-15 flags
    uint8_t type[2];           // big-endian frame type

    static constexpr size_t kSize = 16;
    static constexpr int kUnboundBoard = -1;
    static constexpr uint32_t kDefaultPcWord = 0x237BBC9Au;
    static constexpr uint8_t kDefaultPcByte = 0x7B;
    static constexpr uint8_t kLengthFlag = 0x80; // bit 7 of byte 12

    // Frame types.
    static constexpr uint16_t kTypeToBoard = 1;
    static constexpr uint16_t kTypePrintReturn = 3;
    static constexpr uint16_t kTypeStatus = 4;
    static constexpr uint16_t kTypeBlockRead = 5;

    // Byte offsets inside a frame.
    static constexpr size_t kOffsetSequence = 16;
    static constexpr size_t kOffsetCommand = 24;
    static constexpr size_t kOffsetParameters = 28;

    // The pattern a freshly built packet carries in bytes 0-11.
    static constexpr uint8_t kBasePattern[12] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,
                                                 0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99};

    // 12-bit frame length of bytes 12-13 (the flag nibble is masked off).
    static uint16_t GetLength(const uint8_t* frame);
    // Writes the 12-bit length, keeping the flag nibble.
    static void SetLength(uint8_t* frame, uint16_t length);
    static uint16_t GetType(const uint8_t* frame);
    static void SetType(uint8_t* frame, uint16_t type);
    static uint32_t GetSequence(const uint8_t* frame);
    static void SetSequence(uint8_t* frame, uint32_t sequence);
    static uint32_t GetCommandWord(const uint8_t* frame);
    static void SetCommandWord(uint8_t* frame, uint32_t word);
    // A flash command word: the opcode in the top byte over a 24-bit address.
    static uint32_t FlashCommandWord(uint32_t opcode, int32_t address);
    // Payload word i of a frame with `words` payload words, at bytes 28 + 4i, big-endian; an index
    // past the payload is ignored on write and reads as 0.
    static void SetPayloadWord(uint8_t* frame, size_t words, size_t index, uint32_t value);
    static uint32_t GetPayloadWord(const uint8_t* frame, size_t words, size_t index);
    // Binds the frame to one board: destination board byte (-1 = unbound), PC word, fixed bytes,
    // and the length flag when the PC byte's low nibble is 0xA.
    static void StampAddresses(uint8_t* frame, int32_t boardByte, uint32_t pcWord);
    // Stores the word that makes the sum of all length/4 big-endian words zero.
    static void SetChecksum(uint8_t* frame, int32_t length);
    // 32-bit sum of length/4 big-endian words (a shorter tail is ignored).
    static uint32_t SumWords(const uint8_t* frame, size_t length);
    // True when a received frame of this wire length is at least a header long and sums to zero.
    static bool ChecksumOk(const uint8_t* frame, size_t wireLength);
    // Writes the base pattern, length and type 1 into a zeroed packet.
    static void InitPacket(uint8_t* frame, uint16_t length);
    // An 88-byte command frame with command word 16: the command's low 16 bits at 28-31 and the
    // words a-d at 32-47, all big-endian; sequence and checksum are left to the sender.
    static void MakeCommand(uint8_t* frame88, uint32_t command, uint32_t a, uint32_t b, uint32_t c,
                            uint32_t d);
    static constexpr uint32_t kMakeCommandWord = 16;
};
#pragma pack(pop)

static_assert(sizeof(NetPacketHeader) == NetPacketHeader::kSize);
