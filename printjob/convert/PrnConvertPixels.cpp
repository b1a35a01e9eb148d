/*
 * Moves 2-bit pixels between bytes for the converters, using PixelOf to read one pixel and Pack to
 * build a byte from four.
 */
#include "printjob/convert/PrnConvertPixels.h"

namespace {

uint8_t PixelOf(const uint8_t* bytes, int n)
{
    // Pixel 5 lies in byte 1 and is shifted down by 6 - 2 * 1 = 4 bits.
    return uint8_t((bytes[n / 4] >> (6 - 2 * (n % 4))) & 3);
}

uint8_t Pack(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint8_t(a << 6 | b << 4 | c << 2 | d);
}

} // namespace

void ExpandBitsTo2Bit(uint8_t source, uint8_t out[2], const uint8_t levels[2])
{
    out[0] = out[1] = 0;
    for (int i = 0; i < 8; ++i) {
        // The mask keeps a level above 3 from spilling into the neighbouring pixel.
        const uint8_t level = levels[(source >> (7 - i)) & 1] & 3;
        out[i / 4] |= uint8_t(level << (6 - 2 * (i % 4)));
    }
}

void RepackTripletRow(const uint8_t p[3], const uint8_t q[3], uint8_t a[2], uint8_t b[2], uint8_t cc[2])
{
    auto P = [p](int n) { return PixelOf(p, n); };
    auto Q = [q](int n) { return PixelOf(q, n); };
    a[0] = Pack(P(0), P(2), P(3), P(5));
    a[1] = Pack(P(6), P(8), P(9), P(11));
    b[0] = Pack(P(1), Q(1), P(4), Q(4));
    b[1] = Pack(P(7), Q(7), P(10), Q(10));
    cc[0] = Pack(Q(0), Q(2), Q(3), Q(5));
    cc[1] = Pack(Q(6), Q(8), Q(9), Q(11));
}

uint8_t RepackTripletByte(const uint8_t bytes[3], int row)
{
    // Row 1 collects pixels 1, 4, 7 and 10.
    return Pack(PixelOf(bytes, row), PixelOf(bytes, row + 3), PixelOf(bytes, row + 6), PixelOf(bytes, row + 9));
}
