/*
 * Drives the pause, resume, cancel and paper checks of a print job against a fake window and a
 * fake clock. A test sets request flags in the machine state or answers in the window, calls one
 * check, and reads back the result, the state and the calls the window recorded. The checks take
 * the requests from that state and clear them, so the order of calls matters and loops over cases
 * use a fresh window. Time moves only when the code under test sleeps, which makes waiting times
 * exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "printjob/monitor/JobPauseChecks.h"

namespace {

// Sleeping just adds to the counter, so a wait of seconds costs no real time and a test can demand
// an exact reading. A loop that waits without sleeping would never see the time move.
class FakeClock : public MotionClock {
public:
    double Seconds() override { return double(ms) / 1000.0; }
    void SleepMs(int n) override { ms += n; }
    int64_t ms = 0;
};

// The job routine's window as the checks see it, in the pass loop's order.
struct FakeJobWindow : JobPauseServices {
    FakeClock clock;
    MachineState state;
    std::vector<std::string> logs;
    std::vector<std::string> shown;
    std::vector<std::pair<int, int32_t>> sent;
    int inkStackMoves = 0, motionWaits = 0, clicks = 0, cancels = 0, sprays = 0, toolbarRefreshes = 0;
    // The starting values describe a machine in order, with paper present and moves that succeed,
    // and a user who answers no. A test changes only the answer it is about.
    bool inkStackOk = true, inkStackAtOrigin = true, jobStopped = false, answerYes = false, fullFlag = false;
    bool paperPresent = true, pendulum = false, mMotor = false, motionOk = true, resumeSprayOk = true;
    int sequence = 1;
    std::function<double()> bufferFlag = [] { return 0.0; };
    int64_t bufferEmptyAt = -1;  // clock reading of the first "BufferFlag" 0 seen

    // Matches whole log texts, not parts of them.
    bool Logged(const std::string& t) { return std::count(logs.begin(), logs.end(), t) > 0; }

    MachineState& State() override { return state; }
    void WriteLog(int, const std::string& t) override { logs.push_back(t); }
    void WriteLogText(const std::string& t) override { logs.push_back(t); }
    void DisableToolbar() override {}
    void RefreshToolbar() override { ++toolbarRefreshes; }
    int IsMotionBusy() override { return 0; }
    bool WaitMotionComplete(int) override
    {
        ++motionWaits;
        return motionOk;
    }
    bool IsLinkLost() override { return false; }
    bool MoveInkStackToOrigin(bool) override
    {
        ++inkStackMoves;
        return inkStackOk;
    }
    bool IsInkStackAtOrigin() override { return inkStackAtOrigin; }
    void ReturnCarriageToOrigin(bool, bool) override {}
    bool ReleaseProtection() override { return true; }
    void ShowMessage(const std::string& c, const std::string&) override { shown.push_back(c); }
    void SetJobStopped() override { jobStopped = true; }
    void SetPrintDryRequest() override {}
    void ResumeJobClock() override {}
    bool HasFullFlag() override { return fullFlag; }
    void RequestResumeOnPassThread() override {}
    bool InkStackPrompt() override { return answerYes; }
    bool ResumeSpray(bool) override { return resumeSprayOk; }
    double BufferFlag() override
    {
        // The first empty reading is stamped with the clock, and later ones leave it alone; -1
        // means that no empty reading has been seen.
        const double v = bufferFlag();
        if (v == 0.0 && bufferEmptyAt < 0) bufferEmptyAt = clock.ms;
        return v;
    }
    int BoardCount() override { return 3; }
    int32_t SendStopCommand(int board, int32_t fire) override
    {
        sent.emplace_back(board, fire);
        return 0;
    }
    bool IsPaperPresent() override { return paperPresent; }
    bool IsStoragePendulumOverLimit() override { return pendulum; }
    // Raises the pause request as its only effect on the state, so a test can tell a click from a
    // finished pause, which sets paused.
    void ClickPauseButton() override
    {
        ++clicks;
        state.pauseRequest = 1;
    }
    void SetProcedureBusy(bool) override {}
    int JobSequence() override { return sequence; }
    bool AskStopPrinting() override { return answerYes; }
    void CancelPrintAsync() override { ++cancels; }
    void ShowPauseButtonIdle() override {}
    void StopRipQueue() override {}
    char cancelMark = 'N';
    void SetHistoryCancelMark(char m) override { cancelMark = m; }
    bool IsMMotorUsed() override { return mMotor; }
    double SparyXMoveN() override { return 100; }
    bool MoveMotor(int, int, int, int, int, double) override { return true; }
    bool FlashSpray(unsigned, int, int, double, bool) override
    {
        ++sprays;
        return true;
    }
};

// The window is declared before the checks because they are built on it and on its clock.
struct JobPauseTest : ::testing::Test {
    FakeJobWindow w;
    JobPauseChecks checks{w, &w.clock};
};

// The first call turns the request into the paused state; the other two find the job paused
// already and must not move the ink stack again.
TEST_F(JobPauseTest, PauseWhileWaitingForDataParksTheInkStackOnce)
{
    w.state.pauseRequest = 1;
    for (int block = 0; block < 3; ++block) EXPECT_EQ(checks.FetchTimeCheck(), PauseCheckResult::Continue);
    EXPECT_EQ(w.inkStackMoves, 1);
    EXPECT_EQ(w.state.paused.load(), 1);
    EXPECT_EQ(w.state.pauseRequest.load(), 0);
    EXPECT_TRUE(w.Logged("打印暂停"));
}

TEST_F(JobPauseTest, CancelWhilePausedMarksTheJob)
{
    // The cancel must give the same outcome at both checks. The first one clears the flags it acts
    // on, so each gets its own window.
    for (bool sendTime : {false, true}) {
        FakeJobWindow fw;
        JobPauseChecks c(fw, &fw.clock);
        fw.state.paused = 1;
        fw.state.cancelRequest = 1;
        EXPECT_EQ(sendTime ? c.SendTimeCheck() : c.FetchTimeCheck(), PauseCheckResult::EndFetch);
        EXPECT_EQ(fw.state.cancelledWhilePaused.load(), 1);
        EXPECT_TRUE(fw.Logged("打印暂停后取消"));
        EXPECT_EQ(fw.state.paused.load(), 0);
        EXPECT_TRUE(fw.jobStopped);
    }
}

TEST_F(JobPauseTest, ResumeWithAnEmptyBufferEndsAtTheFirstEmptyReadingAfterOnePlusOneSecond)
{
    w.state.resumeRequest = 1;
    w.state.paused = 1;
    EXPECT_EQ(checks.FetchTimeCheck(), PauseCheckResult::Continue);
    // The buffer is empty from the start, so the motors are not waited for and the clock shows
    // just the two waits of one second.
    EXPECT_EQ(w.motionWaits, 0);
    EXPECT_EQ(w.clock.ms, 2000);
    EXPECT_EQ(w.state.resumeRequest.load(), 0);
    EXPECT_EQ(w.state.paused.load(), 0);
    // One command for each of the three boards.
    ASSERT_EQ(w.sent.size(), 3u);
    for (auto& s : w.sent) EXPECT_EQ(s.second, 0xFFFFFD);
}

TEST_F(JobPauseTest, ResumeWithAFullBufferWaitsForTheMotorsAndTheBuffer)
{
    // The buffer reads full for the first 1.5 seconds of fake time and empty after that.
    w.bufferFlag = [this] { return w.clock.ms < 1500 ? 1.0 : 0.0; };
    checks.WaitBoardBufferEmpty();
    EXPECT_EQ(w.motionWaits, 1);
    // The empty state is noticed at 1500 ms exactly, and one further second follows: 1500 + 1000 =
    // 2500.
    EXPECT_EQ(w.bufferEmptyAt, 1500);
    EXPECT_EQ(w.clock.ms, 2500);
}

// The buffer never empties here, so the call returns only because the cancel is looked at during
// the wait.
TEST_F(JobPauseTest, ResumeGivesUpOnACancel)
{
    w.bufferFlag = [] { return 1.0; };
    w.state.cancelRequest = 1;
    checks.WaitBoardBufferEmpty();
    EXPECT_EQ(w.state.resumeRequest.load(), 0);
    EXPECT_EQ(w.toolbarRefreshes, 0);
}

// A failed move of the ink stack has its own result, apart from the link failure that a failed
// resume spray gives.
TEST_F(JobPauseTest, FailedHomeOnAFetchTimeResumeEndsTheJob)
{
    w.state.resumeRequest = 1;
    w.inkStackOk = false;
    EXPECT_EQ(checks.FetchTimeCheck(), PauseCheckResult::ResumeHomeFailed);
}

// The resume spray's motors did not stop: the link-failure exit at either check, before the
// boards are told to go on.
TEST_F(JobPauseTest, FailedResumeSprayTakesTheLinkFailureExit)
{
    for (const bool sendTime : {false, true}) {
        SCOPED_TRACE(sendTime ? "send time" : "fetch time");
        FakeJobWindow fw;
        JobPauseChecks c(fw, &fw.clock);
        fw.resumeSprayOk = false;
        fw.state.resumeRequest = 1;
        EXPECT_EQ(sendTime ? c.SendTimeCheck() : c.FetchTimeCheck(), PauseCheckResult::LinkFailure);
        // No board may get the command to go on once the spray has failed.
        EXPECT_TRUE(fw.sent.empty());
    }
}

// The answer is no by default. The pause button is clicked all the same and its request stays set,
// while nothing is cancelled.
TEST_F(JobPauseTest, OutOfPaperAnsweredNoKeepsTheJobPaused)
{
    w.paperPresent = false;
    w.state.printing = 1;
    EXPECT_TRUE(checks.CheckPaperDuringPrint());
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.cancels, 0);
    EXPECT_EQ(w.state.pauseRequest.load(), 1);
}

// A window whose job sequence changes while the question is open.
struct AnotherJobWindow : FakeJobWindow {
    bool changes = false;
    int reads = 0;
    // The first read gives 1 and later ones give 2, as if another job had started between the
    // reading before the question and the one after it. Reads are counted only while changes is
    // set.
    int JobSequence() override { return changes && reads++ > 0 ? 2 : 1; }
};

// The user says yes in all three cases, but the cancel may reach only a job that is still printing
// under the sequence number it had when the question was put. The check returns true in each case,
// cancel or not.
TEST(JobPausePaper, OutOfPaperYesCancelsOnlyTheJobThatAsked)
{
    struct Case {
        const char* name;
        bool printing;
        bool anotherJob;
        int cancels;
    };
    for (Case c : {Case{"same job", true, false, 1}, Case{"job ended", false, false, 0},
                   Case{"another job started", true, true, 0}}) {
        AnotherJobWindow w;
        w.changes = c.anotherJob;
        w.paperPresent = false;
        w.answerYes = true;
        w.state.printing = c.printing ? 1 : 0;
        JobPauseChecks checks(w, &w.clock);
        EXPECT_TRUE(checks.CheckPaperDuringPrint()) << c.name;
        // The expected count doubles as the value of the request flag: 1 cancel goes with a
        // request of 1 and the mark 'Y', 0 with neither.
        EXPECT_EQ(w.cancels, c.cancels) << c.name;
        EXPECT_EQ(w.state.cancelRequest.load(), c.cancels) << c.name;
        EXPECT_EQ(w.cancelMark, c.cancels ? 'Y' : 'N') << c.name;
    }
}

TEST_F(JobPauseTest, StoragePendulumPausesWithAMessageAndNoQuestion)
{
    w.pendulum = true;
    // A yes would cancel the job if the question were asked, so zero cancels shows that this path
    // pauses without asking.
    w.answerYes = true;
    w.state.printing = 1;
    EXPECT_TRUE(checks.CheckPaperDuringPrint());
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.shown, (std::vector<std::string>{"储纸摆杆超限位,请检查!"}));
    EXPECT_EQ(w.cancels, 0);
}

// The fake's starting values report paper and a pendulum within its limit, so the check returns
// false and clicks nothing.
TEST_F(JobPauseTest, PaperPresentChecksNothing)
{
    EXPECT_FALSE(checks.CheckPaperDuringPrint());
    EXPECT_EQ(w.clicks, 0);
}

// The wait for the motor comes before the spray, so a failed wait returns false with no spray
// made. The second call on the same object succeeds, which shows that the failure leaves nothing
// behind.
TEST_F(JobPauseTest, FlashSprayDuringPrintStopsWhenTheMMotorWaitFails)
{
    w.mMotor = true;
    w.motionOk = false;
    EXPECT_FALSE(checks.FlashSprayDuringPrint(0));
    EXPECT_EQ(w.sprays, 0);
    w.motionOk = true;
    EXPECT_TRUE(checks.FlashSprayDuringPrint(0));
    EXPECT_EQ(w.sprays, 1);
}

}  // namespace
