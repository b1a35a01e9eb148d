#include "printdata/ShuffleMasks.h"

#include "printdata/ThresholdTable.h"

#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr size_t kRowsPerSubMask = kThresholdPeriod;

size_t SetBpl(const ShuffleMaskSets& sets, int n) {
    if (sets.empty() || n < 1) return 0;
    return sets[0].size() / (static_cast<size_t>(n) * 4 * kRowsPerSubMask);
}

int ByteDrops(uint8_t b) { return std::popcount(static_cast<unsigned>((b | (b >> 1)) & 0x55)); }

}  // namespace

bool BuildShuffleMasks(int32_t n, ShuffleScratch& scratch, ShuffleMaskSets& sets) {
    if (n < 2 || n > kShuffleMaxPasses) return false;
    const size_t bpl = GetScreenGeometry().bytesPerLine;
    try {
        for (auto& s : scratch) s.assign(static_cast<size_t>(n) * bpl * 16, 0);
        sets.assign(static_cast<size_t>(n), {});
        for (int i = 0; i < n; ++i) {
            sets[i].assign(static_cast<size_t>(n) * bpl * 4 * kRowsPerSubMask, 0);
            if (!GetThresholdTable()) continue;
            uint8_t* rows[kShuffleMaxPasses];
            for (int j = 0; j < kThresholdPeriod; ++j) {
                for (int k = 0; k < 4; ++k) {
                    for (int s = 0; s < n; ++s)
                        rows[s] = sets[i].data() + ((static_cast<size_t>(k) * n + s) * kRowsPerSubMask + j) * bpl;
                    BuildShuffleMaskRow(n, i, j, 12 + k, rows);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        sets.clear();
        for (auto& s : scratch) s.clear();
        return false;
    }
    return true;
}

void BuildShuffleMaskRow(int32_t n, int32_t phase, int32_t row, int32_t plane, uint8_t** rows) {
    if (n < 2 || n > kShuffleMaxPasses || !GetThresholdTable()) return;
    const ScreenGeometry geo = GetScreenGeometry();
    const int bpp = geo.bitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return;
    const int ppb = 8 / bpp;
    const uint8_t top = static_cast<uint8_t>(0xFF00 >> bpp);
    const auto step = static_cast<uint16_t>(65536 / n);
    for (uint32_t b = 0; b < geo.bytesPerLine; ++b) {
        for (int i = 0; i < ppb; ++i) {
            const int x = static_cast<int>(b) * ppb + i;
            const int s = (phase + ThresholdAt(plane, row, x) / step) % n;
            rows[s][b] |= static_cast<uint8_t>(top >> (i * bpp));
        }
    }
}

int CountDrops32(const uint8_t* bytes) {
    uint64_t v;
    std::memcpy(&v, bytes, 8);
    return std::popcount((v | (v >> 1)) & 0x5555555555555555ull);
}

void ShufflePassRows(uint8_t* const* rows, ShuffleScratch& scratch, const ShuffleMaskSets& sets, int32_t n,
                     int32_t colour, int32_t group, int32_t length, int32_t limit) {
    if (n < 2 || n > kShuffleMaxPasses || static_cast<int32_t>(sets.size()) < n || length <= 0) return;
    const size_t bpl = SetBpl(sets, n);
    const int plane = ((colour % 4) + 4) % 4;
    std::vector<uint8_t>& copy = scratch[plane];
    // The mask rows are BPL bytes: bytes past them are left as they are.
    const size_t len = static_cast<size_t>(length) < bpl ? static_cast<size_t>(length) : bpl;
    if (len == 0 || copy.size() < len * n) return;
    for (int s = 0; s < n; ++s) std::memcpy(copy.data() + s * len, rows[s], len);
    const size_t j = static_cast<size_t>(((group % kThresholdPeriod) + kThresholdPeriod) % kThresholdPeriod);
    auto mask = [&](int l, int s) {
        return sets[l].data() + ((static_cast<size_t>(plane) * n + s) * kRowsPerSubMask + j) * bpl;
    };

    const size_t words = len / 8;
    for (size_t w = 0; w < words; ++w) {
        int total = 0;
        for (int s = 0; s < n; ++s) total += CountDrops32(copy.data() + s * len + 8 * w);
        if (total >= 2 * limit) continue;
        for (int l = 0; l < n; ++l) {
            uint64_t out = 0;
            for (int s = 0; s < n; ++s) {
                uint64_t a, m;
                std::memcpy(&a, copy.data() + s * len + 8 * w, 8);
                std::memcpy(&m, mask(l, s) + 8 * w, 8);
                out |= a & m;
            }
            std::memcpy(rows[l] + 8 * w, &out, 8);
        }
    }
    for (size_t b = words * 8; b < len; ++b) {
        int total = 0;
        for (int s = 0; s < n; ++s) total += ByteDrops(copy[s * len + b]);
        if (total >= limit / 4) continue;
        for (int l = 0; l < n; ++l) {
            uint8_t out = 0;
            for (int s = 0; s < n; ++s) out |= static_cast<uint8_t>(copy[s * len + b] & mask(l, s)[b]);
            rows[l][b] = out;
        }
    }
}
