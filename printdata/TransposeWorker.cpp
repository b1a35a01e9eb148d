#include "printdata/TransposeWorker.h"

#include "printdata/CpuFeatures.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif
#if defined(__SSE2__) || defined(_M_X64)
#define ZORVIK_TRANSPOSE_SSE2 1
#endif

namespace {

// Bit i of the byte goes to the most significant bit of byte i of the value.
constexpr std::array<uint64_t, 256> MakeSpread() {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i)
            if (v & (1 << i)) t[v] |= uint64_t{0x80} << (8 * i);
    return t;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

// The work is cut into tiles of kTileBytes input bytes across x kTileGroups row groups. A tile's
// output (8 x kTileBytes stream rows of kTileGroups bytes) is gathered here, then every stream row
// receives one whole cache line at a time instead of scattered bytes.
constexpr int kTileBytes = 64;
constexpr int kTileGroups = 64;

struct Tile {
    alignas(64) uint8_t out[8 * kTileBytes][kTileGroups];
};

// One row group (8 rows) at one input byte: out[j] receives stream byte j.
inline void TransposeByte(const uint8_t* in, size_t rowBytes, uint8_t* out, size_t outStride) {
    uint64_t v = 0;
    for (int r = 0; r < 8; ++r) v |= kSpread[in[static_cast<size_t>(r) * rowBytes]] >> r;
    if (v == 0) {
        for (int j = 0; j < 8; ++j) out[j * outStride] = 0;
        return;
    }
    for (int j = 0; j < 8; ++j) out[j * outStride] = static_cast<uint8_t>(v >> (8 * (7 - j)));
}

#ifdef ZORVIK_TRANSPOSE_SSE2
// Two row groups (16 rows) at 16 input bytes. Lane l of the loaded rows holds row 7 - l of the
// first group (l < 8) or row 23 - l of the second, so movemask yields both output bytes at once.
inline void TransposeBlock16(const uint8_t* in, size_t rowBytes, Tile& tile, int xt, int gl) {
    __m128i a[16];
    __m128i any = _mm_setzero_si128();
    for (int l = 0; l < 16; ++l) {
        const int row = l < 8 ? 7 - l : 23 - l;
        a[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<size_t>(row) * rowBytes));
        any = _mm_or_si128(any, a[l]);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) {
        for (int t = 8 * xt; t < 8 * (xt + 16); ++t) std::memset(&tile.out[t][gl], 0, 2);
        return;
    }
    // 16 x 16 byte transposition: four perfect shuffles.
    for (int stage = 0; stage < 4; ++stage) {
        __m128i b[16];
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int i = 0; i < 16; ++i) a[i] = b[i];
    }
    for (int c = 0; c < 16; ++c) {
        __m128i v = a[c];
        uint8_t* out = &tile.out[8 * (xt + c)][gl];
        for (int j = 0; j < 8; ++j) {
            const uint16_t m = static_cast<uint16_t>(_mm_movemask_epi8(v));
            std::memcpy(out + static_cast<size_t>(j) * kTileGroups, &m, 2);  // little-endian: group gl first
            v = _mm_add_epi8(v, v);
        }
    }
}
#endif

#ifdef ZORVIK_X86_DISPATCH
// Four row groups (32 rows) at 16 input bytes: the two-group block above in each 128-bit lane, the
// low lane for groups g and g + 1, the high lane for g + 2 and g + 3, so one movemask gives four
// output bytes.
ZORVIK_TARGET_AVX2 void TransposeBlock32(const uint8_t* in, size_t rowBytes, Tile& tile, int xt, int gl) {
    __m256i a[16];
    __m256i any = _mm256_setzero_si256();
    for (int l = 0; l < 16; ++l) {
        const size_t row = static_cast<size_t>(l < 8 ? 7 - l : 23 - l);
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + row * rowBytes));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (row + 16) * rowBytes));
        a[l] = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        any = _mm256_or_si256(any, a[l]);
    }
    if (_mm256_testz_si256(any, any)) {
        for (int t = 8 * xt; t < 8 * (xt + 16); ++t) std::memset(&tile.out[t][gl], 0, 4);
        return;
    }
    for (int stage = 0; stage < 4; ++stage) {
        __m256i b[16];
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int i = 0; i < 16; ++i) a[i] = b[i];
    }
    for (int c = 0; c < 16; ++c) {
        __m256i v = a[c];
        uint8_t* out = &tile.out[8 * (xt + c)][gl];
        for (int j = 0; j < 8; ++j) {
            const uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(v));
            std::memcpy(out + static_cast<size_t>(j) * kTileGroups, &m, 4);  // groups gl .. gl + 3
            v = _mm256_add_epi8(v, v);
        }
    }
}

// Eight row groups (64 rows) at 16 input bytes: group pairs in the four 128-bit lanes, one mask
// gives eight output bytes.
ZORVIK_TARGET_AVX512 void TransposeBlock64(const uint8_t* in, size_t rowBytes, Tile& tile, int xt, int gl) {
    __m512i a[16];
    __m512i any = _mm512_setzero_si512();
    const size_t pair = 16 * rowBytes;
    for (int l = 0; l < 16; ++l) {
        const uint8_t* r = in + static_cast<size_t>(l < 8 ? 7 - l : 23 - l) * rowBytes;
        __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)));
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + pair)), 1);
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 2 * pair)), 2);
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 3 * pair)), 3);
        a[l] = v;
        any = _mm512_or_si512(any, v);
    }
    if (_mm512_test_epi64_mask(any, any) == 0) {
        for (int t = 8 * xt; t < 8 * (xt + 16); ++t) std::memset(&tile.out[t][gl], 0, 8);
        return;
    }
    for (int stage = 0; stage < 4; ++stage) {
        __m512i b[16];
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm512_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm512_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int i = 0; i < 16; ++i) a[i] = b[i];
    }
    for (int c = 0; c < 16; ++c) {
        __m512i v = a[c];
        uint8_t* out = &tile.out[8 * (xt + c)][gl];
        for (int j = 0; j < 8; ++j) {
            const uint64_t m = _mm512_movepi8_mask(v);
            std::memcpy(out + static_cast<size_t>(j) * kTileGroups, &m, 8);  // groups gl .. gl + 7
            v = _mm512_add_epi8(v, v);
        }
    }
}
#endif

inline bool IsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

void TransposeWorker(const TransposeParams& p) {
    if (p.direction != 0 && p.direction != 1) return;
    if (!p.headData || !p.stream || p.rowCount <= 0 || p.rowBytes <= 0) return;
    int columns = p.rowBytes;
    if (columns > p.bitCount / 8) columns = p.bitCount / 8;
    const int groups = p.rowCount / 8;
    const int B = p.bitCount;
    const size_t rowBytes = static_cast<size_t>(p.rowBytes);
    const uint8_t* first = p.headData + static_cast<size_t>(p.firstRow) * rowBytes;
    const size_t groupStride = 8 * rowBytes;
#ifdef ZORVIK_TRANSPOSE_SSE2
    const bool wide = IsLittleEndian() && ActiveSimdLevel() != SimdLevel::Portable;
#endif
#ifdef ZORVIK_X86_DISPATCH
    const bool wider = IsLittleEndian() && ActiveSimdLevel() >= SimdLevel::Avx2;
    const bool widest = IsLittleEndian() && ActiveSimdLevel() >= SimdLevel::Avx512;
#endif
    Tile tile;
    // Column tiles outside, row groups inside: the stream rows of one column tile are written
    // whole while they are in cache, instead of once per group tile.
    for (int x0 = 0; x0 < columns; x0 += kTileBytes) {
        const int tileBytes = columns - x0 < kTileBytes ? columns - x0 : kTileBytes;
        for (int g0 = 0; g0 < groups; g0 += kTileGroups) {
            const int tileGroups = groups - g0 < kTileGroups ? groups - g0 : kTileGroups;
            const uint8_t* block = first + static_cast<size_t>(g0) * groupStride;
            int g = 0;
#ifdef ZORVIK_X86_DISPATCH
            if (widest) {
                const int wideBytes = tileBytes / 16 * 16;
                for (; g + 7 < tileGroups; g += 8) {
                    const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                    for (int xt = 0; xt < wideBytes; xt += 16) TransposeBlock64(in + xt, rowBytes, tile, xt, g);
                    for (int xt = wideBytes; xt < tileBytes; ++xt)
                        for (int k = 0; k < 8; ++k)
                            TransposeByte(in + k * groupStride + xt, rowBytes, &tile.out[8 * xt][g + k], kTileGroups);
                }
            }
            if (wider) {
                const int wideBytes = tileBytes / 16 * 16;
                for (; g + 3 < tileGroups; g += 4) {
                    const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                    for (int xt = 0; xt < wideBytes; xt += 16) TransposeBlock32(in + xt, rowBytes, tile, xt, g);
                    for (int xt = wideBytes; xt < tileBytes; ++xt)
                        for (int k = 0; k < 4; ++k)
                            TransposeByte(in + k * groupStride + xt, rowBytes, &tile.out[8 * xt][g + k], kTileGroups);
                }
            }
#endif
#ifdef ZORVIK_TRANSPOSE_SSE2
            const int wideBytes = wide ? tileBytes / 16 * 16 : 0;
            for (; g + 1 < tileGroups; g += 2) {
                const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                for (int xt = 0; xt < wideBytes; xt += 16) TransposeBlock16(in + xt, rowBytes, tile, xt, g);
                for (int xt = wideBytes; xt < tileBytes; ++xt) {
                    TransposeByte(in + xt, rowBytes, &tile.out[8 * xt][g], kTileGroups);
                    TransposeByte(in + groupStride + xt, rowBytes, &tile.out[8 * xt][g + 1], kTileGroups);
                }
            }
#endif
            for (; g < tileGroups; ++g) {
                const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                for (int xt = 0; xt < tileBytes; ++xt)
                    TransposeByte(in + xt, rowBytes, &tile.out[8 * xt][g], kTileGroups);
            }
            uint8_t* outBase = p.stream + p.firstOutByte + g0;
            const size_t outStride = static_cast<size_t>(p.streamRowBytes);
            for (int t = 0; t < 8 * tileBytes; ++t) {
                const int x = x0 + t / 8, j = t % 8;
                const int row = p.direction == 0 ? 8 * x + j : B - 8 * x - 1 - (j ^ 1);
                uint8_t* out = outBase + static_cast<size_t>(row) * outStride;
                // Copies of constant size are inlined; a library call per row would cost more than
                // the copy.
                if (tileGroups == kTileGroups) {
                    std::memcpy(out, tile.out[t], kTileGroups);
                } else {
                    int k = 0;
                    for (; k + 16 <= tileGroups; k += 16) std::memcpy(out + k, tile.out[t] + k, 16);
                    for (; k < tileGroups; ++k) out[k] = tile.out[t][k];
                }
            }
        }
    }
}
