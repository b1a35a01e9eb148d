/*
 * ANDs a buffer with a mask in shrinking steps: 64-byte vectors when AVX-512 is the active level,
 * then 8-byte words, then single bytes. With n = 77 the vector step takes 64 bytes, one word takes
 * 8 and the byte loop takes the last 5.
 */
#include "printdata/AndBytes.h"

#include "printdata/CpuFeatures.h"

#include <cstring>

#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif

namespace {

#ifdef ZORVIK_X86_DISPATCH
// 64 bytes a step; returns the bytes it took (whole vectors).
ZORVIK_TARGET_AVX512 size_t AndBytesAvx512(const uint8_t* src, uint8_t* dst, const uint8_t* mask, size_t n) {
    const size_t vectors = n / 64;
    for (size_t i = 0; i < vectors; ++i) {
        const __m512i a = _mm512_loadu_si512(src + 64 * i);
        const __m512i m = _mm512_loadu_si512(mask + 64 * i);
        _mm512_storeu_si512(dst + 64 * i, _mm512_and_si512(a, m));
    }
    return vectors * 64;
}
#endif

}  // namespace

void AndBytes(const uint8_t* src, uint8_t* dst, const uint8_t* mask, size_t n) {
#ifdef ZORVIK_X86_DISPATCH
    if (ActiveSimdLevel() == SimdLevel::Avx512) {
        const size_t done = AndBytesAvx512(src, dst, mask, n);
        src += done;
        dst += done;
        mask += done;
        n -= done;
    }
#endif
    const size_t words = n / 8;
    for (size_t w = 0; w < words; ++w) {
        uint64_t a, m;
        // Going through memcpy lets the buffers have any alignment. Both words are loaded before
        // the store, so dst may equal src.
        std::memcpy(&a, src + 8 * w, 8);
        std::memcpy(&m, mask + 8 * w, 8);
        a &= m;
        std::memcpy(dst + 8 * w, &a, 8);
    }
    for (size_t i = words * 8; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] & mask[i]);
}
