#include "printdata/BitCopy.h"

#include <cstring>

namespace {

void Merge(uint8_t* d, uint8_t bits, uint8_t mask) { *d = static_cast<uint8_t>((*d & ~mask) | (bits & mask)); }

// `count` (1..8) bits starting at bit `offset` of s, aligned to the most significant bit. Touches
// the second byte only when the bits reach into it.
uint8_t ReadBits(const uint8_t* s, int offset, int count) {
    const unsigned v = (unsigned{s[0]} << 8) | (offset + count > 8 ? s[1] : 0u);
    return static_cast<uint8_t>((v << offset) >> 8);
}

uint8_t SpanMask(int offset, int count) {  // count bits from offset, MSB first
    return static_cast<uint8_t>((0xFFu >> offset) & (0xFFu << (8 - offset - count)));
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
    // Destination is byte aligned; the source offset is not zero here.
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
