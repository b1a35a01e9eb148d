#pragma once
// Threshold tables for the printdata tests: the shipped table, or a synthetic one whose threshold
// at (row, column) is a known function, stored in the table file form.

#include "printdata/ThresholdTable.h"
#include "printdata/ThresholdTableFile.h"
#include "tests/BuildPaths.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace testutil {

inline std::string RepoTablePath() { return std::string(ZORVIK_SOURCE_DIR) + "/resources/printdata/ThresholdTable.bin"; }

inline const std::vector<uint8_t>& RepoTableBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(RepoTablePath(), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

// Base matrix from f(row, column); every plane is the base unchanged unless transforms are given.
inline std::vector<uint8_t> EncodeTable(const std::function<uint16_t(int, int)>& f,
                                        const threshold_file::PlaneTransform* transforms = nullptr) {
    std::vector<uint16_t> base(threshold_file::kPlaneValues);
    for (int r = 0; r < threshold_file::kSize; ++r)
        for (int x = 0; x < threshold_file::kSize; ++x) base[r * threshold_file::kSize + x] = f(r, x);
    threshold_file::PlaneTransform planes[threshold_file::kPlanes];
    if (transforms)
        for (int p = 0; p < threshold_file::kPlanes; ++p) planes[p] = transforms[p];
    return threshold_file::Encode(base.data(), planes, 12345);
}

// Replaces the process-wide table.
inline bool UseTable(const std::vector<uint8_t>& stored, uint8_t bpp, uint32_t bpl, uint32_t width) {
    FreeThresholdTable();
    return LoadThresholdTableFromBuffer(bpp, bpl, width, stored.data(), stored.size());
}

inline bool UseRepoTable(uint8_t bpp, uint32_t bpl, uint32_t width) {
    return UseTable(RepoTableBytes(), bpp, bpl, width);
}

// A synthetic table with many distinct values, 0 at (0, 0) and 65535 at (97, 536).
inline uint16_t SyntheticThreshold(int r, int x) { return static_cast<uint16_t>((x * 121 + r * 7) % 65536); }

inline uint32_t Stride(uint32_t width, uint32_t bpp) { return ((width * bpp + 7) / 8 + 3) / 4 * 4; }

// Pixel x of a row of MSB-first packed pixels.
inline unsigned PixelAt(const uint8_t* row, int x, int bpp) {
    const int ppb = 8 / bpp;
    const int shift = 8 - bpp * (x % ppb + 1);
    return (row[x / ppb] >> shift) & ((1u << bpp) - 1);
}
inline void SetPixel(uint8_t* row, int x, int bpp, unsigned v) {
    const int ppb = 8 / bpp;
    const int shift = 8 - bpp * (x % ppb + 1);
    const unsigned m = ((1u << bpp) - 1) << shift;
    row[x / ppb] = static_cast<uint8_t>((row[x / ppb] & ~m) | ((v << shift) & m));
}

}  // namespace testutil
