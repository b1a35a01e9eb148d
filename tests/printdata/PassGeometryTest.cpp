/*
 * Checks the arithmetic that lays a job out in passes, and the intake steps that bring file lines
 * into the line stores, against values worked out by hand. Usable nozzle rows and sub-passes give
 * the step, which in turn gives the pass count and the last pass. On intake a line is mapped to a
 * channel and row, and its drops may be remapped and its pixels split over several stores.
 * PassDecoder serves where a built or finished job is needed.
 */
#include "printdata/LineSplit.h"
#include "printdata/PassGeometry.h"
#include "printdata/PassProcessor.h"

#include "PassDecoder.h"

#include <gtest/gtest.h>

#include <array>

TEST(PassGeometry, TableOfSetUps)
{
    struct Case {
        int usable, P;
        double feather;
        int mode, heads;
        bool eightOneGroup;
        int step, rest, segments;
    };
    // Without mode 3, the rest is what P steps leave of the usable rows: 1002 - 4 * 250 = 2. A
    // positive rest adds one segment to P; a zero or negative one adds none.
    const Case cases[] = {
        {1000, 4, 0, 0, 1, false, 250, 0, 4},
        {1002, 4, 0, 0, 1, true, 250, 2, 5},
        {1006, 4, 0, 0, 1, true, 252, -2, 4},  // 251 rounded up to even
        {1000, 4, 25, 0, 2, false, 200, 200, 5},
        {1000, 4, 25, 3, 2, false, 200, 100, 5},  // mode 3 divides the rest by the heads
        {800, 1, 0, 0, 1, false, 800, 0, 1},
    };
    for (const Case& c : cases) {
        PassGeometryInput in;
        in.usableRows = c.usable;
        in.subPasses = c.P;
        in.featherPercent = c.feather;
        in.featherMode = c.mode;
        in.heads = c.heads;
        in.eightColourOneGroup = c.eightOneGroup;
        in.arrayHeight = c.usable;
        in.rows = 5000;
        PassGeometry g;
        ASSERT_TRUE(ComputePassGeometry(in, g));
        EXPECT_EQ(c.step, g.step) << c.usable << " " << c.P;
        EXPECT_EQ(c.rest, g.rest) << c.usable << " " << c.P;
        EXPECT_EQ(c.segments, g.segments) << c.usable << " " << c.P;
        EXPECT_EQ(5000, g.jobRows);
        // The usable rows count on top of the job's: 1000 of them with a step of 250 give 5999 /
        // 250 = 23 passes.
        EXPECT_EQ((c.usable + 5000 - 1) / g.step, g.passTotal);
        EXPECT_EQ(g.passTotal + 65535, g.lastPass);
        // Can be negative: 23 passes of 250 rows give 5000 - 22 * 250 = -500.
        EXPECT_EQ(5000 - (g.passTotal - 1) * g.step, g.lastPassRows);
    }
}

TEST(PassGeometry, ContinuedPrintingFitsTheLastPass)
{
    PassGeometryInput in;
    in.usableRows = 800;
    in.subPasses = 2;
    in.arrayHeight = 800;
    in.rows = 1000;
    in.continuePrint = true;
    in.firstGroupSpan = 0;
    PassGeometry g;
    ASSERT_TRUE(ComputePassGeometry(in, g));
    EXPECT_EQ(400, g.step);
    EXPECT_EQ(3, g.lastPass);        // ceil(1000 / 400)
    EXPECT_EQ(200, g.lastPassRows);  // 1200 - 1000
}

TEST(PassGeometry, RefusesAStepOfZero)
{
    // In whole rows 3 / 4 is a step of 0, and the pass count is found by dividing by the step.
    PassGeometryInput in;
    in.usableRows = 3;
    in.subPasses = 4;
    PassGeometry g;
    EXPECT_FALSE(ComputePassGeometry(in, g));
}

TEST(PassIntake, LineMapping)
{
    struct Case {
        uint32_t channels, magic;
        int heads;
        int v, channel, row;
    };
    const Case cases[] = {
        {4, kPrnMagicVKDR, 1, 0, 0, 0},
        {4, kPrnMagicVKDR, 1, 6, 2, 1},
        {4, kPrnMagicFyft, 1, 0, 3, 0},  // legacy files store the channels reversed
        {4, kPrnMagicFyft, 1, 5, 2, 1},
        {8, kPrnMagicVKDR, 2, 0, 0, 1},  // eight channels, two heads, Y = 2: lines 0-3 to row B + 1
        {8, kPrnMagicVKDR, 2, 3, 3, 1},
        {8, kPrnMagicVKDR, 2, 4, 0, 0},  // lines 4-7 to row B
        {8, kPrnMagicVKDR, 2, 7, 3, 0},
    };
    for (const Case& c : cases) {
        PassDecoder d(c.heads);
        d.shape.channels = c.channels;
        d.shape.height = 16;
        ASSERT_TRUE(d.Build()) << c.channels;
        // No case expects -2, so an output that MapLine leaves untouched fails.
        int k = -2;
        int64_t r = -2;
        d.processor->MapLine(c.v, k, r, c.magic);
        EXPECT_EQ(c.channel, k) << c.channels << " " << c.v;
        EXPECT_EQ(c.row, r) << c.channels << " " << c.v;
    }
}

TEST(PassIntake, SplitLinesForTwoAndThreeStores)
{
    const auto two = BuildLineSplitTables(2);
    ASSERT_EQ(2u, two.size());
    const uint8_t line[2] = {0xE4, 0x1B};  // pixels 3, 2, 1, 0, 0, 1, 2, 3
    uint8_t out[8] = {};
    // Store 0 takes pixels 0, 2, 4 and 6 and packs them from the top bits down: 11 01 00 10 is
    // 0xD2.
    SplitLine(line, 2, 2, 0, two[0], out, sizeof out);
    EXPECT_EQ(0xD2, out[0]);  // 3, 1, 0, 2
    SplitLine(line, 2, 2, 1, two[1], out, sizeof out);
    EXPECT_EQ(0x87, out[0]);  // 2, 0, 1, 3
    EXPECT_EQ(0, out[1]);
    EXPECT_TRUE(BuildLineSplitTables(4).empty());
    // Three stores: store i takes pixels 2 - i modulo 3 of twelve.
    const auto three = BuildLineSplitTables(3);
    ASSERT_EQ(3u, three.size());
    // Three does not divide the four pixels of a byte, so the position taken shifts: store 0 takes
    // pixel 2 of the first byte, 1 of the second, and 0 and 3 of the third.
    const uint8_t px[3] = {0x1B, 0x1B, 0x1B};  // 0,1,2,3 0,1,2,3 0,1,2,3
    const uint8_t expected[3] = {0x93, 0x4E, 0x39};  // (2,1,0,3) (1,0,3,2) (0,3,2,1)
    for (int i = 0; i < 3; ++i) {
        SplitLine(px, 3, 3, i, three[size_t(i)], out, sizeof out);
        EXPECT_EQ(expected[i], out[0]) << i;
    }
}

TEST(PassIntake, DropRemapByPointType)
{
    std::array<uint8_t, 4> v{};
    EXPECT_FALSE(DropRemapForPointType(0, v));
    EXPECT_FALSE(DropRemapForPointType(11, v));
    ASSERT_TRUE(DropRemapForPointType(4, v));
    EXPECT_EQ((std::array<uint8_t, 4>{0, 1, 1, 1}), v);  // every drop small
    ASSERT_TRUE(DropRemapForPointType(8, v));
    // The array is indexed by the old drop value: 3 becomes 2, 2 becomes 1, and the smallest drop
    // vanishes.
    EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 1, 2}), v);
}

// Point type 4 turns every drop into a small one before the lines are stored.
TEST(PassIntake, PointTypeReachesTheInkCounter)
{
    PassDecoder d;
    d.job.pointType = 4;
    d.shape.height = 300;
    DecodedJob job;
    ASSERT_TRUE(d.Run(job));
    uint64_t drops[4] = {};
    for (uint32_t y = 0; y < d.shape.height; ++y)
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t x = 0; x < d.shape.width; ++x)
                drops[k] += synthprn::Pixel(d.shape, y, k, x) != 0;
    // A drop of value v counts at 3 * k + 3 - v, so small drops (1) land in the channel's third
    // counter. The remap changes sizes but not the number of drops.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(0u, d.inkCounts[3 * k]);
        EXPECT_EQ(0u, d.inkCounts[3 * k + 1]);
        EXPECT_EQ(drops[k], d.inkCounts[3 * k + 2]);
    }
}

