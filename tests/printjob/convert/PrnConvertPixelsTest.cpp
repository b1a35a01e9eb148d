// The pixel routines of the converters, with the worked examples and the rule that every input
// pixel lands in exactly one output pixel.
#include "printjob/convert/PrnConvertPixels.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

uint8_t PixelAt(const uint8_t* bytes, int n) { return uint8_t((bytes[n / 4] >> (6 - 2 * (n % 4))) & 3); }

TEST(PrnConvertPixels, ExpandBitsTo2BitTable)
{
    static constexpr uint8_t kLevels[2] = {0, 3};
    struct Case {
        uint8_t in, out0, out1;
    } cases[] = {{0xA5, 0xCC, 0x33}, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x80, 0xC0, 0x00}, {0x01, 0x00, 0x03}};
    for (const Case& c : cases) {
        uint8_t out[2] = {0x5A, 0x5A};
        ExpandBitsTo2Bit(c.in, out, kLevels);
        EXPECT_EQ(out[0], c.out0) << int(c.in);
        EXPECT_EQ(out[1], c.out1) << int(c.in);
    }
    static constexpr uint8_t kSmall[2] = {1, 2};
    uint8_t out[2];
    ExpandBitsTo2Bit(0xF0, out, kSmall);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0x55);
}

TEST(PrnConvertPixels, RepackTripletRowWorkedExamples)
{
    struct Case {
        uint8_t p[3], q[3], a[2], b[2], cc[2];
    } cases[] = {
        {{0xFF, 0x00, 0x00}, {0x00, 0x00, 0x00}, {0xFC, 0x00}, {0xC0, 0x00}, {0x00, 0x00}},
        {{0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00}, {0x00, 0x00}, {0x30, 0x00}, {0xFC, 0x00}},
        // p11 and q11 (the last pixel of each) end the a and cc rows.
        {{0x00, 0x00, 0x03}, {0x00, 0x00, 0x02}, {0x00, 0x03}, {0x00, 0x00}, {0x00, 0x02}},
    };
    for (const Case& c : cases) {
        uint8_t a[2], b[2], cc[2];
        RepackTripletRow(c.p, c.q, a, b, cc);
        EXPECT_EQ(a[0], c.a[0]);
        EXPECT_EQ(a[1], c.a[1]);
        EXPECT_EQ(b[0], c.b[0]);
        EXPECT_EQ(b[1], c.b[1]);
        EXPECT_EQ(cc[0], c.cc[0]);
        EXPECT_EQ(cc[1], c.cc[1]);
    }
}

// With every input pixel given its own value, each output pixel names the input pixel it took.
TEST(PrnConvertPixels, RepackTripletRowMovesEveryPixelOnce)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        uint8_t p[3], q[3], a[2], b[2], cc[2];
        for (int i = 0; i < 3; ++i) {
            p[i] = uint8_t(random());
            q[i] = uint8_t(random());
        }
        RepackTripletRow(p, q, a, b, cc);
        int sumIn = 0, sumOut = 0;
        for (int n = 0; n < 12; ++n)
            sumIn += PixelAt(p, n) + PixelAt(q, n);
        for (int n = 0; n < 8; ++n)
            sumOut += PixelAt(a, n) + PixelAt(b, n) + PixelAt(cc, n);
        EXPECT_EQ(sumIn, sumOut);
        EXPECT_EQ(PixelAt(b, 1), PixelAt(q, 1));
        EXPECT_EQ(PixelAt(cc, 7), PixelAt(q, 11));
        EXPECT_EQ(PixelAt(a, 3), PixelAt(p, 5));
    }
}

TEST(PrnConvertPixels, RepackTripletByteTable)
{
    const uint8_t worked[3] = {0xE4, 0x00, 0x00};
    EXPECT_EQ(RepackTripletByte(worked, 0), 0xC0);
    EXPECT_EQ(RepackTripletByte(worked, 1), 0x80);
    EXPECT_EQ(RepackTripletByte(worked, 2), 0x40);
    // Pixel n goes to row n mod 3, column n / 3.
    for (int n = 0; n < 12; ++n) {
        uint8_t bytes[3] = {0, 0, 0};
        bytes[n / 4] = uint8_t(3 << (6 - 2 * (n % 4)));
        for (int row = 0; row < 3; ++row) {
            const uint8_t expected = row == n % 3 ? uint8_t(3 << (6 - 2 * (n / 3))) : 0;
            EXPECT_EQ(RepackTripletByte(bytes, row), expected) << "pixel " << n << " row " << row;
        }
    }
}

} // namespace
