#include "printdata/PassGeometry.h"
#include "printdata/PassProcessor.h"
#include "printdata/PrnLabel.h"

#include "EngineJobFixture.h"
#include "PassDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

TEST(PassProduction, HeadersOfABidirectionalTwoPassJob)
{
    EngineJobFixture f;
    f.engine.passCount = 2;
    f.engine.directionWord = 0x80000001u;
    f.shape.height = 1000;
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
// of pass b prints paper row (b - S + 1) x step + n; with x sub-passes, pixel j of a pass row is
// raster column j x stores + (store 0 the first of each pair, of three the last). Fails on a
// pixel that two passes print.
std::vector<uint8_t> Rebuild(const PassDecoder& d, const DecodedJob& job, int channels, int stores = 1)
{
    const synthprn::JobShape& s = d.shape;
    std::vector<uint8_t> raster(size_t(s.height) * channels * s.width, 0);
    auto column = [&](uint32_t j, int store) {
        return j * uint32_t(stores) + uint32_t(stores == 3 ? 2 - store : store);
    };
    for (const CopiedBlock& block : job.blocks) {
        const std::vector<uint8_t> data =
            PassDecoder::HeadData(block, d.h.frames, job.compositeWidth, job.compositeRows);
        const int rb = job.compositeWidth / 4;
        for (int c = 0; c < job.compositeRows; ++c) {
            const auto [k, n] = job.rowSource[size_t(c)];
            if (k < 0)
                continue;
            const int64_t y = int64_t(block.header.firstRow) - int64_t(job.buffers - 1) * job.step + n;
            for (uint32_t j = 0; j < s.width / uint32_t(stores); ++j) {
                const size_t bit = size_t(job.xOffsetBytes) * 8 + 2 * j;
                const unsigned v = (data[size_t(c) * rb + bit / 8] >> (6 - bit % 8)) & 3;
                if (!v)
                    continue;
                const uint32_t x = column(j, block.header.xOffset);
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
        d.shape.height = 700;
        d.shape.seed = uint32_t(passes);
        DecodedJob job;
        ASSERT_TRUE(d.Run(job)) << passes;
        ASSERT_GE(job.xOffsetBytes, 0);
        ASSERT_FALSE(job.blocks.empty());
        EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size())) << passes;
        const std::vector<uint8_t> raster = Rebuild(d, job, 4);
        size_t mismatches = 0;
        for (uint32_t y = 0; y < d.shape.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.shape.width; ++x)
                    if (raster[(size_t(y) * 4 + k) * d.shape.width + x] != synthprn::Pixel(d.shape, y, k, x)
                        && ++mismatches < 5)
                        ADD_FAILURE() << passes << " passes: row " << y << " channel " << k << " x " << x;
        EXPECT_EQ(0u, mismatches) << passes;
        // The engine's ink counter holds the raster's drops.
        uint64_t expected[12] = {};
        for (uint32_t y = 0; y < d.shape.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.shape.width; ++x)
                    if (unsigned v = synthprn::Pixel(d.shape, y, k, x))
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
        d.shape.height = 900;
        d.shape.seed = 11;
        DecodedJob job;
        ASSERT_TRUE(d.Run(job)) << c.passes;
        ASSERT_FALSE(job.blocks.empty());
        EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size()));
        uint64_t expected[12] = {}, decoded[12] = {};
        for (uint32_t y = 0; y < d.shape.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.shape.width; ++x)
                    if (unsigned v = synthprn::Pixel(d.shape, y, k, x))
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

TEST(PassProduction, InterleavedYOffsetsAtFourTimesTheNozzleResolution)
{
    for (int ratio : {1, 2}) {
        PassDecoder d;
        d.shape.yDpi = 2400;  // y factor 4: four sub-passes of 200 rows
        d.shape.height = 4000;
        d.job.yDpiRatio = ratio;
        DecodedJob job;
        ASSERT_TRUE(d.Run(job));
        ASSERT_EQ(8u, job.blocks.size());
        const int offsets[4] = {0, 2, 1, 3};
        for (size_t i = 0; i < job.blocks.size(); ++i) {
            const PassBlockHeader& h = job.blocks[i].header;
            EXPECT_EQ(200, h.stepRows);
            EXPECT_EQ(4, h.yMultiple);
            EXPECT_EQ(4, h.passProduct);
            EXPECT_EQ(int(i) * 800 + offsets[i % 4] * ratio, h.firstRow) << i;
            if (i + 1 < job.blocks.size())
                EXPECT_EQ(int(i + 1) * 800 + offsets[(i + 1) % 4] * ratio, h.lastRow) << i;
            else
                EXPECT_EQ(h.firstRow, h.lastRow);
        }
    }
}

// P = 2: no usable-rows term; P = 1: minus half the usable rows.
TEST(PassProduction, StartAdjust)
{
    for (int passes : {1, 2}) {
        PassDecoder d;
        d.engine.passCount = passes;
        d.shape.height = 1000;
        DecodedJob job;
        ASSERT_TRUE(d.Run(job));
        for (const CopiedBlock& b : job.blocks) {
            const int usableTerm = passes == 1 ? -400 : 0;
            EXPECT_EQ(usableTerm + 1000 - b.header.firstRow, b.header.startAdjust) << passes;
            EXPECT_EQ(800, b.header.nozzleRows);
            EXPECT_EQ(64, b.header.imageWidth);
            EXPECT_EQ(64, b.header.rowWidth);
        }
    }
}

namespace {

size_t ThreadsNow()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

}  // namespace

// A job routine that returns early simply drops its handle: the handle closes the job (stops the
// reader, waits for it, frees the parts) on that path too.
TEST(PassProduction, DroppedJobHandleClosesTheJob)
{
    EngineJobFixture f;
    f.engine.passCount = 2;
    f.shape.height = 3000;
    f.path = f.dir.File("job.prn");
    ASSERT_TRUE(synthprn::WriteFile(f.path, synthprn::File(f.shape)));
    f.job.prnPath = f.path.c_str();
    f.h.Bind();
    const size_t before = ThreadsNow();
    testing::internal::CaptureStdout();
    {
        auto handle = f.engine.Open(f.job, f.h.s);
        ASSERT_TRUE(handle);
        handle->Start();
        // Take the first block, then leave without Close while the reader waits to go on.
        while (!handle->NextBlock())
            std::this_thread::yield();
    }
    EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, f.job.stopFlag.load());
    EXPECT_EQ(before, ThreadsNow());
}

// Two or three x sub-passes: each line store holds every second or third pixel column; the passes
// name their line store, together they print the raster, and the stores count its drops.
TEST(PassProduction, XSubPassesDecodeToTheInputRaster)
{
    for (int stores : {2, 3}) {
        PassDecoder d;
        d.engine.xFactor = stores;
        d.shape.width = 96 * stores;
        d.shape.height = 500;
        DecodedJob job;
        ASSERT_TRUE(d.Run(job)) << stores;
        ASSERT_FALSE(job.blocks.empty());
        EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size()));
        std::set<int> phases;
        for (const CopiedBlock& b : job.blocks) {
            EXPECT_EQ(stores, b.header.lineStoreCount);
            EXPECT_EQ(stores, b.header.passProduct);  // one pass per band x the x sub-passes
            phases.insert(b.header.xOffset);
        }
        EXPECT_EQ(size_t(stores), phases.size()) << stores;
        uint64_t expected[12] = {};
        for (uint32_t y = 0; y < d.shape.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.shape.width; ++x)
                    if (unsigned v = synthprn::Pixel(d.shape, y, k, x))
                        ++expected[3 * k + (3 - v)];
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(expected[i], d.inkCounts[i]) << stores << " stores, counter " << i;
        const std::vector<uint8_t> raster = Rebuild(d, job, 4, stores);
        size_t mismatches = 0;
        for (uint32_t y = 0; y < d.shape.height; ++y)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t x = 0; x < d.shape.width; ++x)
                    if (raster[(size_t(y) * 4 + k) * d.shape.width + x] != synthprn::Pixel(d.shape, y, k, x)
                        && ++mismatches < 5)
                        ADD_FAILURE() << stores << " stores: row " << y << " channel " << k << " x " << x;
        EXPECT_EQ(0u, mismatches) << stores;
    }
}

// Ink bars on both sides, a step label and the pass shuffle at y factor 2: every pass still comes,
// the rows grow by the bars, and the drop counts of the stored lines stay the raster's (the shuffle
// only moves dots between the phase rows of a line group).
TEST(PassProduction, InkBarsStepLabelAndShuffle)
{
    PassDecoder d;
    d.engine.inkBars.inkBarMode = 3;
    d.engine.inkBars.inkBarWidth = 0.1f;
    d.engine.inkBars.inkBarOffset = 0.05f;
    d.engine.inkBars.inkBarPercent = 50;
    d.engine.inkBars.checkBarMode = 1;
    d.engine.inkBars.checkBarWidth = 0.02f;
    d.engine.inkBars.checkBarOffset = 0.01f;
    d.engine.directionWord = 0x80000000u;
    d.job.shufflePasses = 1;
    d.job.colourStripOn = 1;
    d.shape.yDpi = 1200;
    d.shape.height = 1200;
    std::vector<uint8_t> labelData(size_t(4) * 4 * 8, 0xC3);
    PrnLabel label;
    label.enabled = 1;
    label.bytesPerLine = 8;
    label.width = 32;
    label.height = 4;
    label.data = labelData.data();
    d.job.stepLabel = &label;
    DecodedJob job;
    ASSERT_TRUE(d.Run(job));
    ASSERT_FALSE(job.blocks.empty());
    EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size()));
    for (size_t i = 0; i < job.blocks.size(); ++i) {
        const PassBlockHeader& h = job.blocks[i].header;
        EXPECT_GT(h.inkBarWidth, 0);
        EXPECT_GT(h.rowWidth, h.imageWidth);
        EXPECT_EQ(i % 2 == 0 ? 0 : 1, h.direction) << i;
    }
    uint64_t expected[12] = {};
    for (uint32_t y = 0; y < d.shape.height; ++y)
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t x = 0; x < d.shape.width; ++x)
                if (unsigned v = synthprn::Pixel(d.shape, y, k, x))
                    ++expected[3 * k + (3 - v)];
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(expected[3 * k] + expected[3 * k + 1] + expected[3 * k + 2],
                  d.inkCounts[3 * k] + d.inkCounts[3 * k + 1] + d.inkCounts[3 * k + 2])
            << k;
    }
}

// The pass loop hands the step label over only once it has the first pass. A loop slow to do so
// (a loaded machine) must not get later passes without the mark: the engine holds its second pass
// until the label has come, and the passes are those of a job whose label was there from the start.
TEST(PassProduction, PassesAfterTheFirstWaitForAStepLabelHandedOverLate)
{
    std::vector<uint8_t> labelData(size_t(4) * 4 * 8, 0xC3);
    PrnLabel label;
    label.enabled = 1;
    label.bytesPerLine = 8;
    label.width = 32;
    label.height = 4;
    label.data = labelData.data();
    auto setUp = [](PassDecoder& d) {
        d.engine.inkBars.inkBarMode = 3;
        d.engine.inkBars.inkBarWidth = 0.1f;
        d.engine.inkBars.inkBarOffset = 0.05f;
        d.engine.inkBars.inkBarPercent = 50;
        d.engine.inkBars.overlapFlag = 1;
        d.job.colourStripOn = 1;
        d.shape.yDpi = 1200;
        d.shape.height = 1200;
    };
    PassDecoder ready;
    setUp(ready);
    ready.job.stepLabel = &label;
    DecodedJob reference;
    ASSERT_TRUE(ready.Run(reference));
    ASSERT_GE(reference.blocks.size(), 3u);

    PassDecoder late;
    setUp(late);
    late.job.stepLabelPending = true;
    DecodedJob job;
    ASSERT_TRUE(late.Run(job, [&](size_t index) {
        if (index != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        late.job.stepLabel = &label;
        late.job.stepLabelPending = false;
    }));
    ASSERT_EQ(reference.blocks.size(), job.blocks.size());
    for (size_t i = 1; i < job.blocks.size(); ++i)
        EXPECT_TRUE(reference.blocks[i].frames == job.blocks[i].frames) << "pass " << i << " lacks the step label";
}

// Four passes of a 1,006-row layout round the step up to an even 252: the rest comes out negative
// (-2), and the job still prints every pass.
TEST(PassProduction, EvenStepWithANegativeRest)
{
    PassDecoder d;
    d.h.split.halfBandHeight2 = 503;  // 1,006 nozzle rows per head
    d.engine.passCount = 4;
    d.job.eightColourOneGroup = 1;
    d.shape.height = 600;
    DecodedJob job;
    ASSERT_TRUE(d.Run(job));
    ASSERT_FALSE(job.blocks.empty());
    EXPECT_EQ(252, job.step);
    EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size()));
}

// The end-of-job flush marks the passes from the last pass on as not feeding the media; without
// continued printing the last pass lies 65,535 passes away and no pass is marked.
TEST(PassProduction, FlushMarksTheDrainPasses)
{
    for (bool continued : {false, true}) {
        PassDecoder d;
        d.engine.passCount = 2;
        d.job.continuePrint = continued ? 1 : 0;
        d.shape.height = 1000;
        DecodedJob job;
        ASSERT_TRUE(d.Run(job));
        const PassGeometry& g = d.processor->Geometry();
        EXPECT_EQ(continued ? 3 : g.passTotal + 65535, g.lastPass);
        const int intakePasses = 1000 / 400;  // passes made while lines still come
        for (const CopiedBlock& b : job.blocks) {
            const int i = b.header.passIndex;
            const bool drained = i >= intakePasses && i >= g.lastPass - 1;
            EXPECT_EQ(drained ? 1 : 0, b.header.noFeed) << continued << " pass " << i;
            EXPECT_EQ(g.lastPassRows, b.header.lastPassRows);
        }
    }
}

// The colour strip: every period of the label length the engine asks the label thread for the
// period's label and waits until it is ready; the job ends with the last period asked for.
TEST(PassProduction, ColourStripLabelAsksPerPeriod)
{
    PassDecoder d;
    d.engine.inkBars.inkBarMode = 1;  // a left bar, so the image starts after bit 0
    d.engine.inkBars.inkBarWidth = 0.1f;
    d.shape.height = 100;
    std::vector<uint8_t> labelData(size_t(2) * 4 * 8, 0xFF);
    PrnLabel strip;
    strip.enabled = 1;
    strip.bytesPerLine = 8;
    strip.width = 16;
    strip.height = 2;
    strip.data = labelData.data();
    d.job.colourStripLabel = &strip;
    d.job.labelLengthMm = 40.5 / 2400 * 25.4;  // 40 channel lines (10 rows) per period
    std::atomic<bool> stop{false};
    int answered = 0;
    std::thread labelThread([&] {
        while (!stop.load()) {
            const int32_t asked = strip.requestedPeriod.load();
            if (asked != strip.readyPeriod.load()) {
                strip.readyPeriod = asked;
                ++answered;
            }
            std::this_thread::yield();
        }
    });
    DecodedJob job;
    const bool ran = d.Run(job);
    stop = true;
    labelThread.join();
    ASSERT_TRUE(ran);
    // Channel 1 lines are m = 4r + 1; the last with m > 40 and m mod 40 < 8 is 361: period 9.
    EXPECT_EQ(9, strip.requestedPeriod.load());
    EXPECT_EQ(9, strip.readyPeriod.load());
    EXPECT_EQ(9, answered);  // periods 1 to 9, each asked once (period 1 at m = 41 and 45)
    EXPECT_EQ(job.blocks.back().header.passTotal, int(job.blocks.size()));
}
