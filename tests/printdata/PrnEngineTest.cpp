/*
 * Drives the print engine from Open through Start and NextBlock to Close, with a fake pass
 * processor in place of the real one. The fake is installed through a process-wide factory, which
 * the tests put back afterwards. Lines arrive on the engine's reader thread and leave as blocks on
 * a queue that the test thread empties, while a separate report shows what the fake saw. Input
 * comes from a synthetic file or from a RIP queue. Further tests stop the engine at awkward
 * moments and check that no thread remains, and a table lists the set-ups that Open must refuse.
 */
#include "printdata/PrnEngine.h"
#include "printdata/BandReader.h"
#include "printdata/BlockQueue.h"
#include "printdata/HeadLayout.h"
#include "printdata/PassBlock.h"
#include "printdata/PassSink.h"
#include "printdata/PrnHeadSettings.h"
#include "printdata/PrnJobParams.h"
#include "printdata/RipDataQueue.h"

#include "Prn3Fixtures.h"
#include "SyntheticPrn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Linux lists one directory entry per live thread here, so equal counts before and after a run
// mean that the engine's threads have gone.
size_t ThreadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// What the fake pass processor saw; outlives the processor, which Close frees.
struct ProcessorReport {
    // Atomic because the engine's reader thread writes these fields while the test thread polls
    // them.
    std::atomic<bool> ended{false};
    // Stays -1 until EndOfInput runs, then holds 1 for a stopped job and 0 for a complete one.
    std::atomic<int> endedStopped{-1};
    std::atomic<int> lines{0};
};

// Stands in for the pass processor: one block per `linesPerBlock` lines, from a ring of two.
class FakeProcessor : public PassSink {
public:
    // Resets the report, so a test that opens the engine repeatedly with one report sees only the
    // latest run.
    FakeProcessor(BlockQueue& queue, int linesPerBlock, ProcessorReport& report)
        : queue_(queue), linesPerBlock_(linesPerBlock), report_(report)
    {
        report_.ended = false;
        report_.endedStopped = -1;
        report_.lines = 0;
    }
    int BlockCount() override { return queue_.Count(); }
    void TakeLine(uint8_t* line, int, uint32_t) override
    {
        // A null line is neither counted nor allowed to complete a block.
        if (!line)
            return;
        ++report_.lines;
        if (++lines_ % linesPerBlock_ == 0)
            Emit();
    }
    void EndOfInput(bool stopped) override
    {
        report_.endedStopped = stopped ? 1 : 0;
        // Flushes a last, partly filled block, but only when the job was not stopped. With 8 lines
        // per block, 42 lines would give five full blocks and one of 2 lines, while 40 lines leave
        // nothing to flush.
        if (!stopped && lines_ % linesPerBlock_)
            Emit();
        // Set last, so a test that sees it true can rely on endedStopped and on the final block
        // having been pushed.
        report_.ended = true;
    }

private:
    void Emit()
    {
        // Passes 0 and 2 share a slot, and the queue is handed its address, so a block's contents
        // hold only until the second pass after it is emitted.
        PassBlockHeader& b = ring_[passes_ % 2];
        b = PassBlockHeader{};
        b.passIndex = passes_++;
        queue_.Push(&b);
    }
    BlockQueue& queue_;
    int linesPerBlock_;
    int lines_ = 0;
    int passes_ = 0;
    PassBlockHeader ring_[2];
    ProcessorReport& report_;
};

class Engine : public ::testing::Test {
protected:
    // Describes the smallest useful job: one head, four channels and 10 rows, which makes 40
    // channel lines. The factory gives each Open a new fake with 8 lines per block, all writing to
    // the fixture's one report.
    Engine()
    {
        heads.headCount = 1;
        heads.channels = 4;
        heads.bitsPerPixel = 2;
        heads.xDpi = 600;
        heads.bandSplit = &split;
        heads.inkSequence = ink;
        heads.nozzleRowX = rowX;
        engine.xFactor = 1;
        engine.passCount = 1;
        engine.programFolder = "/nonexistent/";
        job.copiesX = job.copiesY = 1;
        job.headCount = 1;
        shape.width = 64;
        shape.height = 10;
        previous = SetPassProcessorFactory([this](const PrnEngine&, HeadLayout&, BandReader&, BlockQueue& q,
                                                  PrnJobParams&) {
            return std::make_unique<FakeProcessor>(q, 8, report);
        });
    }
    // The factory is global and its lambda captures this fixture, so leaving it installed would
    // hand later tests a dangling pointer.
    ~Engine() override { SetPassProcessorFactory(previous); }

    // Rewrites the same path with a valid job on each call, which lets a test damage the file and
    // then restore it.
    std::string WriteJob()
    {
        path = dir.File("job.prn");
        EXPECT_TRUE(synthprn::WriteFile(path, synthprn::File(shape)));
        return path;
    }

    TempDir dir;
    synthprn::JobShape shape;
    std::string path;
    BandSplit split{};
    uint8_t ink[8] = {};
    double rowX[8] = {};
    PrnHeadSettings heads;
    PrnEngine engine;
    PrnJobParams job;
    ProcessorReport report;
    PassProcessorFactory previous;
};

// A path that was never set and an empty one must both count as no input when there is no queue
// either.
TEST_F(Engine, OpenNeedsAPathOrAQueue)
{
    PrnEngine::OpenError err;
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::NoInput, err.failure);
    job.prnPath = "";
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::NoInput, err.failure);
}

// Breaks one part at a time and repairs it before the next, so each failure can only come from the
// part named.
TEST_F(Engine, OpenReportsWhichPartFailed)
{
    const std::string p = WriteJob();
    job.prnPath = p.c_str();
    PrnEngine::OpenError err;

    heads.headCount = 0;
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::HeadLayout, err.failure);
    heads.headCount = 1;

    auto bytes = synthprn::File(shape);
    // The word at byte 20 is zeroed in an otherwise valid file. The error then carries two levels:
    // the part that failed and the header parser's own reason.
    PrnStoreLe32(&bytes[20], 0); // bits per pixel
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::BandReader, err.failure);
    EXPECT_EQ(PrnError::ZeroBitsPerPixel, err.prn);

    WriteJob();
    // A factory that returns null must make Open fail rather than yield a handle with no
    // processor. The fixture's destructor still restores the factory saved before this one.
    SetPassProcessorFactory([](const PrnEngine&, HeadLayout&, BandReader&, BlockQueue&, PrnJobParams&) {
        return std::unique_ptr<PassSink>();
    });
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::PassProcessor, err.failure);
}

TEST_F(Engine, RunsAFileJobToItsLastBlock)
{
    const std::string p = WriteJob();
    job.prnPath = p.c_str();
    auto handle = engine.Open(job, heads);
    ASSERT_TRUE(handle);
    EXPECT_EQ(p.c_str(), std::string(job.prnPath));
    // Open writes to its arguments: the engine's program folder goes into the head settings and
    // the parsed header into the job's geometry.
    EXPECT_STREQ("/nonexistent/", heads.programFolder);
    EXPECT_EQ(10u, job.geometry.height);
    EXPECT_EQ(nullptr, handle->NextBlock()); // nothing before Start
    handle->Start();
    std::vector<int> passes;
    // 40 lines at 8 lines per block: 5 blocks.
    while (passes.size() < 5) {
        if (PassBlockHeader* b = handle->NextBlock())
            passes.push_back(b->passIndex);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4}), passes);
    // Taking the fifth block does not prove that EndOfInput has run, because that block is pushed
    // while the last line is being taken. The result is checked only once the processor has
    // reported its end.
    while (!report.ended.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0, report.endedStopped.load());
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, handle->Close());
    EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(handle->IsClosed());
    EXPECT_EQ(nullptr, handle->NextBlock());
    // A second Close must be harmless and still return 0.
    EXPECT_EQ(0, handle->Close()); // nothing left to do
}

// Eight channels are folded into four with twice the rows, so the 10 rows of the header become 20
// and the resolution doubles to 1200 dpi.
TEST_F(Engine, OpensOnTheQueueWithoutAPath)
{
    RipDataQueue queue;
    shape.channels = 8;
    ASSERT_TRUE(queue.SetHeader(synthprn::Header(shape)));
    heads.ripQueue = &queue;
    auto handle = engine.Open(job, heads);
    ASSERT_TRUE(handle);
    EXPECT_EQ(20u, job.geometry.height);
    EXPECT_EQ(1200u, job.geometry.yDpi);
    testing::internal::CaptureStdout();
    handle->Close();
    testing::internal::GetCapturedStdout();
}

// The reader waits on an empty RIP line queue; Close right after Start must still end it and
// leave no thread behind.
TEST_F(Engine, CloseRightAfterStartEndsTheReader)
{
    RipDataQueue queue;
    ASSERT_TRUE(queue.SetHeader(synthprn::Header(shape)));
    heads.ripQueue = &queue;
    const size_t before = ThreadCount();
    // Repeating the cycle varies how far the new thread has got when Close arrives, and a thread
    // leaked in any round would show in the final count.
    for (int i = 0; i < 30; ++i) {
        auto handle = engine.Open(job, heads);
        ASSERT_TRUE(handle);
        handle->Start();
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, handle->Close());
        EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
        // Accepts 1, a stopped end, and -1, no end call at all. Only 0 is wrong, since it would
        // mean that an unfinished job was treated as complete.
        EXPECT_NE(0, report.endedStopped.load()); // never flushed
    }
    EXPECT_EQ(before, ThreadCount());
}

// A converter has written only the header so far: the reader waits for the rows, and Close ends
// that wait.
TEST_F(Engine, CloseEndsAReaderWaitingForAGrowingFile)
{
    path = dir.File("growing.prn");
    auto bytes = synthprn::File(shape);
    // Keeps the whole header, so Open succeeds, but only part of the 640 data bytes that 40 lines
    // of 16 bytes need. No line may reach the processor from this fragment.
    bytes.resize(kPrnHeaderSize + 100);
    ASSERT_TRUE(synthprn::WriteFile(path, bytes));
    job.prnPath = path.c_str();
    const size_t before = ThreadCount();
    auto handle = engine.Open(job, heads);
    ASSERT_TRUE(handle);
    handle->Start();
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, handle->Close());
    EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, report.lines.load());
    EXPECT_EQ(before, ThreadCount());
}

// Open has already created the processor here, so the report is freshly reset; without Start
// neither a line nor an end call may reach it.
TEST_F(Engine, CloseBeforeStartReadsNothing)
{
    const std::string p = WriteJob();
    job.prnPath = p.c_str();
    const size_t before = ThreadCount();
    auto handle = engine.Open(job, heads);
    ASSERT_TRUE(handle);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, handle->Close());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, report.lines.load());
    EXPECT_FALSE(report.ended.load());
    EXPECT_EQ(before, ThreadCount());
}

TEST_F(Engine, StopRequestedBeforeStartIsKept)
{
    const std::string p = WriteJob();
    job.prnPath = p.c_str();
    auto handle = engine.Open(job, heads);
    ASSERT_TRUE(handle);
    // Start must not clear a flag that is already set, or the cancel would be lost.
    job.stopFlag = 1; // a cancel between Open and Start
    handle->Start();
    // Gives a reader that ran by mistake time to show itself before the checks that nothing
    // happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(nullptr, handle->NextBlock());
    EXPECT_FALSE(report.ended.load());
    testing::internal::CaptureStdout();
    handle->Close();
    testing::internal::GetCapturedStdout();
}

TEST_F(Engine, CloseDropsQueuedBlocks)
{
    const std::string p = WriteJob();
    job.prnPath = p.c_str();
    auto handle = engine.Open(job, heads);
    ASSERT_TRUE(handle);
    handle->Start();
    // Waits until a block is really queued; otherwise Close might find an empty queue and the test
    // would prove nothing.
    while (handle->Blocks()->Count() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, handle->Close());
    EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
    // Close gives up the queue as well, so the block pointer from it must not be used afterwards.
    EXPECT_EQ(nullptr, handle->Blocks());
}

// Set-ups the engine cannot print are refused at Open, with the reason; near set-ups still open.
struct SetUpCase {
    const char* name;
    uint32_t bitsPerPixel;   // of the PRN header
    bool fromQueue;          // the header comes from the RIP line queue
    int heads;
    uint8_t featherMode;
    int xFactor;             // line stores
    // Non-zero marks stacked heads, for which the test also uses a group size of 2 instead of 1.
    uint32_t nFlat;
    // None means that Open must return a handle; any other value means that it must return nothing
    // and report this part.
    PrnEngine::OpenFailure failure;
    PrnError prn;
};

class EngineSetUps : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(EngineSetUps, RefusedAtOpenWithTheReason)
{
    const SetUpCase& c = GetParam();
    ProcessorReport report;
    // This suite does not use the Engine fixture, so it saves, replaces and restores the global
    // factory itself.
    const PassProcessorFactory previous = SetPassProcessorFactory(
        [&report](const PrnEngine&, HeadLayout&, BandReader&, BlockQueue& q, PrnJobParams&) {
            return std::make_unique<FakeProcessor>(q, 8, report);
        });
    Prn3Heads h(c.heads, c.nFlat ? 2 : 1);
    PrnEngine engine;
    engine.passCount = 1;
    engine.xFactor = c.xFactor;
    engine.featherMode = c.featherMode;
    engine.programFolder = "/nonexistent/";
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    job.headCount = uint32_t(c.heads);
    job.nFlat = c.nFlat;
    synthprn::JobShape shape;
    shape.width = 64;
    shape.height = 10;
    shape.bitsPerPixel = c.bitsPerPixel;
    TempDir dir;
    const std::string path = dir.File("job.prn");
    RipDataQueue queue;
    if (c.fromQueue) {
        ASSERT_TRUE(queue.SetHeader(synthprn::Header(shape)));
        h.s.ripQueue = &queue;
    } else {
        ASSERT_TRUE(synthprn::WriteFile(path, synthprn::File(shape)));
        job.prnPath = path.c_str();
    }
    PrnEngine::OpenError err;
    testing::internal::CaptureStdout();
    auto handle = engine.Open(job, h.s, &err);
    EXPECT_EQ(c.failure == PrnEngine::OpenFailure::None, handle != nullptr);
    EXPECT_EQ(c.failure, err.failure);
    EXPECT_EQ(c.prn, err.prn);
    // Only the header cases carry a parser error. Line store refusals leave it at None, so there
    // is no text to check.
    if (c.prn != PrnError::None) {
        EXPECT_STRNE("", PrnErrorText(err.prn));
    }
    if (handle)
        handle->Close();
    testing::internal::GetCapturedStdout();
    SetPassProcessorFactory(previous);
}

using F = PrnEngine::OpenFailure;
// Near misses sit beside the refusals to pin both sides of each limit. In mode 1, two heads fail
// with one store and open with two. In mode 3, two heads open with one store, four and six need
// two, and eight are refused even with two. The stacked rows repeat refused head and store counts
// with nFlat set, and they open.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineSetUps,
    ::testing::Values(
        // Every stage takes 2-bit pixels.
        SetUpCase{"oneBitPerPixel", 1, false, 1, 0, 1, 0, F::BandReader, PrnError::UnsupportedBitsPerPixel},
        SetUpCase{"threeBitsPerPixel", 3, false, 1, 0, 1, 0, F::BandReader, PrnError::UnsupportedBitsPerPixel},
        SetUpCase{"fourBitsPerPixel", 4, false, 1, 0, 1, 0, F::BandReader, PrnError::UnsupportedBitsPerPixel},
        SetUpCase{"eightBitsPerPixel", 8, false, 1, 0, 1, 0, F::BandReader, PrnError::UnsupportedBitsPerPixel},
        SetUpCase{"oneBitPerPixelQueue", 1, true, 1, 0, 1, 0, F::BandReader, PrnError::UnsupportedBitsPerPixel},
        SetUpCase{"twoBitsPerPixel", 2, false, 1, 0, 1, 0, F::None, PrnError::None},
        SetUpCase{"twoBitsPerPixelQueue", 2, true, 1, 0, 1, 0, F::None, PrnError::None},
        // Side-by-side heads in feather modes 1 and 3 read the line store of their head.
        SetUpCase{"mode1TwoHeadsOneStore", 2, false, 2, 1, 1, 0, F::FeatherLineStores, PrnError::None},
        SetUpCase{"mode1FourHeadsOneStore", 2, false, 4, 1, 1, 0, F::FeatherLineStores, PrnError::None},
        SetUpCase{"mode3FourHeadsOneStore", 2, false, 4, 3, 1, 0, F::FeatherLineStores, PrnError::None},
        SetUpCase{"mode3SixHeadsOneStore", 2, false, 6, 3, 1, 0, F::FeatherLineStores, PrnError::None},
        SetUpCase{"mode3EightHeadsTwoStores", 2, false, 8, 3, 2, 0, F::FeatherLineStores, PrnError::None},
        SetUpCase{"mode1OneHeadOneStore", 2, false, 1, 1, 1, 0, F::None, PrnError::None},
        SetUpCase{"mode1TwoHeadsTwoStores", 2, false, 2, 1, 2, 0, F::None, PrnError::None},
        SetUpCase{"mode3TwoHeadsOneStore", 2, false, 2, 3, 1, 0, F::None, PrnError::None},
        SetUpCase{"mode3FourHeadsTwoStores", 2, false, 4, 3, 2, 0, F::None, PrnError::None},
        SetUpCase{"mode3SixHeadsTwoStores", 2, false, 6, 3, 2, 0, F::None, PrnError::None},
        SetUpCase{"mode0TwoHeadsOneStore", 2, false, 2, 0, 1, 0, F::None, PrnError::None},
        SetUpCase{"mode2TwoHeadsOneStore", 2, false, 2, 2, 1, 0, F::None, PrnError::None},
        // Stacked heads take their store by group modulo the store count.
        SetUpCase{"mode1StackedOneStore", 2, false, 2, 1, 1, 1, F::None, PrnError::None},
        SetUpCase{"mode3StackedOneStore", 2, false, 4, 3, 1, 1, F::None, PrnError::None}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
