/*
 * Runs the loop that takes print commands from the window's queue and sends them to the boards,
 * one batch per step when the board buffer is free. The steps are called directly with a sleep
 * that moves the fake clock, so waiting times can be read off exactly as clock differences. Around
 * the sending, the tests cover the pass wait, the spray during printing, deferred pause and
 * cancel, the printed area and the step-change series. One test starts the real threads, to show
 * that Stop cuts a sleep short.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/operations/supervision/SupervisionFakes.h"

namespace {

// One pass as the queue holds it: a command per board, with 100 + pass as the fire value. A sent
// command thus tells which pass it came from, for example 101 for pass 1.
PassCommandQueue::CommandList Batch(int pass, int direction = 1, int boards = 3)
{
    PassCommandQueue::CommandList list;
    for (int b = 0; b < boards; ++b) list.emplace_back(direction, 2, 1, 0, 100 + pass, 0, 10.0, 1, b, pass, pass, 10, 600);
    return list;
}

struct PassLoopTest : ::testing::Test {
    FakeSupervisionWindow w;
    PassCommandLoop loop{w, &w.clock};
    void Step() { loop.PassCommandStep(FakeSleep(w.clock)); }
};

TEST_F(PassLoopTest, BusyBufferSendsNothing)
{
    w.queue.Append(Batch(0));
    // A flag of 1 means the board's buffer is busy: the batch has to stay queued for a later step.
    w.status["BufferFlag"] = 1;
    Step();
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(w.queue.Size(), 1u);
}

TEST_F(PassLoopTest, OneBatchPerFreeBufferStepOldestFirst)
{
    w.queue.Append(Batch(0));
    w.queue.Append(Batch(1));
    Step();
    ASSERT_EQ(w.sent.size(), 3u);
    EXPECT_EQ(w.sent[0].fire, 100);
    // The count is logged before the batch leaves the queue, so it reads 2 although one batch
    // remains afterwards.
    EXPECT_EQ(w.LogCount("CMDCOUNT:2"), 1);
    EXPECT_EQ(w.queue.Size(), 1u);
    // The step's 10 mm at a factor of 0.5 is sent as 20 pulses.
    EXPECT_EQ(w.sent[0].step, 20);
    Step();
    ASSERT_EQ(w.sent.size(), 6u);
    EXPECT_EQ(w.sent[3].fire, 101);
    EXPECT_EQ(w.LogCount("CMDCOUNT:1"), 1);
    EXPECT_TRUE(w.queue.Empty());
}

TEST_F(PassLoopTest, PassWaitOutsideItsRangeWaitsNothing)
{
    // A wait that is too long is dropped altogether, not cut to the upper limit.
    w.passWait = 3000;
    w.queue.Append(Batch(0));
    const int64_t before = w.clock.ms_.load();
    Step();
    EXPECT_EQ(w.LogCount("PassWait"), 0);
    EXPECT_EQ(w.clock.ms_.load() - before, 1200);  // only the step's own sleep
}

TEST_F(PassLoopTest, PassWaitWithinRangeSleeps)
{
    w.passWait = 500;
    w.queue.Append(Batch(0));
    const int64_t before = w.clock.ms_.load();
    Step();
    EXPECT_EQ(w.LogCount("PassWait"), 1);
    // 1200 ms for the step's own sleep plus the 500 ms pass wait.
    EXPECT_EQ(w.clock.ms_.load() - before, 1700);
}

TEST(PassLoopSpray, IntervalFromThePassSpan)
{
    FakeSupervisionWindow w;
    PassCommandLoop loop(w, &w.clock);
    // The odd span 7 comes down to 6 and 8 stays 8. Spans 0 and 1 leave no even number above zero
    // and give 10000, which in practice means no spray.
    for (auto [span, interval] : {std::pair{0, 10000}, {1, 10000}, {7, 6}, {8, 8}}) {
        loop.SetSprayInterval(span);
        EXPECT_EQ(loop.GetSprayInterval(), interval) << span;
    }
}

TEST_F(PassLoopTest, SpraysOnceTheIntervalIsReachedOnADirectionOnePass)
{
    w.autoClean = w.autoCleanMode = true;
    loop.SetSprayInterval(2);
    w.queue.Append(Batch(0));
    w.queue.Append(Batch(1));
    w.queue.Append(Batch(2, 0));  // interval reached, but direction 0: waits
    w.queue.Append(Batch(3, 1));
    // Passes 0 and 1 bring the count to the interval of 2. Pass 2 is due but runs in direction 0,
    // so the spray waits for pass 3.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(w.sprayCount.load(), 0);
    Step();
    EXPECT_EQ(w.sprayCount.load(), 1);
    // The spray restarts the count and pass 3 itself is counted after it, hence 1 and not 0.
    EXPECT_EQ(loop.GetPassesSinceSpray(), 1);
    EXPECT_EQ(w.LogCount("打印中自动闪喷"), 1);
}

TEST_F(PassLoopTest, FailedCommandStopsTheJobButTheOtherBoardsGetTheirs)
{
    w.failingBoards = {1};
    w.queue.Append(Batch(0));
    w.queue.Append(Batch(1));
    Step();
    // The fake records the failed command too, so three entries mean that board 2 was still served
    // after board 1 failed.
    ASSERT_EQ(w.sent.size(), 3u);
    EXPECT_EQ(w.sent[2].board, 2);
    EXPECT_TRUE(w.passFailed.load());
    EXPECT_EQ(w.state.cancelRequest.load(), 1);
    EXPECT_EQ(w.LogCount("打印指令发送失败"), 1);
    // The stop empties the queue on the next step; nothing more is sent.
    Step();
    EXPECT_EQ(w.sent.size(), 3u);
    EXPECT_TRUE(w.queue.Empty());
}

TEST_F(PassLoopTest, DeferredRequestsRunOnceAndPauseStopsSending)
{
    w.queue.Append(Batch(0));
    loop.RequestCancel();
    loop.RequestPause();
    w.state.paused = 1;
    // The first step runs both deferred procedures and clears the requests; the second must not
    // run them again.
    Step();
    Step();
    EXPECT_EQ(w.cancelProcedures.load(), 1);
    EXPECT_EQ(w.pauseProcedures.load(), 1);
    EXPECT_TRUE(w.sent.empty());  // paused
}

TEST_F(PassLoopTest, PrintedAreaIsHalfAPassAhead)
{
    loop.SetPassArea(0.2);
    w.queue.Append(Batch(4));
    Step();
    // Pass 4 has four passes of 0.2 behind it, and half a pass, 0.1, is added: 0.9.
    EXPECT_DOUBLE_EQ(w.printedArea.load(), 0.2 * 4 + 0.1);
}

TEST(PassLoopLearning, SeriesLengthFromPCountFile)
{
    FakeSupervisionWindow w;
    const auto dir = std::filesystem::temp_directory_path() / ("pcount_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    w.folder = dir.string() + "/";
    PassCommandLoop loop(w, &w.clock);
    EXPECT_EQ(loop.ReadSeriesLength(), 20);  // missing
    // Values are brought into the range 4 to 25, so 2 becomes 4 and 40 becomes 25. A 0 is not
    // raised to 4 but gives the default of 20, like a missing file.
    for (auto [text, n] : {std::pair{"2", 4}, {"40", 25}, {"0", 20}, {"12", 12}}) {
        std::ofstream(dir / "p_count.txt") << text;
        EXPECT_EQ(loop.ReadSeriesLength(), n) << text;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(PassLoopTest, SpreadOver15DropsTheSeriesAndAMeanAbove20CountsAsZero)
{
    // The first pass starts a series.
    w.queue.Append(Batch(0));
    Step();
    // Spread 16: logged and dropped.
    loop.AddStepChange(0);
    loop.AddStepChange(16);
    // Added values are judged in the step of the next pass, so a batch is needed before the log
    // can be checked.
    w.queue.Append(Batch(1));
    Step();
    EXPECT_EQ(w.LogCount("step_change_vec："), 2);
    // A full series (20) with mean 25: logged, no fine-tune change, the counter restarts at 1.
    for (int i = 0; i < 20; ++i) loop.AddStepChange(25);
    w.queue.Append(Batch(2));
    Step();
    // One line is logged per value: the 2 of the dropped series and the 20 of this one.
    EXPECT_EQ(w.LogCount("step_change_vec："), 22);
    EXPECT_EQ(loop.GetColorStripPassCounter(), 1);
}

TEST_F(PassLoopTest, PlcMirrorLogsEachNewStepOnce)
{
    w.queue.Append(Batch(0));
    Step();
    loop.PlcSyncStep();
    loop.PlcSyncStep();
    // 20 is the pulse count sent for the 10 mm step. The second sync finds the same value and logs
    // nothing.
    EXPECT_EQ(w.LogCount(" y_step_backup:20"), 1);
}

TEST_F(PassLoopTest, StopEndsTheThreadsWithoutWaitingForTheStepSleep)
{
    w.queue.Append(Batch(0));
    loop.Start();
    while (w.LogCount("sendcmdend") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The log line shows that the batch went out, so Stop comes with most of the step's sleep
    // still to run. The 1100 ms limit is below the full 1200 ms, so a Stop that waited it out
    // would fail.
    const auto t0 = std::chrono::steady_clock::now();
    loop.Stop();
    // The step's 1200 ms sleep ends on the stop request.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1100));
}

// The entry nearest to the pass's nozzle step is the one the window shows as in use; a step
// without a nozzle count chooses none.
TEST_F(PassLoopTest, ThePassStepTellsTheWindowWhichCalibrationEntryItUsed)
{
    w.stepNozzles = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
    const struct {
        // 290 is 10 away from entry 2 (300) and 90 from entry 1 (200). 650 lies 50 from both entry
        // 5 and entry 6 and takes entry 5.
        double nozzles;
        int entry;
    } cases[] = {{290, 2}, {1190, 11}, {100, 0}, {650, 5}};  // a tie keeps the first
    for (const auto& c : cases) {
        // -1 stands for no entry noted, so a case cannot pass on the value left by the one before.
        w.notedStepEntry = -1;
        loop.ComputePassStep(c.nozzles, false);
        EXPECT_EQ(w.notedStepEntry.load(), c.entry) << c.nozzles;
    }
    w.notedStepEntry = -1;
    loop.ComputePassStep(0, false);
    EXPECT_EQ(w.notedStepEntry.load(), -1);
}

}  // namespace
