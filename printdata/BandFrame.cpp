#include "printdata/BandFrame.h"

#include "printdata/CpuFeatures.h"

#include <cstring>

#ifdef ZORVIK_HAVE_SSE2
#include <emmintrin.h>
#endif
#ifdef ZORVIK_X86_DISPATCH
#include <immintrin.h>
#endif

namespace {

void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t GetBe32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

void BandFrame::Init(uint8_t* record, uint8_t boardByte, uint32_t bandIndex, uint32_t frameIndex,
                     uint32_t addressWord)
{
    PutLe32(record + 8, kFrameBytes);
    PutLe32(record + 12, kFrameBytes);
    record[16] = boardByte;
    record[17] = 0x34;
    record[18] = 0x56;
    record[19] = 0x78;
    PutLe32(record + 20, addressWord);
    record[24] = 0xFC;
    record[25] = 0x98;
    record[26] = 0x10;
    record[27] = 0x99;
    record[28] = static_cast<uint8_t>(kFrameBytes >> 8);
    record[29] = static_cast<uint8_t>(kFrameBytes & 0xFF);
    record[30] = 0;
    record[31] = 0;
    PutBe32(record + 32, bandIndex);
    PutBe32(record + 36, frameIndex);
}

void BandFrame::Reset(uint8_t* record, uint8_t boardByte, uint32_t bandIndex, uint32_t frameIndex,
                      uint32_t addressWord)
{
    std::memset(record, 0, kRecordBytes);
    Init(record, boardByte, bandIndex, frameIndex, addressWord);
}

namespace {

// The sum of big-endian words is the sum of their bytes by place, each shifted to its place: the
// vector paths add the bytes of places 0 and 2 (and 1 and 3) in the 16-bit halves of 32-bit lanes
// and combine the places at the end. Each returns how many of the words it summed into *sum.

// The lanes' place sums back into one sum of words: `even` holds byte 0 in bits 0..15 and byte 2
// in bits 16..31 of each lane, `odd` bytes 1 and 3 (each place sum below 2^16).
[[maybe_unused]] uint32_t CombinePlaces(const uint32_t* even, const uint32_t* odd, int lanes)
{
    uint32_t s = 0;
    for (int k = 0; k < lanes; ++k) {
        s += (even[k] & 0xFFFF) << 24;  // byte 0: most significant
        s += (even[k] >> 16) << 8;      // byte 2
        s += (odd[k] & 0xFFFF) << 16;   // byte 1
        s += odd[k] >> 16;              // byte 3
    }
    return s;
}

#ifdef ZORVIK_HAVE_SSE2
uint32_t SumWordsSse2(const uint8_t* frame, uint32_t words, uint32_t* sum)
{
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();  // places 0/2 and 1/3 in 16-bit halves
    uint32_t i = 0;
    for (; i + 4 <= words; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + 4 * i));
        even = _mm_add_epi32(even, _mm_and_si128(v, low));
        odd = _mm_add_epi32(odd, _mm_and_si128(_mm_srli_epi32(v, 8), low));
    }
    alignas(16) uint32_t e[4], o[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(e), even);
    _mm_store_si128(reinterpret_cast<__m128i*>(o), odd);
    *sum = CombinePlaces(e, o, 4);
    return i;
}
#endif

#ifdef ZORVIK_X86_DISPATCH
ZORVIK_TARGET_AVX2 uint32_t SumWordsAvx2(const uint8_t* frame, uint32_t words, uint32_t* sum)
{
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    __m256i even = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
    uint32_t i = 0;
    for (; i + 8 <= words; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + 4 * i));
        even = _mm256_add_epi32(even, _mm256_and_si256(v, low));
        odd = _mm256_add_epi32(odd, _mm256_and_si256(_mm256_srli_epi32(v, 8), low));
    }
    alignas(32) uint32_t e[8], o[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(e), even);
    _mm256_store_si256(reinterpret_cast<__m256i*>(o), odd);
    *sum = CombinePlaces(e, o, 8);
    return i;
}
#endif

}  // namespace

void SetBandFrameChecksum(uint8_t* record, uint32_t length)
{
    if (length < 8)
        return;
    uint8_t* frame = record + BandFrame::kHeaderBytes;
    const uint32_t words = length / 4;
    uint32_t sum = 0, i = 0;
    // A 16-bit half holds the sum of at most 257 bytes: longer frames take the word loop.
    if (words - 1 <= 257 * 4) {
        const SimdLevel level = ActiveSimdLevel();
        (void)level;
#ifdef ZORVIK_X86_DISPATCH
        if (level >= SimdLevel::Avx2)
            i = SumWordsAvx2(frame, words - 1, &sum);
#endif
#ifdef ZORVIK_HAVE_SSE2
        if (i == 0 && level >= SimdLevel::Sse2)
            i = SumWordsSse2(frame, words - 1, &sum);
#endif
    }
    for (; i + 1 < words; ++i)
        sum += GetBe32(frame + 4 * i);
    PutBe32(frame + 4 * (words - 1), 0u - sum);
}

void StepBandFrameTimestamp(uint8_t* record, BandFrameClock* out, BandFrameClock clock, uint32_t step)
{
    PutLe32(record + 0, clock.seconds);
    PutLe32(record + 4, clock.micros);
    uint64_t micros = uint64_t{clock.micros} + step;
    clock.seconds += static_cast<uint32_t>(micros / 1000000);
    clock.micros = static_cast<uint32_t>(micros % 1000000);
    if (out)
        *out = clock;
}
