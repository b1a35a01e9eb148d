// The hot-folder worker belongs to the window: closing the window waits for it.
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

}  // namespace
}  // namespace quenlotest
