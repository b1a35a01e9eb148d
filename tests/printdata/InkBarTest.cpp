/*
 * Checks the ink bars beside the image: where each channel's stripes lie, how density thins them,
 * and how much width they add to a row. The constructor turns settings in inches into pixel
 * patterns and a density mask, and the row functions then write, keep, erase or cut these in
 * packed 2-bit rows. The helpers decode such rows into pixel values, run starts and bit positions,
 * so that the expected values can be given in pixels.
 */
#include "printdata/InkBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

InkBarSettings Bars(int inkMode, float width, int percent)
{
    InkBarSettings s;
    s.inkBarMode = inkMode;
    s.inkBarWidth = width;
    s.inkBarPercent = percent;
    return s;
}

// Pixel value (0..3) of a 2-bit row.
int Pixel(const std::vector<uint8_t>& row, int x)
{
    // The first pixel sits in the top two bits of a byte: for x = 5 that is byte 1, shifted right
    // by 4.
    return (row[static_cast<size_t>(x / 4)] >> (6 - 2 * (x % 4))) & 3;
}

std::vector<int> InkedRuns(const std::vector<uint8_t>& bar)
{
    std::vector<int> starts;
    int pixels = static_cast<int>(bar.size()) * 4;
    // Only the first pixel of a run is reported, so two stripes that touch would count as one.
    for (int x = 0; x < pixels; ++x)
        if (Pixel(bar, x) && (x == 0 || !Pixel(bar, x - 1)))
            starts.push_back(x);
    return starts;
}

std::vector<int> SetBits(const std::vector<uint8_t>& mask, int limit)
{
    std::vector<int> bits;
    for (int b = 0; b < static_cast<int>(mask.size()) * 8 && static_cast<int>(bits.size()) < limit; ++b)
        if (mask[static_cast<size_t>(b / 8)] & (0x80 >> (b % 8)))
            bits.push_back(b);
    return bits;
}

}  // namespace

TEST(InkBar, StripePositionsOfTwoGroups)
{
    InkBarSettings s = Bars(3, 0.4f, 100);  // 0.4 in / 4 channels x 400 dpi = 40 pixels per channel
    InkBar bar(&s, 400, 4, 1000, 2, 2, false, 0, nullptr);
    ASSERT_TRUE(bar.Active());
    ASSERT_EQ(bar.ChannelBarWidth(), 40);
    ASSERT_EQ(bar.BarBytes(), 40);
    for (int k = 0; k < 4; ++k) {
        // Two groups share the 160 pixel bar, so each stripe is 40 / 2 = 20 pixels wide and group
        // 1 starts at pixel 80. At 4 pixels per byte the bar takes 40 bytes.
        EXPECT_EQ(InkedRuns(bar.Pattern(k, 0, 0)), std::vector<int>{20 * k}) << k;
        EXPECT_EQ(InkedRuns(bar.Pattern(k, 0, 1)), std::vector<int>{80 + 20 * k}) << k;
        // Right bar: channel order mirrored.
        EXPECT_EQ(InkedRuns(bar.Pattern(k, 1, 0)), std::vector<int>{60 - 20 * k}) << k;
    }
    // Every stripe is 20 pixels of value 3.
    const auto& p = bar.Pattern(1, 0, 0);
    EXPECT_EQ(Pixel(p, 19), 0);
    EXPECT_EQ(Pixel(p, 20), 3);
    EXPECT_EQ(Pixel(p, 39), 3);
    EXPECT_EQ(Pixel(p, 40), 0);
}

TEST(InkBar, DensityMasks)
{
    struct Case {
        int percent;
        std::vector<int> firstBits;
    };
    // At 12 percent, bit k is 100k / 12 rounded down: 8.33 gives 8 and 16.67 gives 16. The 75
    // percent list does not follow that rule: its seventh bit is 7, where the rule would give 8.
    const Case cases[] = {
        {12, {0, 8, 16, 25, 33, 41, 50, 58}},
        {75, {0, 1, 2, 4, 5, 6, 7, 9, 10, 12}},
        {50, {0, 2, 4, 6, 8, 10, 12, 14}},
        {100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, {0}},
    };
    for (const Case& c : cases) {
        InkBarSettings s = Bars(1, 0.4f, c.percent);
        InkBar bar(&s, 400, 4, 100, 2, 1, false, 0, nullptr);
        ASSERT_EQ(bar.DensityMask().size(), 40u);
        // For 0 percent the search may return up to six bits, so finding just bit 0 shows that the
        // rest of the mask is empty.
        EXPECT_EQ(SetBits(bar.DensityMask(), static_cast<int>(c.firstBits.size()) + (c.percent == 0 ? 5 : 0)),
                  c.firstBits)
            << c.percent;
    }
    InkBarSettings full = Bars(1, 0.4f, 100);
    InkBar all(&full, 400, 4, 100, 2, 1, false, 0, nullptr);
    for (uint8_t b : all.DensityMask())
        EXPECT_EQ(b, 0xFF);
}

TEST(InkBar, GeometryOfBarsAndCheckBars)
{
    InkBarSettings s = Bars(3, 0.4f, 100);
    s.inkBarOffset = 0.1f;         // 40 dots -> 32
    s.checkBarMode = 1;
    s.checkBarWidth = 0.05f;       // 20
    s.checkBarOffset = 0.025f;     // 10
    s.colourStripOffset = 0.0625f; // 25
    InkBar bar(&s, 400, 4, 1000, 2, 1, false, 0, nullptr);
    EXPECT_EQ(bar.InkOffset(), 32);
    // The image starts at 192 + 25 + 30 = 247 and the right bar at 247 + 1000 + 32 = 1279. Bar,
    // offset and colour strip count on both sides but the check bar only once, so the extra width
    // is 50 + 384 + 30 = 464.
    EXPECT_EQ(bar.ImageStart(), (160 + 32) + 25 + 30);
    EXPECT_EQ(bar.RightBarStart(), bar.ImageStart() + 1000 + 32);
    EXPECT_EQ(bar.ExtraWidth(), 2 * 25 + (160 + 32) * 2 + 30);
    EXPECT_EQ(bar.BarWidth(), 160);
}

TEST(InkBar, CheckBarOnlyReservesRoomAndDrawsNothing)
{
    InkBarSettings s;
    s.checkBarMode = 1;
    s.checkBarWidth = 0.05f;
    s.checkBarOffset = 0.025f;
    InkBar bar(&s, 400, 4, 500, 2, 1, false, 0, nullptr);
    // The bars count as active although no ink stripe exists, because the image still has to move
    // by 20 + 10 = 30 pixels.
    EXPECT_TRUE(bar.Active());
    EXPECT_EQ(bar.ChannelBarWidth(), 0);
    EXPECT_EQ(bar.ImageStart(), 30);
    std::vector<uint8_t> row(200, 0);
    bar.WriteRow(row.data(), 0, 0, 0, false, false);
    EXPECT_EQ(row, std::vector<uint8_t>(200, 0));
}

TEST(InkBar, NoSettingsMeansNoBars)
{
    InkBar bar(nullptr, 720, 4, 500, 2, 1, false, 0, nullptr);
    EXPECT_FALSE(bar.Active());
    EXPECT_EQ(bar.ExtraWidth(), 0);
    EXPECT_EQ(bar.ImageStart(), 0);
}

TEST(InkBar, WriteRowsSkipsUnmappedNozzlesAndAppliesDensity)
{
    InkBarSettings s = Bars(3, 0.4f, 50);
    InkBar bar(&s, 400, 4, 100, 2, 1, false, 0, nullptr);
    // Both bars add 320 pixels to the image's 100, so a row takes 420 / 4 = 105 bytes.
    const int stride = (bar.ExtraWidth() + 100) / 4;
    std::vector<uint8_t> buf(static_cast<size_t>(stride) * 3, 0);
    const int32_t map[3] = {5, -1, 7};
    bar.WriteRows(buf.data(), 2, 0, stride, 0, 3, map, false, false);
    std::vector<uint8_t> row0(buf.begin(), buf.begin() + stride);
    std::vector<uint8_t> row1(buf.begin() + stride, buf.begin() + 2 * stride);
    EXPECT_EQ(row1, std::vector<uint8_t>(static_cast<size_t>(stride), 0));
    // Channel 2 of one group: left stripe at pixels 80..119, every second bit kept (value 2).
    EXPECT_EQ(Pixel(row0, 79), 0);
    // At 50 percent the mask keeps the upper bit of each pixel, which turns value 3 into 2.
    EXPECT_EQ(Pixel(row0, 80), 2);
    EXPECT_EQ(Pixel(row0, 119), 2);
    EXPECT_EQ(Pixel(row0, 120), 0);
    // Right bar after the image: channel 2 mirrored to stripe 1.
    const int xr = bar.RightBarStart();
    EXPECT_EQ(Pixel(row0, xr + 40), 2);
    EXPECT_EQ(Pixel(row0, xr + 39), 0);
}

TEST(InkBar, KeepAndErase)
{
    InkBarSettings s = Bars(1, 0.4f, 100);
    InkBar bar(&s, 400, 4, 100, 2, 1, false, 0, nullptr);
    std::vector<uint8_t> row(100, 0x55);
    // Channel 0's stripe is 40 pixels, bytes 0 to 9, inside a bar of 40 bytes. Byte 20 is
    // therefore in the bar but outside the stripe, and byte 40 is the first of the image.
    bar.WriteRow(row.data(), 0, 0, 0, true, false);
    EXPECT_EQ(row[0], 0xFF);   // stripe ORed onto the old bits
    EXPECT_EQ(row[20], 0x55);  // outside channel 0's stripe the old bits stay
    bar.WriteRow(row.data(), 0, 0, 0, false, true);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[20], 0x00);  // erase clears the whole bar
    EXPECT_EQ(row[40], 0x55);  // the image is untouched
}

TEST(InkBar, TwoStripeRowsAlternateHalves)
{
    InkBarSettings s = Bars(1, 0.4f, 100);
    InkBar bar(&s, 400, 4, 100, 2, 1, true, 0, nullptr);
    std::vector<uint8_t> even(100, 0xAA), odd(100, 0xAA);
    // Erasing makes visible which half a row owns: even rows touch bytes 20 to 39, odd rows bytes
    // 0 to 19.
    bar.WriteRow(even.data(), 0, 0, 0, false, true);
    bar.WriteRow(odd.data(), 0, 0, 1, false, true);
    EXPECT_EQ(even[0], 0xAA);
    EXPECT_EQ(even[20], 0x00);
    EXPECT_EQ(odd[0], 0x00);
    EXPECT_EQ(odd[20], 0xAA);
    // Channel 0 has the half-width stripes of slots 0 and 4.
    EXPECT_EQ(InkedRuns(bar.Pattern(0, 0, 0)), (std::vector<int>{0, 80}));
}

TEST(InkBar, CutMarksClearsMarkBitsInTheBars)
{
    InkBarSettings s = Bars(1, 0.4f, 100);
    MarkRowList marks(8, std::vector<uint8_t>(19, 0));
    marks[3][0] = 0xF0;   // row number 0 uses mark row 3, row number 1 mark row 7
    marks[3][18] = 0x0F;
    InkBar bar(&s, 400, 4, 100, 2, 1, false, 0, &marks);
    std::vector<uint8_t> rows(2 * 100, 0xFF);
    // Set mark bits are cleared from the row: 0xFF without 0xF0 leaves 0x0F. Byte 19 lies past the
    // 19 byte mark row, and the second row uses mark row 7, which is empty, so both keep 0xFF.
    bar.CutMarks(rows.data(), 0, 0, 100, 0, 2);
    EXPECT_EQ(rows[0], 0x0F);
    EXPECT_EQ(rows[18], 0xF0);
    EXPECT_EQ(rows[19], 0xFF);
    EXPECT_EQ(rows[100], 0xFF);
    // Negative row numbers are left alone.
    std::vector<uint8_t> early(100, 0xFF);
    bar.CutMarks(early.data(), 0, 0, 100, -1, 1);
    EXPECT_EQ(early[0], 0xFF);
}
