// The hot-folder worker belongs to the window: closing the window waits for it, and whoever
// withdraws the pattern starts it may be running waits for them too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "QuenloFixture.h"

namespace quenlotest {
namespace {

TEST_F(QuenloTest, ClosingTheWindowJoinsTheHotFolderWorker)
{
    window_ = MakeWindow();
    std::atomic<bool> entered{false}, release{false}, ended{false};
    CQuenlo::WindowSeams seams;
    seams.findHotFolderJob = [] { return std::string("/hot/job.prn"); };
    seams.hotFolderPrint = [&](const std::string&) {
        entered = true;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ended = true;
    };
    window_->SetWindowSeams(seams);
    window_->Config().SetRipCacheJob(false);
    ASSERT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
    ASSERT_TRUE(Eventually([&] { return entered.load(); }));

    auto closing = std::async(std::launch::async, [&] { window_.reset(); });
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the window went while its hot-folder worker still ran";
    release = true;
    closing.wait();
    EXPECT_TRUE(ended.load());
}

// The hot folder's nozzle check runs the start the pattern printing registered. The pattern
// printing withdraws its starts as it goes (the close): that must wait for a start under way on
// the worker, which would otherwise run on a pattern printing already gone, and no start may
// begin after it.
TEST_F(QuenloTest, WithdrawingThePatternStartsWaitsForAStartUnderWay)
{
    window_ = MakeWindow();
    std::atomic<bool> entered{false}, release{false};
    std::atomic<int> runs{0};
    CQuenlo::PatternStarts starts;
    starts.nozzleCheck = [&] {
        ++runs;
        entered = true;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    window_->SetPatternStarts(starts);
    std::thread worker([&] { window_->StartNozzleCheckPrint(); });
    ASSERT_TRUE(Eventually([&] { return entered.load(); }));

    auto withdrawing = std::async(std::launch::async, [&] { window_->SetPatternStarts({}); });
    EXPECT_EQ(withdrawing.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the starts were withdrawn while one still ran";
    // A start asked meanwhile already finds none.
    window_->StartNozzleCheckPrint();
    EXPECT_EQ(runs.load(), 1);
    release = true;
    worker.join();
    withdrawing.wait();
    window_->StartNozzleCheckPrint();
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace quenlotest
