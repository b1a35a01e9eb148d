#pragma once
// One band frame record of a pass block, 848 bytes, exactly as the send queue transmits it:
// our own 16-byte record header (seconds, microseconds, captured length, wire length; 32-bit
// little-endian each), then the 832-byte Ethernet frame with its checksum.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct BandFrame {
    uint8_t captureSeconds[4];   // little-endian
    uint8_t captureMicros[4];    // little-endian, 0..999999
    uint8_t capturedLength[4];   // little-endian, 832
    uint8_t wireLength[4];       // little-endian, 832
    uint8_t destination[4];      // board byte, 34, 56, 78
    uint8_t addressWord[4];      // the board's address word, little-endian
    uint8_t sourceTail[4];       // FC 98 10 99
    uint8_t frameLength[2];      // 832 big-endian
    uint8_t frameType[2];        // 0
    uint8_t bandIndex[4];        // big-endian
    uint8_t frameIndex[4];       // big-endian
    uint8_t data[804];           // 201 32-bit or 402 16-bit words, in stream byte order
    uint8_t checksum[4];         // big-endian

    static constexpr size_t kRecordBytes = 848;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr uint32_t kFrameBytes = 832;
    static constexpr int kDataWords32 = 201;
    static constexpr int kDataWords16 = 402;
    static constexpr uint32_t kDefaultAddressWord = 0x237BBC9A;

    // Zero-fills the record, then writes every header field.
    static void Reset(uint8_t* record, uint8_t boardByte, uint32_t bandIndex, uint32_t frameIndex,
                      uint32_t addressWord);
    // Writes the header fields only; data and checksum stay.
    static void Init(uint8_t* record, uint8_t boardByte, uint32_t bandIndex, uint32_t frameIndex,
                     uint32_t addressWord);
};
#pragma pack(pop)

static_assert(sizeof(BandFrame) == BandFrame::kRecordBytes);
static_assert(offsetof(BandFrame, destination) == 16);
static_assert(offsetof(BandFrame, frameLength) == 28);
static_assert(offsetof(BandFrame, bandIndex) == 32);
static_assert(offsetof(BandFrame, data) == 40);
static_assert(offsetof(BandFrame, checksum) == 844);

// Capture clock of the record headers.
struct BandFrameClock {
    uint32_t seconds = 0;
    uint32_t micros = 0;
};

// Seals the frame behind the record header: the big-endian 32-bit words at frame offsets
// 0 .. length - 8 are summed and 2^32 minus the sum is stored big-endian at length - 4.
void SetBandFrameChecksum(uint8_t* record, uint32_t length = BandFrame::kFrameBytes);

// Writes the clock into the record header, advances it by step microseconds (carrying into
// seconds at 1,000,000) and returns the new clock through out.
void StepBandFrameTimestamp(uint8_t* record, BandFrameClock* out, BandFrameClock clock, uint32_t step);
