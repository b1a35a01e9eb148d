#pragma once
// The engine's output per pass: a 192-byte header (32-bit little-endian integers) followed by the
// band frame records of every board (848 bytes each, see BandFrame.h).

#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PassBlockHeader {
    int32_t headerSize;      // 0: 192
    int32_t marker;          // 4: 0x55AA
    int32_t reserved8;
    int32_t passIndex;       // 12
    int32_t reserved16;
    int32_t reserved20;
    int32_t channelCount;    // 24
    int32_t bitsPerPixel;    // 28
    int32_t yMultiple;       // 32
    int32_t lineStoreCount;  // 36
    int32_t reserved40;
    int32_t reserved44;
    int32_t passProduct;     // 48
    int32_t passTotal;       // 52
    int32_t reserved56;
    int32_t stepRows;        // 60
    int32_t nozzleRows;      // 64
    int32_t reserved68;
    int32_t reserved72;
    int32_t rowWidth;        // 76
    int32_t imageRows;       // 80
    int32_t dataOffset;      // 84: 192
    int32_t totalBytes;      // 88: dataBytes + 192
    int32_t dataBytes;       // 92
    int32_t imageWidth;      // 96
    int32_t xOffset;         // 100
    int32_t firstRow;        // 104
    int32_t columns;         // 108
    int32_t direction;       // 112
    int32_t reserved116;
    int32_t lastRow;         // 120
    int32_t reserved124;
    int32_t reserved128;
    int32_t reserved132;
    int32_t reserved136;
    int32_t reserved140;
    int32_t reserved144;
    int32_t blank;           // 148: set by the band stage
    int32_t jobOffset;       // 152
    int32_t startAdjust;     // 156
    int32_t lastColumn;      // 160: set by the band stage
    int32_t firstColumn;     // 164: set by the band stage
    int32_t reserved168;
    uint8_t noFeed;          // 172
    uint8_t reserved173[3];
    int32_t lastPassRows;    // 176
    int32_t passHeight;      // 180
    int32_t bandIndex;       // 184: set by the band stage
    int32_t inkBarWidth;     // 188
};
#pragma pack(pop)

static_assert(sizeof(PassBlockHeader) == 192);
static_assert(offsetof(PassBlockHeader, passIndex) == 12);
static_assert(offsetof(PassBlockHeader, channelCount) == 24);
static_assert(offsetof(PassBlockHeader, passProduct) == 48);
static_assert(offsetof(PassBlockHeader, stepRows) == 60);
static_assert(offsetof(PassBlockHeader, rowWidth) == 76);
static_assert(offsetof(PassBlockHeader, columns) == 108);
static_assert(offsetof(PassBlockHeader, lastRow) == 120);
static_assert(offsetof(PassBlockHeader, blank) == 148);
static_assert(offsetof(PassBlockHeader, lastColumn) == 160);
static_assert(offsetof(PassBlockHeader, noFeed) == 172);
static_assert(offsetof(PassBlockHeader, bandIndex) == 184);
static_assert(offsetof(PassBlockHeader, inkBarWidth) == 188);
static_assert(std::endian::native == std::endian::little, "pass block headers are little-endian");

constexpr size_t kPassBlockHeaderBytes = 192;

// The compositor's handle of one block buffer (header + frame area), owned by the slot.
struct PassBlockSlot {
    uint8_t* buffer = nullptr;        // header at 0, frame area at 192
    size_t bufferBytes = 0;
    int columns = 0;                  // W
    uint8_t direction = 0;
    int passNumber = 0;
    int64_t dataBytes = 0;
    uint8_t* frameArea = nullptr;     // buffer + 192

    PassBlockHeader* Header() const { return reinterpret_cast<PassBlockHeader*>(buffer); }
};
