#include "printdata/ScreenMasks.h"

#include "printdata/CpuFeatures.h"
#include "printdata/PrnHeader.h"
#include "printdata/ThresholdTable.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <fstream>
#include <new>

#ifdef ZORVIK_HAVE_SSE2
#include <emmintrin.h>
#endif
#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif

namespace {

struct MaskEntry {
    std::vector<uint8_t> bytes;
    int nIn = 0;
    int nOut = 0;
    uint32_t bpl = 0;
    // For 2-bit pixels split into at most four lines, where every pixel of input line 0 goes to
    // exactly one output: that output's number in the pixel's two bits, one row per block. A third
    // of the mask bytes (or less) then crosses the memory bus.
    std::vector<uint8_t> index;
};

MaskEntry g_masks[kScreenMaskChannels];

struct FileGeometry {
    uint32_t width = 0, channels = 0, bpp = 0, yDpi = 0, bpl = 0;
};

bool ReadGeometry(const uint8_t* h, FileGeometry& g) {
    const uint32_t magic = PrnLoadLe32(h);
    if (magic == kPrnMagicVKDR || magic == kPrnMagicDUZI) {
        g.width = PrnLoadLe32(h + 8);
        g.channels = PrnLoadLe32(h + 16);
        g.bpp = PrnLoadLe32(h + 20);
        g.yDpi = PrnLoadLe32(h + 28);
        g.bpl = PrnLoadLe32(h + 36);
        return true;
    }
    if (magic == kPrnMagicFyft || magic == kPrnMagic5555) {
        g.yDpi = PrnLoadLe32(h + 8);
        g.bpl = PrnLoadLe32(h + 12);
        g.width = PrnLoadLe32(h + 20);
        g.channels = PrnLoadLe32(h + 28);
        g.bpp = PrnLoadLe32(h + 32);
        return true;
    }
    return false;
}

// Input line 0's rows of each block as one row of output numbers, when they partition the pixels.
void BuildOutputIndex(MaskEntry& e) {
    e.index.clear();
    const size_t bpl = e.bpl, rowsPerBlock = static_cast<size_t>(e.nIn) * e.nOut;
    if (e.bytes.size() != rowsPerBlock * bpl * kThresholdPeriod) return;
    std::vector<uint8_t> index;
    try {
        index.assign(bpl * kThresholdPeriod, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int j = 0; j < kThresholdPeriod; ++j) {
        const uint8_t* rows = e.bytes.data() + j * rowsPerBlock * bpl;
        uint8_t* out = index.data() + j * bpl;
        for (size_t b = 0; b < bpl; ++b) {
            uint8_t code = 0;
            for (int pixel = 0; pixel < 4; ++pixel) {
                const int shift = 2 * pixel;
                int owner = -1;
                for (int r = 0; r < e.nOut; ++r) {
                    const int field = (rows[r * bpl + b] >> shift) & 3;
                    if (field == 0) continue;
                    if (field != 3 || owner >= 0) return;  // not one whole output per pixel
                    owner = r;
                }
                if (owner < 0) return;
                code = static_cast<uint8_t>(code | (owner << shift));
            }
            out[b] = code;
        }
    }
    e.index = std::move(index);
}

}  // namespace

void BuildSplitMaskRow(int32_t row, int32_t plane, uint8_t** rows, int32_t nIn, int32_t nOut) {
    if (nIn < 1 || nOut < 1 || nIn * nOut > kMaxSplitRows || !GetThresholdTable()) return;
    const ScreenGeometry geo = GetScreenGeometry();
    const int bpp = geo.bitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return;
    const int ppb = 8 / bpp;
    const uint8_t top = static_cast<uint8_t>(0xFF00 >> bpp);
    const int step = 65536 / nOut;
    const size_t bytes = std::min<size_t>((geo.widthPixels + ppb - 1) / ppb, geo.bytesPerLine);
    const int count = nIn * nOut;
    uint8_t scratch[kMaxSplitRows];
    for (size_t b = 0; b < bytes; ++b) {
        std::memset(scratch, 0, static_cast<size_t>(count));
        for (int i = 0; i < ppb; ++i) {
            const int x = static_cast<int>(b * ppb + i);
            const int k = ThresholdAt(plane, row, x) / step;
            const uint8_t bits = static_cast<uint8_t>(top >> (i * bpp));
            for (int g = 0; g < nIn; ++g) scratch[g * nOut + (k + g) % nOut] |= bits;
        }
        for (int q = 0; q < count; ++q) *rows[q]++ = scratch[q];
    }
}

bool BuildScreenMasks(const std::string& prnPath, uint32_t baseResolution, const std::string& folder,
                      int32_t nOut, bool fillFifth) {
    std::ifstream in(prnPath, std::ios::binary);
    if (!in) return false;
    uint8_t header[kPrnHeaderSize] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    FileGeometry geo;
    if (in.gcount() < static_cast<std::streamsize>(kPrnLegacyHeaderSize) || !ReadGeometry(header, geo))
        return false;
    if (baseResolution == 0 || geo.channels == 0 || geo.channels > kScreenMaskChannels || geo.bpl == 0 ||
        geo.bpp == 0 || geo.bpp > 8)
        return false;
    const int nIn = static_cast<int>(geo.yDpi / baseResolution);
    if (nIn < 1 || nOut < 1 || nIn * nOut > kMaxSplitRows) return false;

    // A table that cannot be loaded would send every dot to one line: refuse instead.
    if (!LoadThresholdTable(static_cast<uint8_t>(geo.bpp), geo.bpl, geo.width, folder)) return false;
    const size_t rowsPerBlock = static_cast<size_t>(nIn) * nOut;
    try {
        for (uint32_t ch = 0; ch < geo.channels; ++ch) {
            MaskEntry& e = g_masks[ch];
            e.index.clear();
            e.bytes.assign(rowsPerBlock * geo.bpl * kThresholdPeriod, 0);
            e.nIn = nIn;
            e.nOut = nOut;
            e.bpl = geo.bpl;
            if (!GetThresholdTable()) continue;
            uint8_t* rows[kMaxSplitRows];
            for (int j = 0; j < kThresholdPeriod; ++j) {
                for (size_t q = 0; q < rowsPerBlock; ++q)
                    rows[q] = e.bytes.data() + (j * rowsPerBlock + q) * geo.bpl;
                BuildSplitMaskRow(j, static_cast<int32_t>(ch + 8), rows, nIn, nOut);
            }
        }
    } catch (const std::bad_alloc&) {
        FreeScreenMasks(static_cast<int32_t>(geo.channels));
        return false;
    }
    // A fifth (white or varnish) channel is not split: every output line gets all its input lines.
    if (fillFifth && geo.channels == 5) std::fill(g_masks[4].bytes.begin(), g_masks[4].bytes.end(), uint8_t{0xFF});
    if (geo.bpp == 2 && nOut <= 4)
        for (uint32_t ch = 0; ch < geo.channels; ++ch) BuildOutputIndex(g_masks[ch]);
    return true;
}

namespace {

// One channel: output line r = OR over input lines g of (in[g] & rows[(r - g) mod nOut]), where
// rows are input line 0's mask rows. Each mask and input byte is read once, each output byte
// written once.
struct SplitLines {
    const uint8_t* in[kMaxSplitLines];
    const uint8_t* rows[kMaxSplitLines];
    uint8_t* out[kMaxSplitLines];
    int nIn = 0, nOut = 0;
    int rotation[kMaxSplitLines][kMaxSplitLines];  // [r][g]: the mask row
    const uint8_t* next[kMaxSplitLines] = {};      // the next group's mask rows, fetched ahead
    const uint8_t* index = nullptr;                 // the block's output numbers, when built
    const uint8_t* nextIndex = nullptr;
};

using SplitFn = size_t (*)(const SplitLines& l, size_t bytes);

void SplitPortable(const SplitLines& l, size_t from, size_t bytes) {
    size_t i = from;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t a[kMaxSplitLines], m[kMaxSplitLines];
        for (int g = 0; g < l.nIn; ++g) std::memcpy(&a[g], l.in[g] + i, 8);
        for (int r = 0; r < l.nOut; ++r) std::memcpy(&m[r], l.rows[r] + i, 8);
        for (int r = 0; r < l.nOut; ++r) {
            uint64_t o = 0;
            for (int g = 0; g < l.nIn; ++g) o |= a[g] & m[l.rotation[r][g]];
            std::memcpy(l.out[r] + i, &o, 8);
        }
    }
    for (; i < bytes; ++i)
        for (int r = 0; r < l.nOut; ++r) {
            uint8_t o = 0;
            for (int g = 0; g < l.nIn; ++g) o = static_cast<uint8_t>(o | (l.in[g][i] & l.rows[l.rotation[r][g]][i]));
            l.out[r][i] = o;
        }
}

size_t SplitNone(const SplitLines&, size_t) { return 0; }

#ifdef ZORVIK_HAVE_SSE2
size_t SplitSse2(const SplitLines& l, size_t bytes) {
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i a[kMaxSplitLines], m[kMaxSplitLines];
        for (int g = 0; g < l.nIn; ++g) a[g] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.in[g] + i));
        for (int r = 0; r < l.nOut; ++r) m[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.rows[r] + i));
        for (int r = 0; r < l.nOut; ++r) {
            __m128i o = _mm_setzero_si128();
            for (int g = 0; g < l.nIn; ++g) o = _mm_or_si128(o, _mm_and_si128(a[g], m[l.rotation[r][g]]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(l.out[r] + i), o);
        }
    }
    return i;
}
#endif

#ifdef ZORVIK_X86_DISPATCH
// Unrolled for each split, so the lines stay in registers.
template <int NIN, int NOUT>
ZORVIK_TARGET_AVX2 size_t SplitAvx2Fixed(const SplitLines& l, size_t bytes) {
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i a[NIN], m[NOUT];
        for (int g = 0; g < NIN; ++g) a[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.in[g] + i));
        for (int r = 0; r < NOUT; ++r) m[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.rows[r] + i));
        // The masks come from far memory; the next line group's are on their way meanwhile.
        if (i % 64 == 0)
            for (int r = 0; r < NOUT; ++r) _mm_prefetch(reinterpret_cast<const char*>(l.next[r] + i), _MM_HINT_T1);
        for (int r = 0; r < NOUT; ++r) {
            __m256i o = _mm256_setzero_si256();
            for (int g = 0; g < NIN; ++g) o = _mm256_or_si256(o, _mm256_and_si256(a[g], m[(r - g % NOUT + NOUT) % NOUT]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.out[r] + i), o);
        }
    }
    return i;
}

// The same from the output numbers: a pixel's mask for output s is all ones where its two bits hold s.
template <int NIN, int NOUT>
ZORVIK_TARGET_AVX2 size_t SplitAvx2Indexed(const SplitLines& l, size_t bytes) {
    const __m256i low = _mm256_set1_epi8(0x55);
    __m256i code[NOUT];
    for (int s = 0; s < NOUT; ++s) code[s] = _mm256_set1_epi8(static_cast<char>(s * 0x55));
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i a[NIN], m[NOUT];
        for (int g = 0; g < NIN; ++g) a[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.in[g] + i));
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.index + i));
        if (i % 64 == 0) _mm_prefetch(reinterpret_cast<const char*>(l.nextIndex + i), _MM_HINT_T1);
        for (int s = 0; s < NOUT; ++s) {
            const __m256i x = _mm256_xor_si256(idx, code[s]);
            // Low bit of each pixel set when both its bits match; the shift stays inside 16-bit lanes
            // and the low bits only ever take their own pixel's high bit.
            const __m256i hit = _mm256_andnot_si256(_mm256_or_si256(x, _mm256_srli_epi16(x, 1)), low);
            m[s] = _mm256_or_si256(hit, _mm256_slli_epi16(hit, 1));
        }
        for (int r = 0; r < NOUT; ++r) {
            __m256i o = _mm256_setzero_si256();
            for (int g = 0; g < NIN; ++g) o = _mm256_or_si256(o, _mm256_and_si256(a[g], m[(r - g % NOUT + NOUT) % NOUT]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.out[r] + i), o);
        }
    }
    return i;
}

template <int NIN, int... NOUT>
constexpr std::array<SplitFn, sizeof...(NOUT)> SplitRowIndexedAvx2(std::integer_sequence<int, NOUT...>) {
    return {SplitAvx2Indexed<NIN, NOUT + 1>...};
}

template <int... NIN>
constexpr std::array<std::array<SplitFn, 4>, sizeof...(NIN)> SplitTableIndexedAvx2(
    std::integer_sequence<int, NIN...>) {
    return {SplitRowIndexedAvx2<NIN + 1>(std::make_integer_sequence<int, 4>())...};
}

template <int NIN, int... NOUT>
constexpr std::array<SplitFn, sizeof...(NOUT)> SplitRowAvx2(std::integer_sequence<int, NOUT...>) {
    return {SplitAvx2Fixed<NIN, NOUT + 1>...};
}

template <int... NIN>
constexpr std::array<std::array<SplitFn, kMaxSplitLines>, sizeof...(NIN)> SplitTableAvx2(
    std::integer_sequence<int, NIN...>) {
    return {SplitRowAvx2<NIN + 1>(std::make_integer_sequence<int, kMaxSplitLines>())...};
}

size_t SplitAvx2(const SplitLines& l, size_t bytes) {
    if (l.index != nullptr && l.nOut <= 4) {
        static constexpr auto indexed = SplitTableIndexedAvx2(std::make_integer_sequence<int, kMaxSplitLines>());
        return indexed[static_cast<size_t>(l.nIn - 1)][static_cast<size_t>(l.nOut - 1)](l, bytes);
    }
    static constexpr auto table = SplitTableAvx2(std::make_integer_sequence<int, kMaxSplitLines>());
    return table[static_cast<size_t>(l.nIn - 1)][static_cast<size_t>(l.nOut - 1)](l, bytes);
}
#endif

SplitFn ChooseSplit() {
    switch (ActiveSimdLevel()) {
#ifdef ZORVIK_X86_DISPATCH
    case SimdLevel::Avx512:
    case SimdLevel::Avx2: return SplitAvx2;
#endif
#ifdef ZORVIK_HAVE_SSE2
    case SimdLevel::Sse2: return SplitSse2;
#endif
    default: return SplitNone;
    }
}

}  // namespace

bool ApplyScreenMasks(const uint8_t* in, uint8_t* out, uint32_t bytesPerLine, uint32_t channels, int32_t nIn,
                      int32_t nOut, int32_t group) {
    if (nIn < 1 || nOut < 1 || nIn > kMaxSplitLines || nOut > kMaxSplitLines) return false;
    const size_t bpl = bytesPerLine;
    const int block = ((group % kThresholdPeriod) + kThresholdPeriod) % kThresholdPeriod;
    const SplitFn split = ChooseSplit();
    SplitLines lines;
    lines.nIn = nIn;
    lines.nOut = nOut;
    // Input line g's masks are line 0's rotated by g outputs (BuildSplitMaskRow sends a dot of line g
    // to output (k + g) mod n_out), so line 0's n_out rows are the only ones read.
    for (int r = 0; r < nOut; ++r)
        for (int g = 0; g < nIn; ++g) lines.rotation[r][g] = (r - g % nOut + nOut) % nOut;
    for (uint32_t ch = 0; ch < channels; ++ch) {
        const MaskEntry* e = ch < static_cast<uint32_t>(kScreenMaskChannels) ? &g_masks[ch] : nullptr;
        // Masks built for another split or line length would not line up: the channel stays empty.
        if (!e || e->bytes.empty() || e->nIn != nIn || e->nOut != nOut || e->bpl != bytesPerLine) {
            for (int r = 0; r < nOut; ++r) std::memset(out + (static_cast<size_t>(r) * channels + ch) * bpl, 0, bpl);
            continue;
        }
        const size_t blockBytes = static_cast<size_t>(nIn) * nOut * bpl;
        const uint8_t* masks = e->bytes.data() + static_cast<size_t>(block) * blockBytes;
        const uint8_t* next = e->bytes.data() + static_cast<size_t>((block + 1) % kThresholdPeriod) * blockBytes;
        for (int g = 0; g < nIn; ++g) lines.in[g] = in + (static_cast<size_t>(g) * channels + ch) * bpl;
        const bool indexed = !e->index.empty();
        lines.index = indexed ? e->index.data() + static_cast<size_t>(block) * bpl : nullptr;
        lines.nextIndex = indexed ? e->index.data() + static_cast<size_t>((block + 1) % kThresholdPeriod) * bpl : nullptr;
        for (int r = 0; r < nOut; ++r) {
            lines.rows[r] = masks + static_cast<size_t>(r) * bpl;
            lines.next[r] = next + static_cast<size_t>(r) * bpl;
            lines.out[r] = out + (static_cast<size_t>(r) * channels + ch) * bpl;
        }
        SplitPortable(lines, split(lines, bpl), bpl);
    }
    return true;
}

void FreeScreenMasks(int32_t count) {
    for (int ch = 0; ch < count && ch < kScreenMaskChannels; ++ch) {
        g_masks[ch].bytes.clear();
        g_masks[ch].bytes.shrink_to_fit();
        g_masks[ch].index.clear();
        g_masks[ch].index.shrink_to_fit();
        g_masks[ch].nIn = g_masks[ch].nOut = 0;
    }
}

const std::vector<uint8_t>& ScreenMaskBytes(int channel) {
    static const std::vector<uint8_t> none;
    if (channel < 0 || channel >= kScreenMaskChannels) return none;
    return g_masks[channel].bytes;
}
