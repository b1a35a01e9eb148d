// A main window is built and torn down again and again in one process: every thread it started
// has ended when it is gone, whatever it was doing (the configuration read included).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"

namespace quenlotest {
namespace {

using QuenloLife = QuenloTest;

TEST_F(QuenloLife, TwentyWindowsLeaveNoThreadBehind)
{
    WriteExeFile("board.txt", "3");
    StartBoards(3);
    const int before = CountThreads();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        EXPECT_GT(CountThreads(), before + 3);  // three receive threads at least
        if (round % 10 == 0) {
            // Torn down while the read from the boards is under way.
            window_->StartReadConfigThread(nullptr);
            ASSERT_TRUE(Eventually([&] { return window_->Config().IsConfigurationReading(); }));
        }
        window_.reset();
        EXPECT_EQ(CountThreads(), before);
    }
}

}  // namespace
}  // namespace quenlotest
