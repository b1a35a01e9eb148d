#include "printdata/PassGeometry.h"
#include "printdata/PassProcessor.h"

#include "EngineJobFixture.h"

#include <gtest/gtest.h>

TEST(PassGeometry, TableOfSetUps)
{
    struct Case {
        int usable, P;
        double feather;
        int mode, heads;
        bool eightOneGroup;
        int step, rest, segments;
    };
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
        EXPECT_EQ((c.usable + 5000 - 1) / g.step, g.passTotal);
        EXPECT_EQ(g.passTotal + 65535, g.lastPass);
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
    PassGeometryInput in;
    in.usableRows = 3;
    in.subPasses = 4;
    PassGeometry g;
    EXPECT_FALSE(ComputePassGeometry(in, g));
}

TEST(PassProduction, HeadersOfABidirectionalTwoPassJob)
{
    EngineJobFixture f;
    f.engine.passCount = 2;
    f.engine.directionWord = 0x80000001u;
    f.spec.height = 1000;
    std::vector<CopiedBlock> blocks;
    ASSERT_TRUE(f.Run(blocks));
    ASSERT_FALSE(blocks.empty());
    const PassBlockHeader& first = blocks.front().header;
    const int step = first.stepRows;
    ASSERT_GT(step, 0);
    ASSERT_EQ(first.passTotal, static_cast<int>(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        const PassBlockHeader& h = blocks[i].header;
        EXPECT_EQ(192, h.headerSize);
        EXPECT_EQ(0x55AA, h.marker);
        EXPECT_EQ(static_cast<int>(i), h.passIndex);
        EXPECT_EQ(i % 2 == 0 ? 1 : 0, h.direction) << i;
        EXPECT_EQ(static_cast<int>(i) * step, h.firstRow) << i;
        EXPECT_EQ(2, h.passProduct);
        EXPECT_EQ(4, h.channelCount);
        EXPECT_EQ(h.dataBytes + 192, h.totalBytes);
        if (i + 1 < blocks.size())
            EXPECT_EQ(h.firstRow + step, h.lastRow) << i;
        else
            EXPECT_EQ(h.firstRow, h.lastRow);
    }
}
