#include "printdata/ShuffleMasks.h"

#include "printdata/CpuFeatures.h"
#include "printdata/ThresholdTable.h"

#include <bit>
#include <cstring>
#include <new>

#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif

namespace {

constexpr size_t kRowsPerSubMask = kThresholdPeriod;

size_t SetBpl(const ShuffleMaskSets& sets, int n) {
    if (sets.empty() || n < 1) return 0;
    return sets[0].size() / (static_cast<size_t>(n) * 4 * kRowsPerSubMask);
}

int ByteDrops(uint8_t b) { return std::popcount(static_cast<unsigned>((b | (b >> 1)) & 0x55)); }

// Set 0's sub-mask rows as sub-mask numbers, when every pixel lies in exactly one of them.
void BuildSubMaskIndex(int n, size_t bpl, ShuffleMaskSets& sets) {
    sets.index.clear();
    if (n > 4 || sets.empty()) return;
    std::vector<uint8_t> index(4 * kRowsPerSubMask * bpl, 0);
    for (size_t k = 0; k < 4; ++k)
        for (size_t j = 0; j < kRowsPerSubMask; ++j) {
            uint8_t* out = index.data() + (k * kRowsPerSubMask + j) * bpl;
            for (size_t b = 0; b < bpl; ++b) {
                uint8_t code = 0;
                for (int shift = 0; shift < 8; shift += 2) {
                    int owner = -1;
                    for (int sub = 0; sub < n; ++sub) {
                        const int field = (sets[0][((k * n + sub) * kRowsPerSubMask + j) * bpl + b] >> shift) & 3;
                        if (field == 0) continue;
                        if (field != 3 || owner >= 0) return;
                        owner = sub;
                    }
                    if (owner < 0) return;
                    code = static_cast<uint8_t>(code | (owner << shift));
                }
                out[b] = code;
            }
        }
    sets.index = std::move(index);
}

}  // namespace

bool BuildShuffleMasks(int32_t n, ShuffleScratch& scratch, ShuffleMaskSets& sets) {
    if (n < 2 || n > kShuffleMaxPasses) return false;
    const size_t bpl = GetScreenGeometry().bytesPerLine;
    try {
        sets.index.clear();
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
        if (GetThresholdTable() && GetScreenGeometry().bitsPerPixel == 2) BuildSubMaskIndex(n, bpl, sets);
    } catch (const std::bad_alloc&) {
        sets.clear();
        sets.index.clear();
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

namespace {

// The N x N mask rows of one call: masks[l * n + s] selects what row s gives to row l.
struct ShuffleRowMasks {
    const uint8_t* at[kShuffleMaxPasses * kShuffleMaxPasses];
    const uint8_t* sub[kShuffleMaxPasses] = {};   // set 0's sub-mask rows: at[l * n + s] is sub[(s - l) mod n]
    const uint8_t* next[kShuffleMaxPasses] = {};  // the next line group's rows, fetched ahead
    const uint8_t* index = nullptr;               // set 0's sub-mask numbers, when built
    const uint8_t* nextIndex = nullptr;
};

// Words [from, words) of 8 bytes: rows whose words hold 2 x limit drops or more together stay.
// Every row's word is read before any is written, so the rows are rewritten in place.
void ShuffleWordsPortable(uint8_t* const* rows, const ShuffleRowMasks& m, int n, size_t from, size_t words,
                          int32_t limit) {
    for (size_t w = from; w < words; ++w) {
        uint64_t a[kShuffleMaxPasses];
        int total = 0;
        for (int s = 0; s < n; ++s) {
            std::memcpy(&a[s], rows[s] + 8 * w, 8);
            total += std::popcount((a[s] | (a[s] >> 1)) & 0x5555555555555555ull);
        }
        if (total >= 2 * limit) continue;
        for (int l = 0; l < n; ++l) {
            uint64_t out = 0;
            for (int s = 0; s < n; ++s) {
                uint64_t mask;
                std::memcpy(&mask, m.at[l * n + s] + 8 * w, 8);
                out |= a[s] & mask;
            }
            std::memcpy(rows[l] + 8 * w, &out, 8);
        }
    }
}

#ifdef ZORVIK_X86_DISPATCH
ZORVIK_TARGET_AVX2 inline __m256i Pick256(__m256i select, __m256i ifSet, __m256i ifClear) {
    return _mm256_or_si256(_mm256_and_si256(select, ifSet), _mm256_andnot_si256(select, ifClear));
}

// Four words at a time: drops counted per byte with a nibble table, summed per word.
ZORVIK_TARGET_AVX2 size_t ShuffleWordsAvx2(uint8_t* const* rows, const ShuffleRowMasks& m, int n, size_t from,
                                           size_t words, int32_t limit) {
    const __m256i nibble = _mm256_set1_epi8(0x0F), evens = _mm256_set1_epi8(0x55);
    const __m256i bitsIn = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2,
                                            2, 3, 2, 3, 3, 4);
    const __m256i keepAbove = _mm256_set1_epi64x(2 * int64_t{limit} - 1);
    const size_t bytes = from * 8 + (words - from) / 4 * 32;
    // A word holds 32 pixels a row: a limit of 16 drops a row (the pass processor's) keeps only words
    // inked in every pixel of every row, which one AND over the rows tells without counting.
    const int64_t most = 32 * int64_t{n};
    const bool never = 2 * int64_t{limit} > most, solid = 2 * int64_t{limit} == most;
    for (size_t i = from * 8; i < bytes; i += 32) {
        __m256i a[kShuffleMaxPasses];
        __m256i keep = _mm256_setzero_si256();
        if (never || solid) {
            __m256i all = _mm256_set1_epi8(-1);
            for (int s = 0; s < n; ++s) {
                a[s] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[s] + i));
                all = _mm256_and_si256(all, _mm256_or_si256(a[s], _mm256_srli_epi16(a[s], 1)));
            }
            if (solid)
                keep = _mm256_cmpeq_epi64(_mm256_or_si256(all, _mm256_andnot_si256(evens, _mm256_set1_epi8(-1))),
                                          _mm256_set1_epi8(-1));
        } else {
            __m256i counts = _mm256_setzero_si256();
            for (int s = 0; s < n; ++s) {
                a[s] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[s] + i));
                const __m256i inked = _mm256_and_si256(_mm256_or_si256(a[s], _mm256_srli_epi16(a[s], 1)), evens);
                const __m256i low = _mm256_shuffle_epi8(bitsIn, _mm256_and_si256(inked, nibble));
                const __m256i high = _mm256_shuffle_epi8(bitsIn, _mm256_and_si256(_mm256_srli_epi16(inked, 4), nibble));
                counts = _mm256_add_epi8(counts, _mm256_add_epi8(low, high));  // at most 4 x 8 per byte
            }
            keep = _mm256_cmpgt_epi64(_mm256_sad_epu8(counts, _mm256_setzero_si256()), keepAbove);
        }
        // The masks come from far memory; the next line group's are on their way meanwhile.
        if (i % 64 == 0) {
            if (m.index != nullptr)
                _mm_prefetch(reinterpret_cast<const char*>(m.nextIndex + i), _MM_HINT_T1);
            else
                for (int s = 0; s < n; ++s) _mm_prefetch(reinterpret_cast<const char*>(m.next[s] + i), _MM_HINT_T1);
        }
        if (_mm256_movemask_epi8(keep) == -1) continue;
        if (m.index != nullptr) {
            // Row l takes, in each pixel, row (l + k) mod n where k is the pixel's sub-mask number:
            // a multiplexer on the number's low and high bit, each spread over the pixel's two bits.
            const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.index + i));
            const __m256i lo = _mm256_and_si256(idx, evens), hi = _mm256_and_si256(_mm256_srli_epi16(idx, 1), evens);
            const __m256i low = _mm256_or_si256(lo, _mm256_slli_epi16(lo, 1));
            const __m256i high = _mm256_or_si256(hi, _mm256_slli_epi16(hi, 1));
            __m256i out[4];
            for (int l = 0; l < n; ++l) {
                __m256i o = Pick256(low, a[(l + 1) % n], a[l]);
                if (n == 3) o = Pick256(high, a[(l + 2) % n], o);
                if (n == 4) o = Pick256(high, Pick256(low, a[(l + 3) % n], a[(l + 2) % n]), o);
                out[l] = o;
            }
            for (int l = 0; l < n; ++l)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows[l] + i), _mm256_blendv_epi8(out[l], a[l], keep));
            continue;
        }
        for (int l = 0; l < n; ++l) {
            __m256i out = _mm256_setzero_si256();
            for (int s = 0; s < n; ++s)
                out = _mm256_or_si256(out, _mm256_and_si256(a[s], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                                      m.at[l * n + s] + i))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows[l] + i), _mm256_blendv_epi8(out, a[l], keep));
        }
    }
    return bytes / 8 - from;
}
#endif

#ifdef ZORVIK_X86_DISPATCH
// Eight words at a time: drops counted per word, the rows merged with three-input logic. Unrolled
// for each pass count, so the rows and the N mask rows (row l takes sub-mask (s - l) mod N of row s)
// stay in registers.
template <int N, bool Indexed>
ZORVIK_TARGET_AVX512 size_t ShuffleWordsAvx512N(uint8_t* const* rows, const ShuffleRowMasks& m, size_t words,
                                                int32_t limit) {
    const __m512i evens = _mm512_set1_epi8(0x55);
    const __m512i keepAbove = _mm512_set1_epi64(2 * int64_t{limit} - 1);
    const size_t bytes = words / 8 * 64;
    for (size_t i = 0; i < bytes; i += 64) {
        __m512i a[N];
        __m512i totals = _mm512_setzero_si512();
        for (int s = 0; s < N; ++s) {
            a[s] = _mm512_loadu_si512(rows[s] + i);
            // (a | a >> 1) & 0x55..: 0xA8 is (A | B) & C. (The shift is masked to all lanes: gcc 12
            // warns about the plain one.)
            const __m512i inked = _mm512_ternarylogic_epi64(a[s], _mm512_maskz_srli_epi64(0xFF, a[s], 1), evens, 0xA8);
            totals = _mm512_add_epi64(totals, _mm512_popcnt_epi64(inked));
        }
        const __mmask8 keep = _mm512_cmpgt_epi64_mask(totals, keepAbove);
        if (keep == 0xFF) continue;
        if constexpr (Indexed) {
            // Row l takes, in each pixel, row (l + k) mod N where k is the pixel's sub-mask number:
            // a multiplexer on the number's bits (0xCA is A ? B : C), each spread over the pixel.
            const __m512i idx = _mm512_loadu_si512(m.index + i);
            const __m512i lo = _mm512_and_si512(idx, evens);
            const __m512i hi = _mm512_and_si512(_mm512_maskz_srli_epi64(0xFF, idx, 1), evens);
            const __m512i low = _mm512_or_si512(lo, _mm512_maskz_slli_epi64(0xFF, lo, 1));
            const __m512i high = _mm512_or_si512(hi, _mm512_maskz_slli_epi64(0xFF, hi, 1));
            __m512i out[N];
            for (int l = 0; l < N; ++l) {
                __m512i o = _mm512_ternarylogic_epi64(low, a[(l + 1) % N], a[l], 0xCA);
                if constexpr (N == 3) o = _mm512_ternarylogic_epi64(high, a[(l + 2) % N], o, 0xCA);
                if constexpr (N == 4)
                    o = _mm512_ternarylogic_epi64(high, _mm512_ternarylogic_epi64(low, a[(l + 3) % N], a[(l + 2) % N], 0xCA),
                                                  o, 0xCA);
                out[l] = o;
            }
            for (int l = 0; l < N; ++l) _mm512_storeu_si512(rows[l] + i, _mm512_mask_blend_epi64(keep, out[l], a[l]));
            continue;
        }
        __m512i sub[N];
        for (int k = 0; k < N; ++k) sub[k] = _mm512_loadu_si512(m.sub[k] + i);
        for (int l = 0; l < N; ++l) {
            __m512i out = _mm512_setzero_si512();
            // 0xF8 is A | (B & C).
            for (int s = 0; s < N; ++s) out = _mm512_ternarylogic_epi64(out, a[s], sub[(s - l + N) % N], 0xF8);
            _mm512_storeu_si512(rows[l] + i, _mm512_mask_blend_epi64(keep, out, a[l]));
        }
    }
    return bytes / 8;
}

size_t ShuffleWordsAvx512(uint8_t* const* rows, const ShuffleRowMasks& m, int n, size_t words, int32_t limit) {
    const bool indexed = m.index != nullptr;
    switch (n) {
    case 2: return indexed ? ShuffleWordsAvx512N<2, true>(rows, m, words, limit) : ShuffleWordsAvx512N<2, false>(rows, m, words, limit);
    case 3: return indexed ? ShuffleWordsAvx512N<3, true>(rows, m, words, limit) : ShuffleWordsAvx512N<3, false>(rows, m, words, limit);
    case 4: return indexed ? ShuffleWordsAvx512N<4, true>(rows, m, words, limit) : ShuffleWordsAvx512N<4, false>(rows, m, words, limit);
    case 5: return ShuffleWordsAvx512N<5, false>(rows, m, words, limit);
    case 6: return ShuffleWordsAvx512N<6, false>(rows, m, words, limit);
    case 7: return ShuffleWordsAvx512N<7, false>(rows, m, words, limit);
    case 8: return ShuffleWordsAvx512N<8, false>(rows, m, words, limit);
    default: return 0;
    }
}
#endif

}  // namespace

void ShufflePassRows(uint8_t* const* rows, ShuffleScratch& scratch, const ShuffleMaskSets& sets, int32_t n,
                     int32_t colour, int32_t group, int32_t length, int32_t limit) {
    if (n < 2 || n > kShuffleMaxPasses || static_cast<int32_t>(sets.size()) < n || length <= 0) return;
    const size_t bpl = SetBpl(sets, n);
    const int plane = ((colour % 4) + 4) % 4;
    // The mask rows are BPL bytes: bytes past them are left as they are.
    const size_t len = static_cast<size_t>(length) < bpl ? static_cast<size_t>(length) : bpl;
    // Without its scratch buffers (never built) the shuffle does nothing.
    if (len == 0 || scratch[plane].size() < len * n) return;
    const size_t j = static_cast<size_t>(((group % kThresholdPeriod) + kThresholdPeriod) % kThresholdPeriod);
    // The sets are rotations of one another (set l's sub-mask s is set 0's sub-mask (s - l) mod N,
    // as BuildShuffleMasks makes them), so set 0 alone is read: N mask rows a call instead of N x N.
    ShuffleRowMasks m;
    for (int l = 0; l < n; ++l)
        for (int s = 0; s < n; ++s)
            m.at[l * n + s] = sets[0].data() + ((static_cast<size_t>(plane) * n + (s - l + n) % n) * kRowsPerSubMask + j) * bpl;
    for (int s = 0; s < n; ++s)
        m.sub[s] = sets[0].data() + ((static_cast<size_t>(plane) * n + s) * kRowsPerSubMask + j) * bpl;
    for (int s = 0; s < n; ++s)
        m.next[s] = sets[0].data() + ((static_cast<size_t>(plane) * n + s) * kRowsPerSubMask + (j + 1) % kRowsPerSubMask) * bpl;
    if (n <= 4 && static_cast<int>(sets.size()) == n && sets.index.size() == 4 * kRowsPerSubMask * bpl) {
        m.index = sets.index.data() + (static_cast<size_t>(plane) * kRowsPerSubMask + j) * bpl;
        m.nextIndex = sets.index.data() + (static_cast<size_t>(plane) * kRowsPerSubMask + (j + 1) % kRowsPerSubMask) * bpl;
    }

    const size_t words = len / 8;
    size_t done = 0;
#ifdef ZORVIK_X86_DISPATCH
    if (ActiveSimdLevel() == SimdLevel::Avx512) done = ShuffleWordsAvx512(rows, m, n, words, limit);
    if (ActiveSimdLevel() >= SimdLevel::Avx2) done += ShuffleWordsAvx2(rows, m, n, done, words, limit);
#endif
    ShuffleWordsPortable(rows, m, n, done, words, limit);
    for (size_t b = words * 8; b < len; ++b) {
        uint8_t a[kShuffleMaxPasses];
        int total = 0;
        for (int s = 0; s < n; ++s) {
            a[s] = rows[s][b];
            total += ByteDrops(a[s]);
        }
        if (total >= limit / 4) continue;
        for (int l = 0; l < n; ++l) {
            uint8_t out = 0;
            for (int s = 0; s < n; ++s) out = static_cast<uint8_t>(out | (a[s] & m.at[l * n + s][b]));
            rows[l][b] = out;
        }
    }
}
