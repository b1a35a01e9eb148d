#include "printdata/BitCopy.h"

#include "printdata/CpuFeatures.h"

#include <atomic>
#include <cstring>

#ifdef ZORVIK_HAVE_SSE2
#include <emmintrin.h>
#endif
#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif

namespace {

// A partly written byte may be shared with another worker writing the neighbouring bits of the
// same row (channels placed side by side), so its bits are changed by atomic operations that
// leave the other bits alone; whole bytes belong to one writer.
void Merge(uint8_t* d, uint8_t bits, uint8_t mask) {
    std::atomic_ref<uint8_t> byte(*d);
    const auto set = static_cast<uint8_t>(bits & mask);
    byte.fetch_and(static_cast<uint8_t>(~mask | set), std::memory_order_relaxed);
    byte.fetch_or(set, std::memory_order_relaxed);
}

// `count` (1..8) bits starting at bit `offset` of s, aligned to the most significant bit. Touches
// the second byte only when the bits reach into it.
uint8_t ReadBits(const uint8_t* s, int offset, int count) {
    const unsigned v = (unsigned{s[0]} << 8) | (offset + count > 8 ? s[1] : 0u);
    return static_cast<uint8_t>((v << offset) >> 8);
}

uint8_t SpanMask(int offset, int count) {  // count bits from offset, MSB first
    return static_cast<uint8_t>((0xFFu >> offset) & (0xFFu << (8 - offset - count)));
}

// Whole destination bytes from a source at bit offset so (1..7): byte i = (s[i] << so) | (s[i + 1]
// >> (8 - so)), a vector of bytes at a time with 16-bit shifts whose spill the byte masks remove.
// Reads s[0 .. bytes] (one byte past the last written), so the caller keeps 8 more bits in range.
#ifdef ZORVIK_HAVE_SSE2
size_t ShiftBytesSse2(const uint8_t* s, int so, uint8_t* d, size_t bytes) {
    const __m128i left = _mm_cvtsi32_si128(so), right = _mm_cvtsi32_si128(8 - so);
    const __m128i keepHigh = _mm_set1_epi8(static_cast<char>(0xFF << so));
    const __m128i keepLow = _mm_set1_epi8(static_cast<char>(0xFF >> (8 - so)));
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const __m128i v = _mm_or_si128(_mm_and_si128(_mm_sll_epi16(a, left), keepHigh),
                                       _mm_and_si128(_mm_srl_epi16(b, right), keepLow));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
    return i;
}
#endif

#ifdef ZORVIK_X86_DISPATCH
ZORVIK_TARGET_AVX2 size_t ShiftBytesAvx2(const uint8_t* s, int so, uint8_t* d, size_t bytes) {
    const __m128i left = _mm_cvtsi32_si128(so), right = _mm_cvtsi32_si128(8 - so);
    const __m256i keepHigh = _mm256_set1_epi8(static_cast<char>(0xFF << so));
    const __m256i keepLow = _mm256_set1_epi8(static_cast<char>(0xFF >> (8 - so)));
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
        const __m256i v = _mm256_or_si256(_mm256_and_si256(_mm256_sll_epi16(a, left), keepHigh),
                                          _mm256_and_si256(_mm256_srl_epi16(b, right), keepLow));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    }
    return i;
}
#endif

// Portable: eight bytes at a time from big-endian 64-bit words.
size_t ShiftBytesPortable(const uint8_t* s, int so, uint8_t* d, size_t bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v = (v << 8) | s[i + static_cast<size_t>(k)];
        v = (v << so) | (s[i + 8] >> (8 - so));
        for (int k = 0; k < 8; ++k) d[i + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (56 - 8 * k));
    }
    return i;
}

size_t ShiftBytes(const uint8_t* s, int so, uint8_t* d, size_t bytes) {
    switch (ActiveSimdLevel()) {
#ifdef ZORVIK_X86_DISPATCH
    case SimdLevel::Avx512:
    case SimdLevel::Avx2: {
        const size_t done = ShiftBytesAvx2(s, so, d, bytes);
        return done + ShiftBytesPortable(s + done, so, d + done, bytes - done);
    }
#endif
#ifdef ZORVIK_HAVE_SSE2
    case SimdLevel::Sse2: {
        const size_t done = ShiftBytesSse2(s, so, d, bytes);
        return done + ShiftBytesPortable(s + done, so, d + done, bytes - done);
    }
#endif
    default:
        return ShiftBytesPortable(s, so, d, bytes);
    }
}

}  // namespace

void BitCopy(const uint8_t* src, int64_t srcBit, uint8_t* dst, int64_t dstBit, int64_t n) {
    if (n <= 0) return;
    const uint8_t* s = src + (srcBit >> 3);
    uint8_t* d = dst + (dstBit >> 3);
    int so = static_cast<int>(srcBit & 7);
    const int dOff = static_cast<int>(dstBit & 7);

    if (so == dOff) {
        if (dOff + n <= 8) {
            Merge(d, *s, SpanMask(dOff, static_cast<int>(n)));
            return;
        }
        if (dOff) {
            Merge(d, *s, SpanMask(dOff, 8 - dOff));
            ++s;
            ++d;
            n -= 8 - dOff;
        }
        std::memmove(d, s, static_cast<size_t>(n >> 3));
        const int rest = static_cast<int>(n & 7);
        if (rest) Merge(d + (n >> 3), s[n >> 3], SpanMask(0, rest));
        return;
    }

    if (dOff) {  // fill the first destination byte
        const int lead = static_cast<int>(n < 8 - dOff ? n : 8 - dOff);
        Merge(d, static_cast<uint8_t>(ReadBits(s, so, lead) >> dOff), SpanMask(dOff, lead));
        n -= lead;
        ++d;
        so += lead;
        s += so >> 3;
        so &= 7;
        if (n == 0) return;
    }
    // Destination is byte aligned; the source offset is not zero here. Whole bytes whose source
    // reaches one byte further (still within the n bits) go in bulk.
    if (n >= 16) {
        const size_t bulk = ShiftBytes(s, so, d, static_cast<size_t>((n - 8) >> 3));
        s += bulk;
        d += bulk;
        n -= static_cast<int64_t>(bulk) * 8;
    }
    while (n >= 24) {
        const uint32_t v = ((uint32_t{s[0]} << 24) | (uint32_t{s[1]} << 16) | (uint32_t{s[2]} << 8) | s[3]) << so;
        d[0] = static_cast<uint8_t>(v >> 24);
        d[1] = static_cast<uint8_t>(v >> 16);
        d[2] = static_cast<uint8_t>(v >> 8);
        s += 3;
        d += 3;
        n -= 24;
    }
    while (n >= 8) {
        *d++ = ReadBits(s++, so, 8);
        n -= 8;
    }
    if (n) Merge(d, ReadBits(s, so, static_cast<int>(n)), SpanMask(0, static_cast<int>(n)));
}
