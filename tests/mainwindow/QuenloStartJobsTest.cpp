// Starting jobs on the real window with a simulated board: an empty start runs the thread's end
// steps once and leaves the window idle, and the gates of the toolbar and the menu start nothing.
#include <gtest/gtest.h>

#include "QuenloFixture.h"
#include "platform/os/Files.h"

namespace quenlotest {
namespace {

using QuenloStartJobs = QuenloTest;

TEST_F(QuenloStartJobs, EmptyStartRunsTheEndStepsOnceAndGatesStartNothing)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));

    // No job chosen: the gates of the toolbar and the menu do not reach the print command.
    window_->State().cleaningState = 1;
    window_->OnToolbarClick("Toolbar_StartPrint", 0, 0);
    window_->State().cleaningState = 0;
    EXPECT_FALSE(window_->OnMenuItem("Print_operation", false));
    EXPECT_TRUE(window_->OnMenuItem("print_operation", false));
    EXPECT_EQ(window_->PrintThreadStartCount(), 0);

    std::remove(Exe("prn_files.txt").c_str());
    window_->StartPrint(false);
    ASSERT_TRUE(Eventually([&] {
        return window_->PrintThreadStartCount() == 1 && window_->State().printJobRunning.load() == 0;
    }));
    EXPECT_TRUE(platform::IsFile(Exe("prn_files.txt")));  // the job list is saved at the end
    EXPECT_EQ(window_->State().cancelRequest.load(), 0);
    EXPECT_EQ(window_->State().hotFolderJobRunning.load(), 0);

    // A second start runs a second thread once the first has ended.
    window_->StartPrint(false);
    ASSERT_TRUE(Eventually([&] {
        return window_->PrintThreadStartCount() == 2 && window_->State().printJobRunning.load() == 0;
    }));
}

}  // namespace
}  // namespace quenlotest
