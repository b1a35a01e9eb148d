// Jobs whose pass blocks the header cannot describe, or whose buffers the memory cannot hold, are
// refused at Open with the reason and the sizes; the band workers follow the job and the machine.
#include "printdata/BandComposite.h"
#include "printdata/BandWorkers.h"

#include "EngineJobFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <sched.h>

namespace {

// Nine boards of eight heads, routed board by board (the most the system drives).
void NineBoardsOfEight(Prn3Heads& h)
{
    BandFrameSettings& f = h.frames;
    const int n = 72;
    f.wordsPerHeadColumn = 200;
    f.wordsPerColumn = 200 * n;
    f.routingStart = 0;
    f.routingLength = uint16_t(n);
    f.framedHeads = uint16_t(n);
    f.routingMap.clear();
    f.routingTable.clear();
    f.boardHeads.assign(9, 8);
    f.boardBytes.assign(9, 1);
    f.addressWords.clear();
    for (int b = 0; b < 9; ++b) {
        f.addressWords.push_back(0x237BBC9Au + uint32_t(b));
        for (int k = 0; k < 8; ++k) {
            f.routingMap.push_back(uint8_t(f.routingTable.size()));
            f.routingTable.push_back(BandFrameSettings::RouteEntry(uint8_t(b), uint8_t(k)));
        }
    }
    for (int i = 0; i < n; ++i)
        h.offsets[size_t(i)] = 800 * i;
}

PrnEngine::OpenError OpenOnly(EngineJobFixture& f)
{
    f.path = f.dir.File("job.prn");
    EXPECT_TRUE(synthprn::WriteFile(f.path, synthprn::File(f.shape)));
    f.job.prnPath = f.path.c_str();
    f.h.Bind();
    // The engine's own processor, which reports why it refuses (a factory cannot).
    SetPassProcessorFactory(nullptr);
    PrnEngine::OpenError err;
    auto handle = f.engine.Open(f.job, f.h.s, &err);
    EXPECT_EQ(nullptr, handle);
    return err;
}

TEST(PassBlockLimits, NineBoardsOfEightAt40000PixelsAreRefusedForTheHeaderFields)
{
    EngineJobFixture f(72);
    NineBoardsOfEight(f.h);
    f.job.headCount = 72;
    f.shape.width = 40000;
    f.shape.height = 4;
    const PrnEngine::OpenError err = OpenOnly(f);
    EXPECT_EQ(PrnEngine::OpenFailure::PassBlockTooLarge, err.failure);
    // 40,000 columns x 72 heads x 4 channels x 800 rows of 2-bit pixels, and the header.
    EXPECT_EQ(uint64_t(40000) * 72 * 3200 * 2 / 8 + 192, err.neededBytes);
    EXPECT_EQ(uint64_t(INT32_MAX), err.limitBytes);
    const std::string text = OpenErrorText(err);
    EXPECT_NE(std::string::npos, text.find("2304 MB")) << text;
    EXPECT_NE(std::string::npos, text.find("header")) << text;
}

TEST(PassBlockLimits, NineBoardsOfEightOfANarrowJobStillPrint)
{
    EngineJobFixture f(72);
    NineBoardsOfEight(f.h);
    f.job.headCount = 72;
    f.shape.width = 64;
    f.shape.height = 8;
    std::vector<CopiedBlock> blocks;
    ASSERT_TRUE(f.Run(blocks));
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].header.dataBytes + 192, blocks[0].header.totalBytes);
}

// Frame records for far more heads than print (the board layout's head total): each pass block
// would need tens of gigabytes, more than the machine has.
TEST(PassBlockLimits, AJobLargerThanTheMemoryIsRefusedWithItsSize)
{
    EngineJobFixture f;
    f.h.frames.framedHeads = 4000;
    f.shape.width = 20000;
    f.shape.height = 8;
    const PrnEngine::OpenError err = OpenOnly(f);
    EXPECT_EQ(PrnEngine::OpenFailure::NotEnoughMemory, err.failure);
    EXPECT_GT(err.neededBytes, err.limitBytes);
    EXPECT_GT(err.limitBytes, 0u);
    EXPECT_NE(std::string::npos, OpenErrorText(err).find("available")) << OpenErrorText(err);
}

struct WorkerCase {
    int allowed;
    int heads;
    unsigned cores;
    int expected;
};

TEST(BandWorkers, FollowTheHeadsWithinTheAllowedCountAndTheCores)
{
    const WorkerCase cases[] = {
        {0, 4, 8, 2},     // one board of four heads: two workers
        {0, 32, 8, 4},    // the default allows four
        {8, 32, 8, 8},    // "Threadnum.txt" 1 allows eight
        {8, 72, 8, 8},    // nine boards of eight: no more than the cores
        {16, 72, 8, 8},
        {16, 72, 32, 16},
        {16, 72, 2, 2},   // a two-core machine
        {8, 12, 8, 3},
        {2, 72, 8, 2},
        {8, 32, 0, 4},    // cores unknown: four assumed
    };
    for (const WorkerCase& c : cases)
        EXPECT_EQ(c.expected, ChooseBandWorkers(c.allowed, c.heads, c.cores))
            << c.allowed << " allowed, " << c.heads << " heads, " << c.cores << " cores";
}

// The band workers follow the cores the process may use (taskset, a control group's cpuset), not
// the machine's: a 9 x 8 job allowed eight workers on a thread held to fewer cores gets that many.
TEST(BandWorkers, FollowTheCoresTheProcessMayRunOn)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    const int held = std::min(2, CPU_COUNT(&before));
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < held; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &narrow);
            ++taken;
        }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof narrow, &narrow));

    const unsigned cores = UsableCores();
    EngineJobFixture f(72);
    NineBoardsOfEight(f.h);
    f.job.headCount = 72;
    f.job.threadCount = 8;
    f.shape.width = 64;
    f.shape.height = 8;
    int workers = -1;
    SetPassProcessorFactory([&workers](const PrnEngine& e, HeadLayout& l, BandReader& r, BlockQueue& q,
                                       PrnJobParams& j) {
        auto sink = CreatePassProcessor(e, l, r, q, j);
        if (auto* processor = dynamic_cast<PassProcessor*>(sink.get()))
            workers = processor->Composite().Threads();
        return sink;
    });
    std::vector<CopiedBlock> blocks;
    const bool ran = f.Run(blocks);
    sched_setaffinity(0, sizeof before, &before);

    EXPECT_EQ(unsigned(held), cores);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(blocks.empty());
    EXPECT_EQ(held, workers);
}

} // namespace
