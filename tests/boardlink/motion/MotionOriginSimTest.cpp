// Ink stack, scraper and carriage origin procedures against the simulated main board.
#include <chrono>
#include <future>
#include <thread>

#include "tests/boardlink/support/MotionRig.h"

namespace motiontest {
namespace {

// Drives the homing procedures of the ink stack, the scraper and the carriage, and checks the
// commands sent, the motor positions and the messages shown. A typical test raises a part off its
// origin, clears the sent frames, and then homes it. Time on the motion clock is scaled, so
// 60-second limits run out in a fraction of a real second. Failures differ by part: the ink stack
// just returns false, while the scraper is stopped, raises the board error and shows a message.
constexpr uint32_t kStop = 5;
constexpr uint32_t kCarriageHome = 257;
constexpr uint32_t kInkStackHome = 260;
constexpr uint32_t kScraperHome = 261;

// Real time from a steady clock, to be held against the scaled motion clock.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class OriginSim : public MotionRig {
protected:
    // The scale sets how much faster than real time the test runs; at 400, a 60-second limit takes
    // about 0.15 seconds. The pallet height set here is also the highest position of the ink
    // stack.
    void Start(double scale = 50.0)
    {
        StartBoard(scale);
        SetSetting("pallet_height", 300);
        SetSetting("m_speed_z", 3000);
        SetSetting("scrape_speed", 50000);
    }
    // Raises the ink stack to the pallet height and waits until the sensor says so.
    void RaiseStack()
    {
        // The target equals the pallet height from Start, so the move is not cut short.
        ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorZ, 300, 1, 8000));
        SettleSensors();
        ASSERT_TRUE(motion_->IsInkStackOffOrigin());
    }
    void RaiseScraper()
    {
        ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorScraper, 5000, 1, 8000));
        SettleSensors();
        ASSERT_FALSE(motion_->IsScraperAtOrigin());
    }
};

TEST_F(OriginSim, InkStackHomingBringsTheStackDown)
{
    Start();
    RaiseStack();
    // Forgets the frames of the raise, leaving those of the homing to be counted.
    TakeSent();
    EXPECT_TRUE(motion_->MoveInkStackToOrigin(false, true, 0));
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorZ), 0.0);
    const std::vector<Sent> homes = WithCommand(TakeSent(), kInkStackHome);
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(homes[0].Word(36), 3u);  // motorid
    EXPECT_EQ(homes[0].Word(28), 0u);  // movedirection
    EXPECT_FALSE(motion_->IsInkStackHoming());
}

TEST_F(OriginSim, AStackAtItsOriginIsNotMoved)
{
    Start();
    // The sensors must have reported before the origin is tested. The homing then counts as done
    // without a command.
    SettleSensors();
    EXPECT_TRUE(motion_->MoveInkStackToOrigin(false, true, 0));
    EXPECT_TRUE(WithCommand(TakeSent(), kInkStackHome).empty());
}

TEST_F(OriginSim, ABoardFaultMakesInkStackHomingFail)
{
    Start();
    RaiseStack();
    // Set after the raise, because a board error also refuses ordinary moves.
    motion_->SetBoardError(1);
    TakeSent();
    EXPECT_FALSE(motion_->MoveInkStackToOrigin(false, true, 0));
    EXPECT_TRUE(WithCommand(TakeSent(), kInkStackHome).empty());
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorZ), 300.0);
}

TEST_F(OriginSim, InkStackHomingGivesUpAfterSixtySeconds)
{
    Start(400.0);
    RaiseStack();
    // The speed is lowered after the raise, which would otherwise crawl too: 300 pulses at 1 a
    // second take 300 seconds, well beyond the limit.
    SetBoardMotorSpeed(MotionControl::kMotorZ, 1);  // the way down takes five minutes
    const double start = WallSeconds();
    const double scaledStart = motion_->Clock().Seconds();
    EXPECT_FALSE(motion_->MoveInkStackToOrigin(false, true, 0));
    EXPECT_LT(WallSeconds() - start, 5.0);
    // At least 60 seconds must pass on the scaled clock, while the real time above stays below 5.
    EXPECT_GE(motion_->Clock().Seconds() - scaledStart, 60.0);
    EXPECT_TRUE(ShownMessages().empty());  // the callers report it
    // The homing mark has to drop after a failure as well, since a later homing waits for a
    // running one.
    EXPECT_FALSE(motion_->IsInkStackHoming());
}

TEST_F(OriginSim, ASecondHomingWaitsForTheRunningOneAndSharesItsOutcome)
{
    Start(20.0);
    RaiseStack();
    // 300 pulses at 300 a second take one second, or about 50 ms of real time at scale 20, which
    // leaves room for the second call to overlap.
    SetBoardMotorSpeed(MotionControl::kMotorZ, 300);  // one second down
    TakeSent();
    auto first = std::async(std::launch::async, [this] { return motion_->MoveInkStackToOrigin(false, true, 0); });
    // The second call is made once the first is marked as running; otherwise it could start a
    // homing itself.
    ASSERT_TRUE(Eventually([this] { return motion_->IsInkStackHoming(); }));
    const bool second = motion_->MoveInkStackToOrigin(false, true, 0);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second);
    // One command for two successful calls shows that the second joined the first.
    EXPECT_EQ(WithCommand(TakeSent(), kInkStackHome).size(), 1u);
}

TEST_F(OriginSim, ScraperHomingParksTheScraper)
{
    Start();
    RaiseScraper();
    TakeSent();
    EXPECT_TRUE(motion_->MoveScraperToOrigin());
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorScraper), 0.0);
    const std::vector<Sent> homes = WithCommand(TakeSent(), kScraperHome);
    ASSERT_EQ(homes.size(), 1u);
    // The scraper's home command carries 3 here, like that of the ink stack, whereas its stop
    // command carries 5.
    EXPECT_EQ(homes[0].Word(36), 3u);
}

TEST_F(OriginSim, AScraperStillMovingAfterSixtySecondsIsStoppedAndBlocksMotion)
{
    Start(400.0);
    RaiseScraper();
    // The way back is 5000 pulses at 1 a second, far more than 60 seconds.
    SetBoardMotorSpeed(MotionControl::kMotorScraper, 1);
    TakeSent();
    const double start = WallSeconds();
    EXPECT_FALSE(motion_->MoveScraperToOrigin());
    EXPECT_LT(WallSeconds() - start, 5.0);
    const std::vector<Sent> sent = TakeSent();
    const std::vector<Sent> stops = WithCommand(sent, kStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].Word(36), 5u);
    EXPECT_FALSE(board_->MotorMoving(MotionControl::kMotorScraper));
    // The timeout is kept as a board error in the store, and that is what refuses later motion.
    EXPECT_TRUE(store_->HasBoardError());
    EXPECT_TRUE(motion_->HasBoardFault());
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].english, "Hanging motion exceeds 60S, please check!");
    EXPECT_EQ(ShownMessages()[0].chinese, "刮片运动超过60S,请检查!");
    EXPECT_FALSE(motion_->IsScraperHoming());
}

TEST_F(OriginSim, RaisingTheStackChecksThatItLeftItsOrigin)
{
    Start();
    SettleSensors();
    EXPECT_TRUE(motion_->RaiseInkStack(5000));  // at or above the pallet height: exactly the pallet height
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorZ), 300.0);
    EXPECT_FALSE(store_->HasBoardError());
}

TEST_F(OriginSim, ARiseBeyondThePalletHeightIsRefused)
{
    Start();
    RaiseStack();
    TakeSent();
    // The stack already stands at 300, the pallet height, so 100 more is refused before a frame is
    // sent. A rise of 0 is accepted.
    EXPECT_FALSE(motion_->MoMove(100));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(motion_->MoMove(0));
}

TEST_F(OriginSim, TheCarriageIsSentHome)
{
    Start(1.0);  // its start check polls 50 times 1 ms: real time, so the status frames can follow
    SetSetting("terminal_position", 150000);
    ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorX, 10000, 1, 100000));
    // The carriage position is judged from status reports, so the test waits until 10000 has
    // arrived.
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "Pose") == 10000.0; }));
    EXPECT_FALSE(motion_->IsCarriageAtOrigin());
    TakeSent();
    motion_->MoveCarriageToOrigin(0);
    const std::vector<Sent> homes = WithCommand(TakeSent(), kCarriageHome);
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(homes[0].Word(36), 1u);
    ASSERT_TRUE(motion_->WaitMotionComplete(0));
    // The end of the motion and the report of the origin need not arrive together, hence the
    // second wait.
    ASSERT_TRUE(Eventually([this] { return motion_->IsCarriageAtOrigin(); }));
}

TEST_F(OriginSim, ACarriageAtItsOriginIsNotMoved)
{
    Start();
    EXPECT_TRUE(motion_->IsCarriageAtOrigin());
    motion_->MoveCarriageToOrigin(0);
    // With the carriage at its origin this check neither sends a home command nor shows a message.
    motion_->CheckCarriageAtOrigin();
    EXPECT_TRUE(WithCommand(TakeSent(), kCarriageHome).empty());
    EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(OriginSim, ReleasingTheOriginLockRunsTheDeviceStep)
{
    Start();
    std::vector<uint32_t> masks;
    motion_->SetDeviceDriverStepRunner([&](uint32_t mask) { masks.push_back(mask); });
    SetSetting("m_is_use_m_motor", 1);
    SetSetting("X_origin_locking_electromagnet", 1);
    SetSetting("terminal_position", 150000);
    ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorX, 1000, 1, 100000));
    // With both settings on, a single carriage move runs the device step once, with mask 256.
    EXPECT_EQ(masks, std::vector<uint32_t>{1u << 8});
    EXPECT_TRUE(motion_->IsXOriginLockReleased());
}

}  // namespace
}  // namespace motiontest
