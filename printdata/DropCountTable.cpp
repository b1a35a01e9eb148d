#include "printdata/DropCountTable.h"

#include "printdata/CpuFeatures.h"

#include <cstring>
#include <memory>

#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif

void CountLevels16(uint8_t lo, uint8_t hi, uint8_t counts[4])
{
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    for (uint8_t byte : {lo, hi}) {
        for (int shift = 6; shift >= 0; shift -= 2) {
            int pixel = (byte >> shift) & 3;
            ++counts[3 - pixel];
        }
    }
}

void BuildDropCountTable(DropCountEntry* table)
{
    for (size_t v = 0; v < kDropCountEntries; ++v) {
        uint8_t c[4];
        CountLevels16(static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8), c);
        table[v] = DropCountEntry{c[0], c[1], c[2], c[3]};
    }
}

const DropCountEntry* DropCountTable()
{
    static const std::unique_ptr<DropCountEntry[]> table = [] {
        auto t = std::make_unique<DropCountEntry[]>(kDropCountEntries);
        BuildDropCountTable(t.get());
        return t;
    }();
    return table.get();
}

void AccumulateLineDrops(const uint8_t* line, size_t byteCount, uint64_t sums[3],
                         const DropCountEntry* table)
{
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const DropCountEntry& e = table[line[i] | (line[i + 1] << 8)];
        sums[0] += e.big;
        sums[1] += e.middle;
        sums[2] += e.small;
    }
}

namespace {

constexpr uint64_t kEvenBits = 0x5555555555555555ull;

// x holds 0 or 1 in the low bit of every 2-bit field: per-byte sums (0..4).
inline uint64_t ByteSums(uint64_t x)
{
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (x & 0x0F0F0F0F0F0F0F0Full) + ((x >> 4) & 0x0F0F0F0F0F0F0F0Full);
}

// Sum of the eight byte fields (each at most 255).
inline uint64_t AddBytes(uint64_t x)
{
    x = (x & 0x00FF00FF00FF00FFull) + ((x >> 8) & 0x00FF00FF00FF00FFull);
    return (x * 0x0001000100010001ull) >> 48;
}

#ifdef ZORVIK_X86_DISPATCH
// 256 pixels a vector: the three drop sizes as bit masks, counted with vector population counts.
// Returns the bytes it took (whole vectors); the word count takes the rest.
ZORVIK_TARGET_AVX512 size_t CountLineDropsAvx512(const uint8_t* line, size_t bytes, uint64_t sums[3])
{
    const size_t vectors = bytes / 64;
    const __m512i evens = _mm512_set1_epi8(0x55);
    __m512i big = _mm512_setzero_si512(), middle = _mm512_setzero_si512(), small = _mm512_setzero_si512();
    for (size_t i = 0; i < vectors; ++i) {
        const __m512i v = _mm512_loadu_si512(line + 64 * i);
        const __m512i lo = _mm512_and_si512(v, evens);
        const __m512i hi = _mm512_and_si512(_mm512_maskz_srli_epi64(0xFF, v, 1), evens);
        big = _mm512_add_epi64(big, _mm512_popcnt_epi64(_mm512_and_si512(lo, hi)));
        // Three-input logic with the third input unused: 0x0C is ~lo & hi, 0x30 is lo & ~hi.
        middle = _mm512_add_epi64(middle, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(lo, hi, hi, 0x0C)));
        small = _mm512_add_epi64(small, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(lo, hi, hi, 0x30)));
    }
    alignas(64) uint64_t lanes[3][8];
    _mm512_store_si512(lanes[0], big);
    _mm512_store_si512(lanes[1], middle);
    _mm512_store_si512(lanes[2], small);
    for (int size = 0; size < 3; ++size)
        for (uint64_t lane : lanes[size])
            sums[size] += lane;
    return vectors * 64;
}
#endif

}  // namespace

void CountLineDrops(const uint8_t* line, size_t byteCount, uint64_t sums[3])
{
#ifdef ZORVIK_X86_DISPATCH
    if (ActiveSimdLevel() == SimdLevel::Avx512) {
        const size_t done = CountLineDropsAvx512(line, byteCount, sums);
        line += done;
        byteCount -= done;
    }
#endif
    const size_t n = byteCount & ~size_t{1};  // whole byte pairs, as the table walk takes them
    const size_t words = n / 8;
    // Byte accumulators grow by at most 4 a word: 63 words fit a byte.
    constexpr size_t kBlockWords = 32;
    for (size_t w0 = 0; w0 < words; w0 += kBlockWords) {
        const size_t end = w0 + kBlockWords < words ? w0 + kBlockWords : words;
        uint64_t big = 0, middle = 0, small = 0;
        for (size_t w = w0; w < end; ++w) {
            uint64_t v;
            std::memcpy(&v, line + 8 * w, 8);
            const uint64_t lo = v & kEvenBits, hi = (v >> 1) & kEvenBits;
            big += ByteSums(lo & hi);
            middle += ByteSums(hi & ~lo);
            small += ByteSums(lo & ~hi);
        }
        sums[0] += AddBytes(big);
        sums[1] += AddBytes(middle);
        sums[2] += AddBytes(small);
    }
    for (size_t i = words * 8; i < n; ++i) {
        for (int shift = 0; shift < 8; shift += 2) {
            const int pixel = (line[i] >> shift) & 3;
            sums[0] += pixel == 3;
            sums[1] += pixel == 2;
            sums[2] += pixel == 1;
        }
    }
}
