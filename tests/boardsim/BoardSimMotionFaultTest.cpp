// Motion faults of the simulated board: commands acknowledged but not carried out, stalled motors.
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "boardlink/link/NetPacketHeader.h"

namespace {

// Moves motors on simulated time and reads the outcome from status frames. StatusField asks for a
// new frame and takes one field from the latest, so a test sets h.now first and then reads the
// state at that time. Without a frame it records a failure and returns -1.
double StatusField(SimHarness& h, const std::string& key)
{
    h.board->SendStatusNow();
    const auto frames = SimHarness::OfType(h.Take(), NetPacketHeader::kTypeStatus);
    if (frames.empty()) {
        ADD_FAILURE() << "no status frame";
        return -1;
    }
    return h.Field("板卡状态", frames.back(), key);
}

TEST(BoardSimMotionFaults, IgnoredMotionIsAcknowledgedButNotCarriedOut)
{
    SimHarness h;
    FaultPlan faults;
    faults.ignoreMotion = 1;
    h.board->SetFaults(faults);
    // Baseline, so the test does not depend on the starting value of the stop count.
    const double stops = StatusField(h, "mstop");
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 3}, {"moven", 300}}, 1);
    h.now = 10;
    EXPECT_EQ(StatusField(h, "Z_QEP1_Position"), 0.0);
    EXPECT_EQ(StatusField(h, "mstop"), stops);
    EXPECT_EQ(h.board->Counters().acknowledgements, 1u);
    // Only the next one was ignored.
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 3}, {"moven", 300}}, 2);
    h.now = 20;
    EXPECT_EQ(StatusField(h, "Z_QEP1_Position"), 300.0);
    // The stop is told once the stack's origin sensor has settled.
    for (int frame = 0; frame < MotionModel::kOriginSettleFrames; ++frame) StatusField(h, "mstop");
    // Settling is counted in status frames, not seconds, hence the repeated requests at an
    // unchanged time. The ignored move adds no stop, so the total rises by one.
    EXPECT_EQ(StatusField(h, "mstop"), stops + 1);
}

TEST(BoardSimMotionFaults, StalledMotorsKeepMovingWithoutArriving)
{
    SimHarness h;
    h.SendMessage("参数设置", {{"maxspeed", 1000}, {"motorid", 1}}, 1);
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 1}, {"moven", 500}}, 2);
    // Set before the stall, giving the motor 0.1 s of travel: 1000 per second makes 100 of the
    // 500. It stays there although the clock then runs to 100.
    h.now = 0.1;
    FaultPlan faults;
    faults.stallMotors = true;
    h.board->SetFaults(faults);
    h.now = 100;
    EXPECT_EQ(StatusField(h, "Pose"), 100.0);
    EXPECT_EQ(StatusField(h, "PWMxx_Complete"), 1.0);
    EXPECT_TRUE(h.board->MotorMoving(1));
    h.board->SetFaults(FaultPlan{});
    // The remaining 400 need 0.4 s at that speed, so one second is enough.
    h.now = 101;
    EXPECT_EQ(StatusField(h, "Pose"), 500.0);
    EXPECT_EQ(StatusField(h, "PWMxx_Complete"), 0.0);
}

}  // namespace
