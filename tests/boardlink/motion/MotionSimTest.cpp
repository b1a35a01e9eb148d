// Moves, stops, waits and board faults of the motion control against the simulated main board.
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "tests/boardlink/support/MotionRig.h"

namespace motiontest {
namespace {

// Runs moves through the motion control against a simulated board and checks the frames sent, the
// resulting motor state and the messages. A successful move sends its parameters, then the move
// command, and returns when the motor has stopped. The failure tests break one link of that chain
// each: an illegal target, a missing acknowledgement, a motor that does not finish, a lost link or
// a board fault. Most waits run on a scaled clock, so long limits pass quickly, and real time is
// measured to prove that a wait did end.
constexpr uint32_t kParams = 6;  // "参数设置".command
constexpr uint32_t kMove = 3;
constexpr uint32_t kStop = 5;

// Real time, independent of the scale given to StartBoard.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class MotionSim : public MotionRig {};

TEST_F(MotionSim, RelativeMoveSendsParametersThenTheMoveAndWaitsForIt)
{
    StartBoard();
    // The call returns after the motor has stopped, so the position can be read straight away
    // without polling.
    EXPECT_TRUE(motion_->MoveMotor(MotionControl::kMotorM4, 1200, 1, 30000, 50, 0.4));
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorM4), 1200.0);
    EXPECT_FALSE(board_->MotorMoving(MotionControl::kMotorM4));

    const std::vector<Sent> sent = TakeSent();
    ASSERT_GE(sent.size(), 2u);
    const std::vector<Sent> params = WithCommand(sent, kParams);
    const std::vector<Sent> moves = WithCommand(sent, kMove);
    // Both counts are asserted because the elements are indexed below; a failure must end the test
    // first.
    ASSERT_EQ(params.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(params[0].Word(28), 30000u);  // maxspeed
    EXPECT_EQ(params[0].Word(32), 1200u);   // moven
    EXPECT_EQ(params[0].Word(36), 50u);     // minspeed
    EXPECT_EQ(params[0].Word(44), 4u);      // motorid
    EXPECT_EQ(moves[0].Word(28), 1u);       // movedirection
    EXPECT_EQ(moves[0].Word(32), 1200u);    // bytes 32-35 copied from the parameters
    EXPECT_EQ(moves[0].Word(36), 4u);       // motorid
    // The parameters go first.
    size_t paramsAt = 0, moveAt = 0;
    // Each command occurs once, as asserted above, so the last match found is the position in the
    // sequence.
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].command == kParams) paramsAt = i;
        if (sent[i].command == kMove) moveAt = i;
    }
    EXPECT_LT(paramsAt, moveAt);
    EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(MotionSim, NothingIsSentForAnEmptyMove)
{
    StartBoard();
    // Zero and negative pulse counts are treated as done: the call succeeds and not even the
    // parameters go out.
    for (int pulses : {0, -5}) EXPECT_TRUE(motion_->MoveMotor(MotionControl::kMotorM4, pulses, 1, 30000));
    EXPECT_TRUE(TakeSent().empty());
}

struct IllegalCase {
    const char* name;
    int pulses;
    int direction;
    // The far end of the travel for this row, stored as terminal_position.
    double terminal;
    bool illegal;
};

TEST_F(MotionSim, CarriageMovesOutsideTheTravelAreRefused)
{
    StartBoard();
    // The carriage stands at 0. Moving 250 in direction 1 passes an end at 200, and moving 150 in
    // direction 0 would go below the origin. Direction 7 is neither of the two and is not refused.
    const IllegalCase cases[] = {
        {"left within the travel", 150, 1, 200000, false},
        {"left past the end", 250, 1, 200, true},
        {"right past the origin", 150, 0, 200000, true},
        {"other direction", 150, 7, 200, false},
    };
    for (const IllegalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSetting("terminal_position", c.terminal);
        const size_t before = ShownMessages().size();
        EXPECT_EQ(motion_->IsIllegalMotorMove(MotionControl::kMotorX, c.pulses, c.direction), c.illegal);
        // A refusal shows one message and a permitted move none, so the count is compared with the
        // one taken before the call.
        EXPECT_EQ(ShownMessages().size(), before + (c.illegal ? 1 : 0));
    }
    // Other motors are never tested.
    EXPECT_FALSE(motion_->IsIllegalMotorMove(MotionControl::kMotorM4, 1000000, 0));

    // Now through the whole move: 250 pulses with the end at 200 must be stopped by the same test
    // before the parameters are sent.
    SetSetting("terminal_position", 200);
    TakeSent();
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorX, 250, 1, 8000));
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_FALSE(ShownMessages().empty());
    EXPECT_EQ(ShownMessages().back().english, "Illegal motor movement command, please check the parameters!");
    EXPECT_EQ(ShownMessages().back().chinese, "非法电机移动命令,请检查参数!");
}

TEST_F(MotionSim, InkStackMovesAreCutAtThePalletHeight)
{
    StartBoard();
    SetSetting("pallet_height", 300);
    SetSetting("m_speed_z", 6000);
    // 5000 pulses are cut to the pallet height of 300, and the speed of 8000 passed in gives way
    // to the 6000 of m_speed_z.
    EXPECT_TRUE(motion_->MoveMotor(MotionControl::kMotorZ, 5000, 1, 8000));
    const std::vector<Sent> params = WithCommand(TakeSent(), kParams);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].Word(32), 300u);   // moven
    EXPECT_EQ(params[0].Word(28), 6000u);  // the ink stack's own speed
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorZ), 300.0);
    // The board already stands at 300, but the link knows it after a later status report, so the
    // offset is read after this wait.
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "Z_QEP1_Position") == 300.0; }));
    EXPECT_EQ(motion_->GetZOffset(), 0);
}

TEST_F(MotionSim, WithTheCollisionInkStackZMovesSendNothing)
{
    StartBoard();
    // With this setting a Z move succeeds without sending, and the ink stack reads as being at its
    // origin.
    SetSetting("m_is_use_m_motor", 1);
    EXPECT_TRUE(motion_->MoveMotor(MotionControl::kMotorZ, 100, 1, 8000));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(motion_->IsInkStackAtOrigin());
    EXPECT_FALSE(motion_->IsInkStackOffOrigin());
}

TEST_F(MotionSim, AFailedParameterSendAbortsTheMove)
{
    StartBoard();
    // A short deadline keeps the unacknowledged send from holding up the test.
    link_->SetSendDeadline(0.3);
    FaultPlan faults;
    faults.neverAcknowledge = true;
    board_->SetFaults(faults);
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 1000, 1, 30000));
    const std::vector<Sent> sent = TakeSent();
    // The parameters may be repeated while no acknowledgement comes, so their number is left open.
    // The move itself must be missing, as the motor would otherwise run without confirmed
    // parameters.
    EXPECT_FALSE(WithCommand(sent, kParams).empty());
    EXPECT_TRUE(WithCommand(sent, kMove).empty());
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].english, "Send command failed!");
    EXPECT_EQ(ShownMessages()[0].chinese, "发送指令失败!");
}

TEST_F(MotionSim, AMoveThatNeverEndsFailsAfterTheWaitLimit)
{
    StartBoard(200.0);
    // At scale 200, 120 seconds take about 0.6 real seconds, well within the 5 allowed below.
    motion_->SetMotionWaitLimit(120.0);
    const double start = WallSeconds();
    // One pulse a second: the motor runs for a day.
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 86400, 1, 1));
    EXPECT_LT(WallSeconds() - start, 5.0);
    // Giving up the wait does not stop the motor; it runs on, and so the two waits that follow
    // fail as well.
    EXPECT_TRUE(board_->MotorMoving(MotionControl::kMotorM4));
    EXPECT_FALSE(motion_->WaitMotionComplete(0));
    EXPECT_FALSE(motion_->WaitXmzMotorsStopped(0));
}

TEST_F(MotionSim, AStalledMotorEndsTheMoveWithFailure)
{
    StartBoard(200.0);
    motion_->SetMotionWaitLimit(120.0);
    FaultPlan faults;
    // A stalled motor counts as moving while its position stays at 0, so the wait limit is what
    // ends the move.
    faults.stallMotors = true;
    board_->SetFaults(faults);
    const double start = WallSeconds();
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 100, 1, 30000));
    EXPECT_LT(WallSeconds() - start, 5.0);
    EXPECT_TRUE(board_->MotorMoving(MotionControl::kMotorM4));
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorM4), 0.0);
}

TEST_F(MotionSim, ALostLinkEndsEveryWait)
{
    StartBoard(1.0);
    // The limit is far out of reach at real-time scale, so the loss of the link is the one thing
    // that can end the wait.
    motion_->SetMotionWaitLimit(1e9);
    // The delay of 200 ms lets the parameters and the move go out before the board stops
    // answering.
    std::thread silence([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        FaultPlan faults;
        faults.silent = true;
        board_->SetFaults(faults);
    });
    // The move is sent before the board falls silent; its wait ends with the link.
    const double start = WallSeconds();
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 86400, 1, 1));
    silence.join();
    EXPECT_LT(WallSeconds() - start, 5.0);
    EXPECT_TRUE(Eventually([this] { return link_->IsConnected() == 0; }));
    // With the link gone, later waits fail too instead of running towards their limit.
    EXPECT_FALSE(motion_->WaitMotionComplete(0));
    EXPECT_FALSE(motion_->WaitYMotorStopped(0));
}

TEST_F(MotionSim, StopSendsCommandFiveWithRetry)
{
    StartBoard();
    SetBoardMotorSpeed(MotionControl::kMotorM4, 10);
    TakeSent();
    // The scraper was not moved in this test; a stop is sent for a standing motor all the same.
    motion_->StopMotor(MotionControl::kMotorScraper);
    const std::vector<Sent> stops = WithCommand(TakeSent(), kStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].Word(28), 0u);
    EXPECT_EQ(stops[0].Word(36), 5u);
}

TEST_F(MotionSim, AStopGetsThroughWhileAMoveWaitsForTheMotorsOfAnother)
{
    StartBoard();
    SetSetting("terminal_position", 150000);
    // A move that would not end before the wait limit: only a stop ends it.
    motion_->SetMotionWaitLimit(600.0);
    state_.mediaMeasurement = 1;  // sent without waiting for it
    ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorM4, 86400, 1, 1));
    // Cleared again, so that the carriage move below does wait.
    state_.mediaMeasurement = 0;
    // The link must know that M4 is running, or the carriage move would find nothing to wait for.
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "PWMxx_Complete") == 1.0; }));
    TakeSent();

    // Polls of the link from the waiting move tell that it is inside its wait.
    std::atomic<int> waitingPolls{0};
    // Written by the moving thread and read by the link test, which other threads may call, so
    // moverLock guards both.
    std::thread::id mover;
    std::mutex moverLock;
    // Answers as the usual test does, and also counts the calls that come from the moving thread.
    motion_->SetLinkLostTest([&] {
        std::lock_guard<std::mutex> hold(moverLock);
        if (std::this_thread::get_id() == mover) ++waitingPolls;
        return link_->IsConnected() == 0;
    });
    // Carries the result of the move out of its thread.
    std::promise<bool> carriageMoved;
    std::thread move([&] {
        {
            std::lock_guard<std::mutex> hold(moverLock);
            // The id is stored before the move begins, so none of its polls is missed.
            mover = std::this_thread::get_id();
        }
        carriageMoved.set_value(motion_->MoveMotor(MotionControl::kMotorX, 1000, 1, 100000));
    });
    // More than ten polls tell a wait from a single check at the start of the move.
    ASSERT_TRUE(Eventually([&] { return waitingPolls.load() > 10; }));
    EXPECT_TRUE(board_->MotorMoving(MotionControl::kMotorM4));
    // Sent from this thread while the other is inside its wait. If a waiting move kept others from
    // sending, the stop would not get out in time to end M4's run.
    motion_->StopMotor(MotionControl::kMotorM4);
    move.join();
    // The counting test refers to local variables of this function, so it is replaced before they
    // go out of scope.
    motion_->SetLinkLostTest([this] { return link_->IsConnected() == 0; });

    // The stop ended the other motor's run; then the carriage move was sent and carried out.
    EXPECT_TRUE(carriageMoved.get_future().get());
    EXPECT_FALSE(board_->MotorMoving(MotionControl::kMotorM4));
    EXPECT_LT(board_->MotorPosition(MotionControl::kMotorM4), 86400.0);
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorX), 1000.0);
    const std::vector<Sent> sent = TakeSent();
    // The size of the list stands for "not found", which the two assertions after the loop rely
    // on.
    size_t stopAt = sent.size(), paramsAt = sent.size();
    for (size_t i = 0; i < sent.size(); ++i) {
        // Keeps the first match, because the order of the first stop and the first parameters is
        // what matters.
        if (sent[i].command == kStop && stopAt == sent.size()) stopAt = i;
        if (sent[i].command == kParams && paramsAt == sent.size()) paramsAt = i;
    }
    ASSERT_LT(stopAt, sent.size());
    ASSERT_LT(paramsAt, sent.size());
    // The carriage's parameters must not go out while M4 still runs, so they have to follow the
    // stop.
    EXPECT_LT(stopAt, paramsAt);
    EXPECT_EQ(sent[paramsAt].Word(44), 1u);  // the carriage's parameters
}

TEST_F(MotionSim, ALostInitStatusIsABoardFaultThatBlocksMotion)
{
    StartBoard();
    EXPECT_FALSE(motion_->HasBoardFault());
    board_->SetInitStatus(0);
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "InitStatus") == 0.0; }));
    // Lets another 1100 ms pass on the motion clock after the link has seen the 0, so the loss has
    // lasted that long when it is tested.
    motion_->Clock().SleepMs(1100);
    EXPECT_TRUE(motion_->IsInitStatusLost());
    EXPECT_TRUE(motion_->HasBoardFault());
    TakeSent();
    // The move is refused quietly, with neither a frame nor a message.
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 100, 1, 30000));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(ShownMessages().empty());

    board_->SetInitStatus(1);
    // This fault goes away by itself when the status returns, unlike the board error of the next
    // test, which is cleared by a call.
    ASSERT_TRUE(Eventually([this] { return !motion_->HasBoardFault(); }));
}

TEST_F(MotionSim, TheBoardErrorBlocksMotionUntilCleared)
{
    StartBoard();
    motion_->SetBoardError(1);
    EXPECT_TRUE(store_->HasBoardError());
    EXPECT_TRUE(motion_->HasBoardFault());
    // Raising the error updates the store, writes one parameter and notifies the host once. This
    // is checked before the error is cleared, so the counts belong to the first call alone.
    EXPECT_EQ(writtenParameters_, std::vector<std::string>{"m_board_error"});
    EXPECT_EQ(hostMessages_.load(), 1);
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 100, 1, 30000));
    motion_->SetBoardError(0);
    EXPECT_FALSE(motion_->HasBoardFault());
}

TEST_F(MotionSim, TheYWaitLooksAtTheMediaOnly)
{
    StartBoard(200.0);
    // At 1 pulse a second M4 outlasts the 30-second limit, so the move fails but leaves the motor
    // running.
    SetBoardMotorSpeed(MotionControl::kMotorM4, 1);
    motion_->SetMotionWaitLimit(30.0);
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 86400, 1, 1));
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "PWMxx_Complete") == 1.0; }));
    // The Y wait succeeds although M4 still runs, and the general busy test after it does count
    // M4.
    EXPECT_TRUE(motion_->WaitYMotorStopped(0));
    EXPECT_EQ(motion_->IsMotionBusy(), 1);
}

}  // namespace
}  // namespace motiontest
