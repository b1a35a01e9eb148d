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
constexpr int kSpanTiles = 4;
// The SIMD blocks ask for the head rows this many row groups ahead: a pass's head rows are far
// past the caches and each is another page, which the hardware does not fetch ahead by itself.
constexpr int kPrefetchGroups = 8;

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
// The lines of `rows` head rows from `in` on that the next `bytes` input bytes lie in.
inline void PrefetchRows(const uint8_t* in, int rows, size_t rowBytes, int bytes) {
    for (int r = 0; r < rows; ++r) {
        const char* row = reinterpret_cast<const char*>(in + static_cast<size_t>(r) * rowBytes);
        _mm_prefetch(row, _MM_HINT_T0);
        _mm_prefetch(row + bytes - 1, _MM_HINT_T0);
    }
}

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

// GFNI: an 8 x 8 bit matrix (one row group at one input byte) is one affine instruction on a 64-bit
// lane holding the group's eight bytes. Around it the bytes are brought into place by three 8 x 8
// lane transpositions and byte permutations, every head row read and every tile row written 64 bytes
// at a time.
static_assert(kTileBytes == 64 && kTileGroups == 64, "a GFNI tile row is one 64-byte register");

struct GfniScratch {
    alignas(64) uint8_t group[8][8][64];  // [column octet][group]: lane = input byte, bytes = j
    alignas(64) uint8_t cols[kTileBytes][8][64];  // [input byte][group octet]: lane = j, bytes = group
};

alignas(64) constexpr int64_t kLaneSwap[3][2][8] = {
    {{0, 8, 2, 10, 4, 12, 6, 14}, {1, 9, 3, 11, 5, 13, 7, 15}},
    {{0, 1, 8, 9, 4, 5, 12, 13}, {2, 3, 10, 11, 6, 7, 14, 15}},
    {{0, 1, 2, 3, 8, 9, 10, 11}, {4, 5, 6, 7, 12, 13, 14, 15}},
};

// Byte 8j + q takes byte 8q + j: the 8 x 8 byte matrix of one register transposed.
constexpr std::array<uint8_t, 64> MakeByteTranspose() {
    std::array<uint8_t, 64> t{};
    for (int k = 0; k < 64; ++k) t[k] = static_cast<uint8_t>(k % 8 * 8 + k / 8);
    return t;
}
alignas(64) constexpr std::array<uint8_t, 64> kByteTranspose = MakeByteTranspose();

// The plain byte permutation; the unmasked intrinsic reads an undefined register in some compilers.
ZORVIK_TARGET_GFNI inline __m512i PermuteBytes(__m512i index, __m512i v) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, v);
}

// Lane q of v[i] goes to lane i of v[q]: each step swaps one bit of the register number with the
// same bit of the lane number.
ZORVIK_TARGET_GFNI inline void TransposeLanes(__m512i v[8]) {
    for (int step = 0; step < 3; ++step) {
        const int d = 1 << step;
        const __m512i lo = _mm512_load_si512(kLaneSwap[step][0]);
        const __m512i hi = _mm512_load_si512(kLaneSwap[step][1]);
        for (int i = 0; i < 8; ++i) {
            if (i & d) continue;
            const __m512i a = v[i], b = v[i + d];
            v[i] = _mm512_permutex2var_epi64(a, lo, b);
            v[i + d] = _mm512_permutex2var_epi64(a, hi, b);
        }
    }
}

// Eight row groups (64 head rows) at 64 input bytes into s.cols[x][octet].
ZORVIK_TARGET_GFNI void GfniOctet(const uint8_t* in, size_t rowBytes, GfniScratch& s, int octet) {
    // Byte j of every lane selects bit 7 - j of each input byte: the lane's matrix transposed.
    const __m512i bits = _mm512_set1_epi64(0x0102040810204080LL);
    const __m512i byteT = _mm512_load_si512(kByteTranspose.data());
    for (int gg = 0; gg < 8; ++gg) {
        const uint8_t* rows = in + static_cast<size_t>(8 * gg) * rowBytes;
        __m512i v[8];
        for (int r = 0; r < 8; ++r) v[r] = _mm512_loadu_si512(rows + static_cast<size_t>(r) * rowBytes);
        TransposeLanes(v);  // v[c] lane r: row r's bytes 8c .. 8c + 7
        for (int c = 0; c < 8; ++c) {
            const __m512i a = PermuteBytes(byteT, v[c]);  // lane x: byte x of the 8 rows
            _mm512_store_si512(s.group[c][gg], _mm512_gf2p8affine_epi64_epi8(bits, a, 0));
        }
    }
    for (int c = 0; c < 8; ++c) {
        __m512i v[8];
        for (int gg = 0; gg < 8; ++gg) v[gg] = _mm512_load_si512(s.group[c][gg]);
        TransposeLanes(v);  // v[x] lane gg: stream bytes j of group gg
        for (int x = 0; x < 8; ++x) _mm512_store_si512(s.cols[8 * c + x][octet], PermuteBytes(byteT, v[x]));
    }
}

// The octets' results as whole tile rows: tile row 8x + j, groups 0 .. 8 x octets - 1. With `rows`
// (a full tile) they go straight to the stream rows instead, saving the tile's copy.
ZORVIK_TARGET_GFNI void GfniRows(const GfniScratch& s, int octets, Tile& tile, uint8_t* const* rows) {
    for (int x = 0; x < kTileBytes; ++x) {
        __m512i v[8];
        for (int k = 0; k < 8; ++k) v[k] = k < octets ? _mm512_load_si512(s.cols[x][k]) : _mm512_setzero_si512();
        TransposeLanes(v);  // v[j] lane k: groups 8k .. 8k + 7
        if (rows)
            for (int j = 0; j < 8; ++j) _mm512_storeu_si512(rows[8 * x + j], v[j]);
        else
            for (int j = 0; j < 8; ++j) _mm512_store_si512(tile.out[8 * x + j], v[j]);
    }
}
#endif

// One tile row of kTileGroups bytes into its stream row; with `streamed` and a 16-byte aligned
// destination past the caches (no read of the line before it is overwritten).
inline void StoreTileRow(uint8_t* out, const uint8_t* row, bool streamed) {
#ifdef ZORVIK_TRANSPOSE_SSE2
    if (streamed && (reinterpret_cast<uintptr_t>(out) & 15) == 0) {
        for (int k = 0; k < kTileGroups; k += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + k), _mm_load_si128(reinterpret_cast<const __m128i*>(row + k)));
        return;
    }
#endif
    (void)streamed;
    std::memcpy(out, row, kTileGroups);
}

inline bool IsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The worker's first byte in the stream row of tile row t of the column tile at x0.
inline uint8_t* StreamRow(const TransposeParams& p, int x0, int t) {
    const int x = x0 + t / 8, j = t % 8;
    const int row = p.direction == 0 ? 8 * x + j : p.bitCount - 8 * x - 1 - (j ^ 1);
    return p.stream + static_cast<size_t>(row) * static_cast<size_t>(p.streamRowBytes) + p.firstOutByte;
}

}  // namespace

void TransposeWorker(const TransposeParams& p) {
    if (p.direction != 0 && p.direction != 1) return;
    if (!p.headData || !p.stream || p.rowCount <= 0 || p.rowBytes <= 0) return;
    int columns = p.rowBytes;
    if (columns > p.bitCount / 8) columns = p.bitCount / 8;
    const int groups = p.rowCount / 8;
    const size_t rowBytes = static_cast<size_t>(p.rowBytes);
    const uint8_t* first = p.headData + static_cast<size_t>(p.firstRow) * rowBytes;
    const size_t groupStride = 8 * rowBytes;
#ifdef ZORVIK_TRANSPOSE_SSE2
    const bool wide = IsLittleEndian() && ActiveSimdLevel() != SimdLevel::Portable;
#endif
#ifdef ZORVIK_X86_DISPATCH
    const bool wider = IsLittleEndian() && ActiveSimdLevel() >= SimdLevel::Avx2;
    const bool widest = IsLittleEndian() && ActiveSimdLevel() >= SimdLevel::Avx512;
    const bool gfni = IsLittleEndian() && GfniActive();
    GfniScratch scratch;
    uint8_t* tileRows[8 * kTileBytes];
#endif
    Tile tile;
    // Spans of column tiles outside, row groups inside: the stream rows of one span are written
    // whole while they are in cache, instead of once per group tile. Within a span the tiles of a
    // row group follow each other, so each head row (often a page of its own) gives several lines
    // per visit instead of one.
    for (int xs = 0; xs < columns; xs += kSpanTiles * kTileBytes) {
        const int spanEnd = columns - xs < kSpanTiles * kTileBytes ? columns : xs + kSpanTiles * kTileBytes;
        for (int g0 = 0; g0 < groups; g0 += kTileGroups) {
            const int tileGroups = groups - g0 < kTileGroups ? groups - g0 : kTileGroups;
            for (int x0 = xs; x0 < spanEnd; x0 += kTileBytes) {
                const int tileBytes = spanEnd - x0 < kTileBytes ? spanEnd - x0 : kTileBytes;
                const uint8_t* block = first + static_cast<size_t>(g0) * groupStride;
                int g = 0;
#ifdef ZORVIK_X86_DISPATCH
                if (gfni && tileBytes == kTileBytes) {
                    const int octets = tileGroups / 8;
                    for (int k = 0; k < octets; ++k)
                        GfniOctet(block + static_cast<size_t>(8 * k) * groupStride + x0, rowBytes, scratch, k);
                    if (tileGroups == kTileGroups) {
                        for (int t = 0; t < 8 * kTileBytes; ++t) tileRows[t] = StreamRow(p, x0, t) + g0;
                        GfniRows(scratch, octets, tile, tileRows);
                        continue;
                    }
                    if (octets > 0) GfniRows(scratch, octets, tile, nullptr);
                    g = 8 * octets;
                }
                if (widest) {
                    const int wideBytes = tileBytes / 16 * 16;
                    for (; g + 7 < tileGroups; g += 8) {
                        const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                        for (int xt = 0; xt < wideBytes; xt += 16) TransposeBlock64(in + xt, rowBytes, tile, xt, g);
                        for (int xt = wideBytes; xt < tileBytes; ++xt)
                            for (int k = 0; k < 8; ++k)
                                TransposeByte(in + k * groupStride + xt, rowBytes, &tile.out[8 * xt][g + k],
                                              kTileGroups);
                    }
                }
                if (wider) {
                    const int wideBytes = tileBytes / 16 * 16;
                    for (; g + 3 < tileGroups; g += 4) {
                        const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                        if (g0 + g + kPrefetchGroups + 4 <= groups)
                            PrefetchRows(in + static_cast<size_t>(kPrefetchGroups) * groupStride, 32, rowBytes, tileBytes);
                        for (int xt = 0; xt < wideBytes; xt += 16) TransposeBlock32(in + xt, rowBytes, tile, xt, g);
                        for (int xt = wideBytes; xt < tileBytes; ++xt)
                            for (int k = 0; k < 4; ++k)
                                TransposeByte(in + k * groupStride + xt, rowBytes, &tile.out[8 * xt][g + k],
                                              kTileGroups);
                    }
                }
#endif
#ifdef ZORVIK_TRANSPOSE_SSE2
                const int wideBytes = wide ? tileBytes / 16 * 16 : 0;
                for (; g + 1 < tileGroups; g += 2) {
                    const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x0;
                    if (wide && g0 + g + kPrefetchGroups + 2 <= groups)
                        PrefetchRows(in + static_cast<size_t>(kPrefetchGroups) * groupStride, 16, rowBytes, tileBytes);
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
                for (int t = 0; t < 8 * tileBytes; ++t) {
                    uint8_t* out = StreamRow(p, x0, t) + g0;
                    // Copies of constant size are inlined; a library call per row would cost more than
                    // the copy.
                    if (tileGroups == kTileGroups) {
                        StoreTileRow(out, tile.out[t], p.streamed);
                    } else {
                        int k = 0;
                        for (; k + 16 <= tileGroups; k += 16) std::memcpy(out + k, tile.out[t] + k, 16);
                        for (; k < tileGroups; ++k) out[k] = tile.out[t][k];
                    }
                }
            }
        }
    }
#ifdef ZORVIK_TRANSPOSE_SSE2
    if (p.streamed)
        _mm_sfence();  // the streamed rows are in memory before the worker is joined
#endif
}
