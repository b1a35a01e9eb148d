/*
 * Tests the pause and cancel procedures and the pause that a long-standing warning sets off. Both
 * procedures send a special command to the boards through the fake window, which records it, and
 * must leave their busy flags cleared however they end. The procedures are called directly and
 * sleep on the fake clock; the warning check starts its pause on a helper thread, so JoinHelpers
 * comes before the counts are read. One test runs two real threads to show that a second pause is
 * turned away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/operations/supervision/SupervisionFakes.h"

namespace {

struct PauseCancelTest : ::testing::Test {
    FakeSupervisionWindow w;
    PauseCancel pc{w, &w.clock};
    void SetUp() override { w.state.printJobRunning = 1; }
    // The fire values in the order sent, which tell a pause (0xFFFFFE) from a cancel (0xFFFFFF).
    std::vector<int32_t> Fires()
    {
        std::vector<int32_t> f;
        for (auto& s : w.sent) f.push_back(s.fire);
        return f;
    }
};

TEST_F(PauseCancelTest, PauseOffOriginHomesTheInkStackAndStopsEveryBoard)
{
    w.state.pauseRequest = 1;
    pc.PausePrintProcedure();
    EXPECT_EQ(w.inkStackMoves.load(), 1);
    ASSERT_EQ(w.sent.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(w.sent[size_t(b)].board, b);
        EXPECT_EQ(w.sent[size_t(b)].fire, 0xFFFFFE);
    }
    EXPECT_EQ(w.state.paused.load(), 1);
    EXPECT_EQ(w.state.pauseRequest.load(), 0);
    // The flag has to be released at the end, since a procedure that finds it set returns without
    // doing anything.
    EXPECT_EQ(w.state.pauseBusy.load(), 0);
    EXPECT_EQ(w.LogCount("打印暂停操作结束！"), 1);
}

TEST_F(PauseCancelTest, PauseAtOriginSendsNothingButEndsPaused)
{
    w.carriageAtOrigin = true;
    const int64_t before = w.clock.ms_.load();
    pc.PausePrintProcedure();
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(w.inkStackMoves.load(), 0);
    EXPECT_EQ(w.state.paused.load(), 1);
    // The 2 s wait is kept even though no command goes out.
    EXPECT_EQ(w.clock.ms_.load() - before, 2000);
    EXPECT_EQ(w.LogCount("打印暂停操作开始！"), 1);
    EXPECT_EQ(w.LogCount("打印暂停操作结束！"), 1);
}

TEST_F(PauseCancelTest, WithTheMMotorTheInkStackStays)
{
    w.mMotor = true;
    pc.PausePrintProcedure();
    EXPECT_EQ(w.inkStackMoves.load(), 0);
    EXPECT_EQ(Fires(), (std::vector<int32_t>{0xFFFFFE, 0xFFFFFE, 0xFFFFFE}));
}

TEST_F(PauseCancelTest, AFailedSendDoesNotStopTheOthers)
{
    w.failingBoards = {0};
    pc.PausePrintProcedure();
    // The failed command for board 0 is recorded as well, so three entries show that boards 1 and
    // 2 were still reached.
    EXPECT_EQ(w.sent.size(), 3u);
    EXPECT_EQ(w.LogCount("Send Pause Print Fail,Print Stop！"), 1);
}

TEST_F(PauseCancelTest, InkStackFailureAnsweredNoEndsPausedWithoutCommands)
{
    w.inkStackHomeOk = false;
    // The operator's No ends the procedure early. The job still counts as paused, and the request
    // and busy flags must be cleared on this path too, or no later pause could run.
    w.answerYes = false;
    w.state.pauseRequest = 1;
    pc.PausePrintProcedure();
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(w.state.paused.load(), 1);
    EXPECT_EQ(w.state.pauseRequest.load(), 0);
    EXPECT_EQ(w.state.pauseBusy.load(), 0);
}

TEST_F(PauseCancelTest, CancelEmptiesTheQueueAndStopsEveryBoard)
{
    w.queue.Append({PRINTCMDINFO()});
    pc.CancelPrintProcedure();
    EXPECT_TRUE(w.queue.Empty());
    EXPECT_EQ(Fires(), (std::vector<int32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(w.state.cancelBusy.load(), 0);
}

TEST_F(PauseCancelTest, CancelWhileCleaningDoesNothing)
{
    w.state.cleaningState = 1;
    w.queue.Append({PRINTCMDINFO()});
    pc.CancelPrintProcedure();
    EXPECT_TRUE(w.sent.empty());
    // The empty log shows that the procedure returns before its first message, leaving the queued
    // batch in place.
    EXPECT_TRUE(w.logs.empty());
    EXPECT_EQ(w.queue.Size(), 1u);
}

TEST_F(PauseCancelTest, TwoPausesAtOnceRunTheProcedureOnce)
{
    std::atomic<bool> release{false};
    std::atomic<int> entered{0};
    // Holds the first pause inside the procedure until the test releases it, so that the second
    // one is certain to meet it busy.
    w.onInkStackHome = [&] {
        ++entered;
        while (!release.load()) std::this_thread::yield();
    };
    std::thread a([&] { pc.PausePrintProcedure(); });
    while (entered.load() == 0) std::this_thread::yield();
    std::thread b([&] { pc.PausePrintProcedure(); });
    b.join();  // finds the procedure busy and returns
    // Released only after b has returned. Had b been let into the procedure, it would spin in the
    // hook and the join above would not end.
    release = true;
    a.join();
    EXPECT_EQ(entered.load(), 1);
    EXPECT_EQ(w.LogCount("打印暂停操作开始！"), 1);
}

TEST_F(PauseCancelTest, LongWarningPausesOncePerJob)
{
    w.state.ready = 1;
    w.clock.Advance(200);  // warning active for 200 s, no time-out file: 180 s
    // The first check is past the limit and asks for the pause; the operator pause it sets keeps
    // the next two from asking again.
    for (int i = 0; i < 3; ++i) pc.CheckWarningTime();
    pc.JoinHelpers();
    EXPECT_EQ(w.pauseAsyncCount.load(), 1);
    EXPECT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(w.state.pauseRequest.load(), 1);
    // Still paused by the operator pause: a warning that goes on pauses nothing more.
    w.clock.Advance(200);
    pc.CheckWarningTime();
    pc.JoinHelpers();
    EXPECT_EQ(w.pauseAsyncCount.load(), 1);
    // The next job clears the operator pause.
    w.state.operatorPause = 0;
    // The warning has to stand past the limit again before the new job is paused.
    w.clock.Advance(200);
    pc.CheckWarningTime();
    pc.JoinHelpers();
    EXPECT_EQ(w.pauseAsyncCount.load(), 2);
}

TEST_F(PauseCancelTest, NoWarningPauseBeforeTheWindowIsReadyOrWithoutAJob)
{
    w.clock.Advance(200);
    // 200 s is past the default limit of 180 s in both halves. Here a job runs but the window is
    // not ready; below, the window is ready but no job runs.
    pc.CheckWarningTime();
    w.state.ready = 1;
    w.state.printJobRunning = 0;
    pc.CheckWarningTime();
    pc.JoinHelpers();
    EXPECT_EQ(w.pauseAsyncCount.load(), 0);
}

TEST(WarnPauseTimeout, FileBelowTenGivesTheDefault)
{
    const auto dir = std::filesystem::temp_directory_path() / ("warnpause_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 5 is under the minimum and gives 180 s, not 10; 300 is kept as read.
    for (auto [text, seconds] : {std::pair{"5", 180}, {"300", 300}, {"", 180}}) {
        FakeSupervisionWindow w;
        w.folder = dir.string() + "/";
        std::ofstream(dir / "warn_pause_timeout.txt") << text;
        // Built after the file is written, so the result does not depend on whether the file is
        // read at construction or at the call.
        PauseCancel pc(w, &w.clock);
        EXPECT_EQ(pc.GetWarnPauseTimeout(), seconds) << text;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
