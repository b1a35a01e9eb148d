#include "printdata/PassGeometry.h"
#include "printdata/PassProcessor.h"

#include "EngineJobFixture.h"
#include "PassDecoder.h"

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

namespace {

// Paper raster rebuilt from the blocks of a one-head job (y factor 1, feather mode 0): nozzle row n
// of pass b prints paper row (b - S + 1) x step + n. Fails on a pixel that two passes print.
std::vector<uint8_t> Rebuild(const PassDecoder& d, const DecodedJob& job, int channels)
{
    const synthprn::Spec& s = d.spec;
    std::vector<uint8_t> raster(size_t(s.height) * channels * s.width, 0);
    for (const CopiedBlock& block : job.blocks) {
        const std::vector<uint8_t> data =
            PassDecoder::HeadData(block, d.h.frames, job.compositeWidth, job.compositeRows);
        const int rb = job.compositeWidth / 4;
        for (int c = 0; c < job.compositeRows; ++c) {
            const auto [k, n] = job.rowSource[size_t(c)];
            if (k < 0)
                continue;
            const int64_t y = int64_t(block.header.firstRow) - int64_t(job.buffers - 1) * job.step + n;
            for (uint32_t x = 0; x < s.width; ++x) {
                const size_t bit = size_t(job.xOffsetBytes) * 8 + 2 * x;
                const unsigned v = (data[size_t(c) * rb + bit / 8] >> (6 - bit % 8)) & 3;
                if (!v)
                    continue;
                EXPECT_TRUE(y >= 0 && y < int64_t(s.height)) << "ink outside the job at row " << y;
                if (y < 0 || y >= int64_t(s.height))
                    continue;
                uint8_t& out = raster[(size_t(y) * channels + size_t(k)) * s.width + x];
                EXPECT_EQ(0, out) << "printed twice: row " << y << " channel " << k << " x " << x;
                out = uint8_t(v);
            }
        }
    }
    return raster;
}

}  // namespace

TEST(PassProduction, DecodedPassesEqualTheInputRaster)
{
    for (int passes : {1, 2, 3, 4}) {
        PassDecoder d;
        d.engine.passCount = passes;
        d.spec.height = 700;
        d.spec.seed = uint32_t(passes);
        DecodedJob job;
        ASSERT_TRUE(d.Run(job)) << passes;
        ASSERT_GE(job.xOffsetBytes, 0);
        ASSERT_FALSE(job.blocks.empty());
        EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size())) << passes;
        const std::vector<uint8_t> raster = Rebuild(d, job, 4);
        size_t mismatches = 0;
        for (uint32_t y = 0; y < d.spec.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.spec.width; ++x)
                    if (raster[(size_t(y) * 4 + k) * d.spec.width + x] != synthprn::Pixel(d.spec, y, k, x)
                        && ++mismatches < 5)
                        ADD_FAILURE() << passes << " passes: row " << y << " channel " << k << " x " << x;
        EXPECT_EQ(0u, mismatches) << passes;
        // The engine's ink counter holds the raster's drops.
        uint64_t expected[12] = {};
        for (uint32_t y = 0; y < d.spec.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.spec.width; ++x)
                    if (unsigned v = synthprn::Pixel(d.spec, y, k, x))
                        ++expected[3 * k + (3 - v)];
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(expected[i], d.inkCounts[i]) << passes << " counter " << i;
    }
}

// Feathered passes over two heads: seams are thinned with complementary masks, so the drops of
// every channel over all passes are still those of the input, and so is the engine's ink counter.
TEST(PassProduction, TwoHeadDropTotalsWithAndWithoutFeathering)
{
    struct Case {
        int passes;
        double feather;
    };
    for (const Case c : {Case{1, 0.0}, Case{2, 0.0}, Case{2, 25.0}, Case{1, 50.0}, Case{4, 25.0}}) {
        PassDecoder d(2);
        d.engine.passCount = c.passes;
        d.engine.featherPercent = c.feather;
        d.spec.height = 900;
        d.spec.seed = 11;
        DecodedJob job;
        ASSERT_TRUE(d.Run(job)) << c.passes;
        ASSERT_FALSE(job.blocks.empty());
        EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size()));
        uint64_t expected[12] = {}, decoded[12] = {};
        for (uint32_t y = 0; y < d.spec.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.spec.width; ++x)
                    if (unsigned v = synthprn::Pixel(d.spec, y, k, x))
                        ++expected[3 * k + (3 - v)];
        const int rb = job.compositeWidth / 4;
        for (const CopiedBlock& block : job.blocks) {
            const auto data = PassDecoder::HeadData(block, d.h.frames, job.compositeWidth, job.compositeRows);
            for (int r = 0; r < job.compositeRows; ++r) {
                const int k = job.rowSource[size_t(r)].first;
                if (k < 0)
                    continue;
                for (int b = 0; b < rb; ++b)
                    for (int p = 0; p < 4; ++p)
                        if (unsigned v = (data[size_t(r) * rb + b] >> (6 - 2 * p)) & 3)
                            ++decoded[3 * k + (3 - v)];
            }
        }
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(expected[i], decoded[i]) << c.passes << " passes, " << c.feather << "%, total " << i;
            EXPECT_EQ(expected[i], d.inkCounts[i]) << c.passes << " passes, " << c.feather << "%, counter " << i;
        }
    }
}
