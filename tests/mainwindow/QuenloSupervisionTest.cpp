// Job supervision in the main window: the pause and cancel procedures reach every board link
// through the window's pass-command sender, the FullFlag path defers them to the pass thread, and
// the supervision threads end with the window.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "operations/supervision/PassCommandLoop.h"

namespace quenlotest {
namespace {

// Drives the pause, cancel and print-active logic of a window over simulated boards, and the life
// of its supervision threads. Start replaces the window's pass-command sender with a lambda that
// notes the board index and fireColumns of a command and returns 0. The notes sit behind lock_, so
// commands may come from other threads, and Sent hands out a copy taken under that lock.
class QuenloSupervision : public QuenloTest {
protected:
    void Start(int boards)
    {
        WriteExeFile("board.txt", std::to_string(boards));
        StartBoards(boards);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        window_->SetPassCommandSender([this](Cwinpcap* board, const PRINTCMDINFO& command, int32_t) {
            std::lock_guard<std::mutex> hold(lock_);
            // The sender gets a link pointer, so the index is found by comparing it with the
            // window's slots; a pointer that matches none leaves no record.
            for (int i = 0; i < CQuenlo::kMaxBoards; ++i)
                if (window_->Links().Board(i) == board) sent_.emplace_back(i, command.fireColumns);
            return 0;
        });
    }
    std::vector<std::pair<int, int32_t>> Sent()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return sent_;
    }
    std::mutex lock_;
    std::vector<std::pair<int, int32_t>> sent_;
};

TEST_F(QuenloSupervision, PauseOffOriginStopsEveryBoardAndLeavesTheJobPaused)
{
    Start(3);
    sims_[0]->SetStatusField("Pose", 100000);  // far from the origin
    // The simulated position reaches the window with some delay; without this wait the pause could
    // still see the carriage at the origin.
    ASSERT_TRUE(Eventually([&] { return !window_->Motion().IsCarriageAtOrigin(); }));
    window_->State().printJobRunning = 1;
    window_->State().pauseRequest = 1;
    window_->PausePrintProcedure();
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int32_t>>{{0, 0xFFFFFE}, {1, 0xFFFFFE}, {2, 0xFFFFFE}}));
    EXPECT_EQ(window_->State().paused.load(), 1);
    EXPECT_EQ(window_->State().pauseRequest.load(), 0);
    EXPECT_EQ(window_->State().pauseBusy.load(), 0);
    window_->State().printJobRunning = 0;
}

TEST_F(QuenloSupervision, WithFullFlagThePassThreadRunsTheDeferredCancel)
{
    Start(1);
    window_->State().fullFlagSwitch = 1;
    window_->CancelPrintAsync();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->State().cancelRequest.load(), 0);  // the request is the pass thread's
    // The queue needs an entry here, or the Empty check after the step would hold even if the
    // cancel had not run.
    window_->GetPassCommandQueue().Append({PRINTCMDINFO()});
    window_->PassLoop().PassCommandStep([](int) { return true; });
    EXPECT_TRUE(window_->GetPassCommandQueue().Empty());  // the cancel emptied the queue
}

TEST_F(QuenloSupervision, PrintActiveUnlessTheJobStandsPaused)
{
    Start(1);
    MachineState& s = window_->State();
    EXPECT_FALSE(window_->IsPrintActive());
    s.printJobRunning = 1;
    EXPECT_TRUE(window_->IsPrintActive());
    s.paused = 1;
    EXPECT_FALSE(window_->IsPrintActive());
    // A pending resume outweighs the pause, so the job counts as active before paused itself is
    // cleared.
    s.resumeRequest = 1;
    EXPECT_TRUE(window_->IsPrintActive());
    s.resumeRequest = 0;
    window_->PassLoop().RequestBufferWait();
    EXPECT_TRUE(window_->IsPrintActive());
    s.printJobRunning = 0;
    s.paused = 0;
}

TEST_F(QuenloSupervision, ThreadsEndWithTheWindow)
{
    Start(1);
    // Counted after Start, so the link and window threads belong to the baseline and the
    // difference is the supervision threads alone.
    const int before = CountThreads();
    window_->StartSupervisionThreads();
    EXPECT_GT(CountThreads(), before);
    window_->StopSupervisionThreads();
    EXPECT_EQ(CountThreads(), before);
    window_->StartSupervisionThreads();
    window_.reset();  // the destructor joins them
    SUCCEED();
}

}  // namespace
}  // namespace quenlotest
