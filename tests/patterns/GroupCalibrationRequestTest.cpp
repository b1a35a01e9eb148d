// The group calibration requests on a window over a simulated board: the pass table from the band
// positions, the copies, the gate while the band worker draws, and the worker's end when the
// board goes silent.
#include <gtest/gtest.h>

#include <thread>

#include "patterns/GroupCalibrationStart.h"
#include "patterns/GroupCalibrationWorker.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternTextRecorder.h"
#include "tests/patterns/PatternWindowFixture.h"

namespace quenlotest {
namespace {

// wParam 2: the one form of these requests that prints.
class GroupCalibrationRequest : public PatternWindowTest {
protected:
    // Plays the print job: takes the queued rows until the pattern thread has ended.
    int DrainUntilFed()
    {
        std::vector<uint8_t> line(8192);
        int rows = 0;
        for (int k = 0; k < 60000; ++k) {
            while (window_->RipQueue().GetPendingCount() > 0) {
                window_->RipQueue().PopInto(line.data(), line.size());
                ++rows;
            }
            if (!patterns_->Printer().IsRunning()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return rows;
    }
    PatternTextRecorder texts_;
};

// The type's fourth field is the heads per group: "2G" gives one group of two heads.
TEST_F(GroupCalibrationRequest, PassTableAndCopies)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    ASSERT_NO_FATAL_FAILURE(StartWindow("A_B_2H_2G"));
    ASSERT_EQ(window_->GetPatternHeadCount(), 2);
    ASSERT_EQ(window_->Store().GetGroupCount(), 1);
    struct Case {
        uint32_t message;
        uint32_t direction;
        uint8_t bandFlags;
    };
    for (const Case& c : {Case{request::U(157), 1u, 0}, Case{request::U(158), 0u, 1}}) {
        SCOPED_TRACE(c.message);
        window_->SetPatternPending(false);
        ASSERT_EQ(Request(c.message, 2), 0);
        EXPECT_TRUE(window_->IsPatternPending());
        const std::vector<uint16_t> feeds{0, 800, 800, 800};
        for (size_t k = 0; k < feeds.size(); ++k) EXPECT_EQ(window_->GetPatternPassStep(int(k)).feed, feeds[k]) << k;
        EXPECT_EQ(window_->GetPatternPassStep(4).Pack(), 0u);
        EXPECT_EQ(window_->GetPatternPassStep(0).direction, c.direction);
        EXPECT_EQ(window_->GetPatternPassStep(0).bandFlags, c.bandFlags);
        EXPECT_EQ(window_->GetCalibrationCopies(), 3);
        // Four bands of two heads each, fed one after the other.
        EXPECT_EQ(DrainUntilFed(), 4 * 1600 * 4);
        window_->SetCalibrationCopies(1);
    }
    // Only wParam 2 has a sender.
    window_->SetPatternPending(false);
    for (uintptr_t wParam : {0u, 1u}) {
        EXPECT_EQ(Request(request::U(157), wParam), 0);
        EXPECT_FALSE(window_->IsPatternPending());
        EXPECT_FALSE(patterns_->Printer().IsRunning());
    }
}

TEST_F(GroupCalibrationRequest, PrintedOnceOnLmmPrinters)
{
    // Two groups of one head: head 1 lies beside head 0, so its band shares the position 800.
    ASSERT_NO_FATAL_FAILURE(StartWindow("A_LMM_2H_1G"));
    ASSERT_EQ(window_->Store().GetGroupCount(), 2);
    ASSERT_EQ(Request(request::U(157), 2), 0);
    EXPECT_EQ(window_->GetCalibrationCopies(), 1);
    const std::vector<uint16_t> feeds{0, 800, 0, 800};
    for (size_t k = 0; k < feeds.size(); ++k) EXPECT_EQ(window_->GetPatternPassStep(int(k)).feed, feeds[k]) << k;
    DrainUntilFed();
}

TEST_F(GroupCalibrationRequest, RefusedWhileTheWorkerDraws)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow("A_B_2H_1G"));
    ASSERT_EQ(Request(request::U(157), 2), 0);
    // Nothing prints: the first band fills the queue past two heads of rows, so the worker waits.
    ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, kHeavyWorkSeconds));
    window_->SetPatternPending(false);  // as if the job had ended while the worker still waits
    const size_t shown = script_.Shown().size();
    EXPECT_EQ(Request(request::U(158), 2), 1);
    EXPECT_EQ(window_->GetPatternPassStep(0).direction, 1u) << "the running pattern's table stays";
    EXPECT_TRUE(Eventually([&] { return script_.Shown().size() > shown; }, 10));
    DrainUntilFed();
}

TEST_F(GroupCalibrationRequest, SilentBoardEndsTheWorker)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow("A_B_2H_1G"));
    GroupCalibrationWorker worker;
    requests_->RegisterPattern(request::U(157), [&](uintptr_t wParam, intptr_t) {
        StartHorizontalGroupPrint(*window_, patterns_->Printer(), worker, true, wParam);
    });
    ASSERT_EQ(Request(request::U(157), 2), 0);
    // Settled: every band drawn so far is queued (1600 rows of four planes each) and the worker
    // waits for the queue to drain.
    const auto settled = [&] {
        const size_t bands = worker.BandKinds().size();
        return bands > 0 && window_->RipQueue().GetPendingCount() == int(bands) * 1600 * 4;
    };
    ASSERT_TRUE(Eventually([&] {
        if (!settled()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return settled();
    }, kHeavyWorkSeconds));
    ASSERT_TRUE(worker.IsRunning()) << "waiting for the queue to drain";
    const size_t drawn = worker.BandKinds().size();
    ASSERT_GE(drawn, 1u);
    sims_[0]->Stop();
    ASSERT_TRUE(Eventually([&] { return window_->IsLinkLost(); }, 60));
    ASSERT_TRUE(Eventually([&] { return !patterns_->Printer().IsRunning(); }, 30));
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
    // A band under way when the link went may still have been finished; none after the join.
    const size_t ended = worker.BandKinds().size();
    EXPECT_GE(ended, drawn);
    // The queue drains now (as a job would); the worker stays ended and draws nothing more.
    std::vector<uint8_t> line(8192);
    while (window_->RipQueue().GetPendingCount() > 0) window_->RipQueue().PopInto(line.data(), line.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(worker.BandKinds().size(), ended);
    EXPECT_LT(ended, 4u);
}

}  // namespace
}  // namespace quenlotest
