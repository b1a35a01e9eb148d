#include "printdata/PrnEngine.h"
#include "printdata/BandReader.h"
#include "printdata/BlockQueue.h"
#include "printdata/HeadLayout.h"
#include "printdata/PassBlock.h"
#include "printdata/PassSink.h"
#include "printdata/PrnHeadSettings.h"
#include "printdata/PrnJobParams.h"
#include "printdata/RipDataQueue.h"

#include "SyntheticPrn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

size_t ThreadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// What the fake pass processor saw; outlives the processor, which Close frees.
struct ProcessorReport {
    std::atomic<bool> ended{false};
    std::atomic<int> endedStopped{-1};
    std::atomic<int> lines{0};
};

// Stands in for the pass processor: one block per `linesPerBlock` lines, from a ring of two.
class FakeProcessor : public PassSink {
public:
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
        if (!line)
            return;
        ++report_.lines;
        if (++lines_ % linesPerBlock_ == 0)
            Emit();
    }
    void EndOfInput(bool stopped) override
    {
        report_.endedStopped = stopped ? 1 : 0;
        if (!stopped && lines_ % linesPerBlock_)
            Emit();
        report_.ended = true;
    }

private:
    void Emit()
    {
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
    ~Engine() override { SetPassProcessorFactory(previous); }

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

TEST_F(Engine, OpenNeedsAPathOrAQueue)
{
    PrnEngine::OpenError err;
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::NoInput, err.failure);
    job.prnPath = "";
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::NoInput, err.failure);
}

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
    PrnStoreLe32(&bytes[20], 0); // bits per pixel
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    EXPECT_FALSE(engine.Open(job, heads, &err));
    EXPECT_EQ(PrnEngine::OpenFailure::BandReader, err.failure);
    EXPECT_EQ(PrnError::ZeroBitsPerPixel, err.prn);

    WriteJob();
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
    while (!report.ended.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0, report.endedStopped.load());
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, handle->Close());
    EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(handle->IsClosed());
    EXPECT_EQ(nullptr, handle->NextBlock());
    EXPECT_EQ(0, handle->Close()); // nothing left to do
}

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
    for (int i = 0; i < 30; ++i) {
        auto handle = engine.Open(job, heads);
        ASSERT_TRUE(handle);
        handle->Start();
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, handle->Close());
        EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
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
    job.stopFlag = 1; // a cancel between Open and Start
    handle->Start();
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
    while (handle->Blocks()->Count() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, handle->Close());
    EXPECT_EQ("thread close\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, handle->Blocks());
}

} // namespace
