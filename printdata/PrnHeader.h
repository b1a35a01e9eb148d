#pragma once
// The 48-byte legacy header of PRN raster files; the 84-byte header lives in common/PrnHeader.h.
#include "common/PrnHeader.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kPrnLegacyHeaderSize = 48;

#pragma pack(push, 1)
struct PrnLegacyHeader {
    uint32_t magic;        // "fyft", 0x5555 or 0
    uint32_t xDpi;
    uint32_t yDpi;
    uint32_t bytesPerLine;
    uint32_t height;
    uint32_t width;
    uint32_t unused24;
    uint32_t channels;
    uint32_t bitsPerPixel;
    uint8_t unused36[12];

    static PrnLegacyHeader FromBytes(const uint8_t* bytes);
};
#pragma pack(pop)

static_assert(sizeof(PrnLegacyHeader) == kPrnLegacyHeaderSize);
static_assert(offsetof(PrnLegacyHeader, bitsPerPixel) == 32);
