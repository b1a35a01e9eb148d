#include <gtest/gtest.h>

#include "tests/operations/supervision/SupervisionFakes.h"

namespace {

struct MonitorsTest : ::testing::Test {
    FakeSupervisionWindow w;
    MachineMonitors m{w, &w.clock};
    WorkerThread::SleepFn sleep = FakeSleep(w.clock);
};

TEST_F(MonitorsTest, PrintDryWaitsTheSprayTimeBeforeTheDriveWord)
{
    // m_auto_spay_time 5 waits nothing, 30 waits 22 s.
    for (auto [spray, wait] : {std::pair{5.0, 0.0}, {30.0, 22.0}}) {
        FakeSupervisionWindow fw;
        MachineMonitors mm(fw, &fw.clock);
        fw.autoSprayTime = spray;
        fw.state.dryer = 1;  // already heating: the cycle's own switch does not send
        mm.RequestPrintDry();
        const double start = fw.clock.Seconds();
        mm.DryerFanCycle(FakeSleep(fw.clock));
        ASSERT_FALSE(fw.driveWordTimes.empty());
        EXPECT_NEAR(fw.driveWordTimes.front() - start, 0.001 + wait, 1e-6) << spray;
        EXPECT_FALSE(mm.IsPrintDryRequested());
    }
}

TEST_F(MonitorsTest, HeatingFollowsTheMedia)
{
    m.DryerFanStart(sleep);  // 5 s without media movement
    m.YMovementWatch().Restart();
    m.DryerFanCycle(sleep);
    EXPECT_EQ(w.state.dryer.load(), 1);
    w.clock.Advance(6);
    m.DryerFanCycle(sleep);
    EXPECT_EQ(w.state.dryer.load(), 0);
    EXPECT_EQ(w.state.suctionFan.load(), 1);  // the fan runs on
    w.clock.Advance(120);
    m.DryerFanCycle(sleep);
    EXPECT_EQ(w.state.suctionFan.load(), 0);
}

TEST_F(MonitorsTest, InkLowClicksPauseOncePerJob)
{
    w.inkSensorType = 2;
    w.status["Sensor9"] = 0;  // type 2: low at 0
    m.InkLowCycle();
    w.clock.Advance(180);
    m.InkLowCycle();
    EXPECT_EQ(w.clickCount.load(), 0);
    w.clock.Advance(1);
    m.InkLowCycle();
    m.InkLowCycle();
    EXPECT_EQ(w.clickCount.load(), 1);
    w.inkLowIssued = false;  // the next job
    m.InkLowCycle();
    EXPECT_EQ(w.clickCount.load(), 2);
}

// A monitor cycle that comes late (its thread held on a busy machine) tells no ink-low time for a
// sensor that read fine: the job-start checks would refuse with "缺墨" though the ink never ran low.
TEST_F(MonitorsTest, InkLowTimeCountsOnlyWhileTheSensorReadsLow)
{
    w.inkSensorType = 2;
    w.status["Sensor9"] = 1;  // type 2: fine at 1
    m.InkLowCycle();
    w.clock.Advance(500);
    EXPECT_NEAR(m.InkLowSeconds(), 0, 1e-9);
    w.status["Sensor9"] = 0;  // low from here
    m.InkLowCycle();
    EXPECT_NEAR(m.InkLowSeconds(), 0, 1e-9);
    EXPECT_EQ(w.clickCount.load(), 0);
    w.clock.Advance(181);
    m.InkLowCycle();
    EXPECT_NEAR(m.InkLowSeconds(), 181, 1e-6);
    EXPECT_EQ(w.clickCount.load(), 1);
    w.status["Sensor9"] = 1;
    m.InkLowCycle();
    w.clock.Advance(30);
    EXPECT_NEAR(m.InkLowSeconds(), 0, 1e-9);
}

TEST_F(MonitorsTest, InkSensorTypeZeroNeverLow)
{
    w.status["Sensor9"] = 2;
    w.clock.Advance(500);
    m.InkLowCycle();
    EXPECT_NEAR(m.InkLowSeconds(), 0, 1e-9);
}

TEST_F(MonitorsTest, DryerLevelsByMode)
{
    w.dryMode = 1;
    m.DryerLevelCycle(sleep);
    EXPECT_EQ(m.DryerRegisters(), (std::map<std::string, int>{{"烘干等级", 2}, {"烘干风扇等级", 4}}));
    m.DryerLevelCycle(sleep);
    EXPECT_EQ(w.vrWrites.size(), 2u);  // unchanged values are not written again
    w.dryMode = 0;
    m.DryerLevelCycle(sleep);
    EXPECT_TRUE(m.DryerRegisters().empty());
    EXPECT_EQ(w.vrWrites.back().second, 1);
}

TEST_F(MonitorsTest, ManualFeedMovesWhileHeldAndStopsOnRelease)
{
    w.sensors[{0, 4}] = 1;
    m.ManualFeedCycle();
    m.ManualFeedCycle();
    EXPECT_EQ(w.feedMoves.load(), 2);
    w.sensors[{0, 4}] = 0;
    m.ManualFeedCycle();
    m.ManualFeedCycle();
    EXPECT_EQ(w.stopMotorCount.load(), 1);
    // Without paper: a message, no move.
    w.paperPresent = false;
    w.sensors[{0, 5}] = 1;
    m.ManualFeedCycle();
    EXPECT_EQ(w.feedMoves.load(), 2);
    EXPECT_EQ(w.shown.size(), 1u);
}

TEST_F(MonitorsTest, YMoveHeldLongerThanFiveSecondsRestsFiveSeconds)
{
    std::atomic<int> polls{0};
    // Released after 12 s of fake time.
    auto releasing = [&](int ms) {
        w.clock.SleepMs(ms);
        if (w.clock.Seconds() - 1000.0 >= 12) m.SetYMoveRequest(0);
        ++polls;
        return true;
    };
    m.SetYMoveRequest(7);
    m.YMoveCycle(releasing);  // moves 5 s, stops 5 s
    m.YMoveCycle(releasing);  // starts again, released at 12 s
    EXPECT_EQ(w.yMoveWords, (std::vector<int>{7, 0, 7, 0}));
}

TEST_F(MonitorsTest, InkTimeoutFromItsFile)
{
    EXPECT_EQ(MachineMonitors::ReadInkTimeout("/nonexistent/"), 180);
}

TEST_F(MonitorsTest, StopEndsEveryThread)
{
    m.Start();
    m.Stop();
    SUCCEED();
}

}  // namespace
