/*
 * Builds whole raster jobs in memory from a JobShape: the header bytes, then one packed line per
 * channel for each row. File joins HeaderBytes and Rows, and Rows gets its lines from FillLine,
 * which asks Pixel for each value. Nothing is kept between calls, so a test can regenerate any
 * range of rows on its own.
 */
#pragma once
// Deterministic synthetic PRN rasters for tests and benchmarks: every pixel value follows from
// (seed, row, channel, x), so a reference can be computed without keeping the image.
#include "printdata/PrnHeader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace synthprn {

struct JobShape {
    uint32_t width = 64;
    uint32_t height = 8;
    uint32_t channels = 4;
    uint32_t bitsPerPixel = 2;
    uint32_t xDpi = 600;
    uint32_t yDpi = 600;
    uint32_t bytesPerLine = 0; // 0: (width * 2 + 7) / 8
    uint32_t magic = kPrnMagicVKDR;
    bool legacy = false;       // 48-byte header ("fyft" unless magic says otherwise)
    uint32_t seed = 1;
};

inline uint32_t BytesPerLine(const JobShape& s)
{
    // A nonzero override wins even if it does not fit the width; otherwise the bits round up to
    // whole bytes, so 5 pixels at 2 bits give 17 / 8 = 2.
    return s.bytesPerLine ? s.bytesPerLine : (s.width * s.bitsPerPixel + 7) / 8;
}

// Pixel value 0..3 of the raster; pixels at or beyond the width are padding (0).
inline uint8_t Pixel(const JobShape& s, uint64_t row, uint32_t channel, uint64_t x)
{
    if (x >= s.width)
        return 0;
    uint64_t h = (uint64_t(s.seed) * 0x9E3779B97F4A7C15ull) ^ (row * 0xC2B2AE3D27D4EB4Full) ^
                 (uint64_t(channel) * 0x165667B19E3779F9ull) ^ (x * 0xD6E8FEB86659FD93ull);
    // Low bits of a product depend only on low bits of its factors, so the shifts fold upper bits
    // down before two are kept.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return uint8_t(h & 3);
}

inline void FillLine(const JobShape& s, uint64_t row, uint32_t channel, uint8_t* line)
{
    const uint32_t bpl = BytesPerLine(s);
    std::memset(line, 0, bpl);
    // Covers the whole stride, four pixels a byte, the first in the top bits: x = 5 lands in byte
    // 1, shifted left by 4. The OR relies on the cleared line.
    for (uint64_t x = 0; x < uint64_t(bpl) * 4; ++x)
        line[x / 4] |= uint8_t(Pixel(s, row, channel, x) << (6 - 2 * (x % 4)));
}

inline std::vector<uint8_t> HeaderBytes(const JobShape& s)
{
    std::vector<uint8_t> h;
    if (s.legacy) {
        h.assign(kPrnLegacyHeaderSize, 0);
        PrnStoreLe32(&h[0], s.magic == kPrnMagicVKDR ? kPrnMagicFyft : s.magic);
        PrnStoreLe32(&h[4], s.xDpi);
        PrnStoreLe32(&h[8], s.yDpi);
        PrnStoreLe32(&h[12], BytesPerLine(s));
        PrnStoreLe32(&h[16], s.height);
        PrnStoreLe32(&h[20], s.width);
        PrnStoreLe32(&h[28], s.channels);
        PrnStoreLe32(&h[32], s.bitsPerPixel);
        return h;
    }
    PRN_HEADER hd;
    hd.magic = s.magic;
    hd.width = s.width;
    hd.height = s.height;
    hd.channels = s.channels;
    hd.bitsPerPixel = s.bitsPerPixel;
    hd.xDpi = s.xDpi;
    hd.yDpi = s.yDpi;
    hd.bytesPerLine = BytesPerLine(s);
    h.assign(kPrnHeaderSize, 0);
    hd.ToBytes(h.data());
    return h;
}

inline PRN_HEADER Header(const JobShape& s)
{
    const std::vector<uint8_t> b = HeaderBytes(s);
    return PRN_HEADER::FromBytes(b.data());
}

// Channel lines of rows [first, first + count), back to back.
inline std::vector<uint8_t> Rows(const JobShape& s, uint64_t first, uint64_t count)
{
    const uint32_t bpl = BytesPerLine(s);
    std::vector<uint8_t> data(size_t(count) * s.channels * bpl);
    // In the default shape, row 1 channel 2 starts at byte (1 * 4 + 2) * 16 = 96.
    for (uint64_t r = 0; r < count; ++r)
        for (uint32_t c = 0; c < s.channels; ++c)
            FillLine(s, first + r, c, &data[size_t((r * s.channels + c) * bpl)]);
    return data;
}

inline std::vector<uint8_t> File(const JobShape& s)
{
    std::vector<uint8_t> f = HeaderBytes(s);
    const std::vector<uint8_t> rows = Rows(s, 0, s.height);
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

} // namespace synthprn
