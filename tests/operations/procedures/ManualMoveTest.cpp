// The manual motor move of the motor test page against a simulated board: the question for
// carriage moves and its answers, the gear-ratio calibration's moves, other motors, the speeds
// sent as asked, and an ink stack that does not come down.
#include <gtest/gtest.h>

#include "ProcedureRig.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using proctest::ProcedureRig;

// The carriage starts at 0 and the ink stack at 1000, so a test can read from the two positions
// alone whether the stack was homed and whether the carriage moved.
class ManualMoveTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        rig_ = std::make_unique<ProcedureRig>(1);
        ASSERT_TRUE(rig_->Connect());
        rig_->Set("terminal_position", 30000);
        rig_->sims[0]->SetMotorPosition(MotionModel::kZ, 1000);
        rig_->Settle();
        // Takes out what was sent during set-up. A test that expects nothing to be sent would
        // otherwise find those messages.
        rig_->TakeSent("参数设置", {});
    }
    void TearDown() override
    {
        rig_.reset();
        ProgramFolderTest::TearDown();
    }
    double Position(int motor) { return rig_->sims[0]->MotorPosition(motor); }
    static MotorMoveRequest Request(int motor, int pulses)
    {
        MotorMoveRequest r;
        r.maxspeed = 8000;
        r.minspeed = 50;
        r.acctime = 0.25;
        r.moven = pulses;
        r.motorid = motor;
        r.direction = 1;
        return r;
    }

    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(ManualMoveTest, ACarriageMoveAnsweredNoMovesAndHomesNothing)
{
    rig_->host->answerYes = false;
    rig_->procedures->ManualMotorMove(Request(1, 2000), false);
    ASSERT_EQ(rig_->host->Questions().size(), 1u);
    EXPECT_EQ(rig_->host->Questions()[0], "小车移动提示|请确认墨栈不会刮到喷头! 是否继续移动？");
    EXPECT_EQ(Position(MotionModel::kX), 0.0);
    EXPECT_EQ(Position(MotionModel::kZ), 1000.0);
    // The positions alone could hide a move that was sent but not carried out, so the message list
    // is checked as well.
    EXPECT_TRUE(rig_->TakeSent("参数设置", {}).empty());
    // The busy flag has to come down on the refusal path too.
    EXPECT_EQ(rig_->state.manualMoveBusy.load(), 0);
}

TEST_F(ManualMoveTest, TheGearRatioCalibrationMovesWithoutQuestionOrHoming)
{
    // The second argument marks the calibration; the same request with false asks first and homes
    // the stack.
    rig_->procedures->ManualMotorMove(Request(1, 2000), true);
    EXPECT_TRUE(rig_->host->Questions().empty());
    EXPECT_EQ(Position(MotionModel::kX), 2000.0);
    EXPECT_EQ(Position(MotionModel::kZ), 1000.0);
}

TEST_F(ManualMoveTest, AnInkStackMoveAsksNothingAndIsSentAsRequested)
{
    rig_->procedures->ManualMotorMove(Request(3, 300), false);
    EXPECT_TRUE(rig_->host->Questions().empty());
    // The pulses are added to where the motor stands: 1000 + 300.
    EXPECT_EQ(Position(MotionModel::kZ), 1300.0);
    const auto sent = rig_->TakeSent("参数设置", {"maxspeed", "minspeed", "acctime", "moven", "motorid"});
    ASSERT_FALSE(sent.empty());
    // The move is the last message sent, so its values are the ones to compare with the request.
    EXPECT_EQ(sent.back().at("maxspeed"), 8000.0);
    EXPECT_EQ(sent.back().at("minspeed"), 50.0);
    EXPECT_DOUBLE_EQ(sent.back().at("acctime"), 0.25);
    EXPECT_EQ(sent.back().at("moven"), 300.0);
    EXPECT_EQ(sent.back().at("motorid"), 3.0);
}

TEST_F(ManualMoveTest, YesHomesTheInkStackFirst)
{
    // No answer is set here; the test relies on the host saying yes unless told otherwise.
    rig_->procedures->ManualMotorMove(Request(1, 2000), false);
    EXPECT_EQ(rig_->host->Questions().size(), 1u);
    EXPECT_LT(Position(MotionModel::kZ), 1.0);
    EXPECT_EQ(Position(MotionModel::kX), 2000.0);
}

TEST_F(ManualMoveTest, YesWithAnInkStackThatStaysUpMovesNothingAndSaysWhy)
{
    FaultPlan faults;
    // Set after the stack has been placed at 1000, so it is up and cannot be homed.
    faults.ignoreMotion = -1;
    rig_->sims[0]->SetFaults(faults);
    rig_->procedures->ManualMotorMove(Request(1, 2000), false);
    EXPECT_EQ(Position(MotionModel::kX), 0.0);
    EXPECT_EQ(Position(MotionModel::kZ), 1000.0);
    bool said = false;
    // The message is what tells a failed homing from a move that was turned down.
    for (const auto& m : rig_->host->ShownMessages()) said |= m.chinese == "墨栈回原点失败,请检查墨栈传感器和墨栈电机!";
    EXPECT_TRUE(said);
}

}  // namespace
