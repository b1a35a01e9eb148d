// A board that acknowledges motion commands but never carries them out (its stop counter never
// advances): moves and ink-stack homings are sent again a bounded number of times, then fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/boardlink/support/TestBoard.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/link/NetPacketHeader.h"
#include "platform/net/MemoryNetwork.h"
#include "tests/boardlink/support/MotionRig.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using motiontest::Eventually;
using motiontest::ScaledClock;

// The tests share one in-memory adapter: a simulated board answers on it, link_ talks to that
// board, and listener_ records what passes. MotionControl drives link_ as it would a real machine,
// so a test issues a move or homing and then counts the captured command frames. The reported
// mstop stays at 7 in every status used here, which is why a check for a finished motion finds
// none.
class StuckBoard : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The board and the host side each load a codec of their own, so setting status values for
        // the board does not write into the messages that link_ and motion_ read.
        boardCodec_ = linktest::LoadBoardCodec();
        set_ = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
        board_ = std::make_unique<linktest::TestBoard>(*boardCodec_, net_.Attach("mem0"));
        board_->SetStatusValues({{"InitStatus", 1}, {"PWMxx_Complete", 0}, {"mstop", 7}, {"Sensor0", 1}});
        // A third port on the same adapter sees the command frames without taking part in the
        // exchange. It is opened before the link starts, so no command can pass uncounted.
        listener_ = net_.CreatePort();
        ASSERT_EQ(listener_->Open("mem0"), 0);
        link_.SetPortFactory(net_.Factory());
        link_.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
        link_.SetLinkSpeedSource([](const std::string&) { return 0.0; });
        link_.SetBoardIndex(-1);
        link_.SetCodec(set_->GetCodec());
        link_.SetTimeout(5.0);
        // The port factory, adapter source, codec and timeout are all set before the thread
        // starts, so it does not run on a half-configured link.
        link_.StartReceiveThread();
        ASSERT_TRUE(Eventually([this] { return link_.IsConnected() != 0; }));
        // A connection alone is not enough: the sensor history must read all ones before a test
        // begins, or the homing tests could start while Sensor0 still looks partly off.
        ASSERT_TRUE(Eventually([this] { return link_.GetSensorHistory(0) == 0xFF; }));
        store_ = std::make_unique<CParamStore>();
        store_->SetCodec(set_->GetMap(), set_->GetCodec());
        motion_ = std::make_unique<MotionControl>(state_, *set_, *store_);
        motion_->SetBoards({&link_});
        motion_->SetClock(&clock_);
        // Lets motion_ tell a lost link from a board that merely does not move. The link stays up
        // in these tests, so the failures they expect come from the missing motion or a reported
        // fault.
        motion_->SetLinkLostTest([this] { return link_.IsConnected() == 0; });
    }
    void TearDown() override
    {
        // motion_ goes first because it was given the address of link_ and clock_ and references
        // to set_ and store_. The receive thread is stopped before the board it listens to is
        // destroyed.
        motion_.reset();
        link_.StopReceiveThread();
        board_.reset();
        store_.reset();
        ProgramFolderTest::TearDown();
    }
    // Command frames with this command word sent since the last call.
    int CountSent(uint32_t command)
    {
        int n = 0;
        RawFrame f;
        // The zero timeout makes this a poll that ends once nothing is queued. Frames of other
        // commands are drained and dropped as well, so a test that needs two commands cannot call
        // this once for each.
        while (listener_->Receive(f, 0) == 1) {
            // The length is tested first because the type and the command word are read straight
            // from the bytes. The type test leaves out frames that were not sent to a board, such
            // as the board's own on this shared adapter.
            if (f.bytes.size() >= 28 && NetPacketHeader::GetType(f.bytes.data()) == NetPacketHeader::kTypeToBoard &&
                NetPacketHeader::GetCommandWord(f.bytes.data()) == command)
                ++n;
        }
        return n;
    }

    MemoryNetwork net_;
    std::unique_ptr<Decode> boardCodec_;
    std::unique_ptr<MessageSet> set_;
    std::unique_ptr<linktest::TestBoard> board_;
    std::unique_ptr<RawPort> listener_;
    Cwinpcap link_;
    std::unique_ptr<CParamStore> store_;
    ScaledClock clock_{100.0};
    MachineState state_;
    std::unique_ptr<MotionControl> motion_;
};

TEST_F(StuckBoard, AMoveIsSentAgainABoundedNumberOfTimes)
{
    // Each attempt puts one frame with command word 3 on the wire, so the frame count equals the
    // number of attempts.
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 100, 1, 1000));
    EXPECT_EQ(CountSent(3), MotionControl::kMaxMoveAttempts);
}

TEST_F(StuckBoard, MediaMovesAreNotCheckedByTheStopCounter)
{
    // The same arguments that fail for kMotorM4 succeed here after a single frame, because this
    // motor's move is not judged by the counter.
    EXPECT_TRUE(motion_->MoveMotor(MotionControl::kMotorY, 100, 1, 1000));
    EXPECT_EQ(CountSent(3), 1);
    // The speed passed to the move is kept although the board never moved.
    EXPECT_EQ(motion_->GetCurrentYSpeed(), 1000.0);
}

TEST_F(StuckBoard, TheMediaMeasurementDoesNotWaitForItsMoves)
{
    // This flag alone changes the outcome: with it at 0 the identical call is repeated up to the
    // limit and returns false.
    state_.mediaMeasurement = 1;
    EXPECT_TRUE(motion_->MoveMotor(MotionControl::kMotorM4, 100, 1, 1000));
    EXPECT_EQ(CountSent(3), 1);
}

TEST_F(StuckBoard, AnInkStackHomingTheBoardIgnoresIsTriedABoundedNumberOfTimes)
{
    // Sensor0 at 1 means the ink stack is away from its origin, so the homing really has something
    // to do and must send.
    EXPECT_TRUE(motion_->IsInkStackOffOrigin());
    EXPECT_FALSE(motion_->MoveInkStackToOrigin(false, true, 0));
    EXPECT_EQ(CountSent(260), MotionControl::kMaxInkStackHomingAttempts);
    // The homing mark has to be cleared on the failing way out too, or the machine would go on
    // looking busy with a homing that has ended.
    EXPECT_FALSE(motion_->IsInkStackHoming());
}

TEST_F(StuckBoard, EachInkStackHomingRetryRunsTheWholeProcedure)
{
    // The scraper is up too: every attempt homes it first, and starts with the homing's log line.
    board_->SetStatusValues({{"InitStatus", 1}, {"PWMxx_Complete", 0}, {"mstop", 7}, {"Sensor0", 1}, {"Sensor1", 1}});
    // Both sensors must be settled before the homing starts, otherwise the first attempt could
    // skip the scraper and the order below would lack its first 261.
    ASSERT_TRUE(Eventually([this] { return link_.GetSensorHistory(1) == 0xFF; }));
    std::vector<int> codes;
    motion_->SetLog([&](int code, const std::string&) { codes.push_back(code); });
    EXPECT_FALSE(motion_->MoveInkStackToOrigin(false, true, 0));
    // The callback writes into the local codes vector, so it is removed before that vector goes
    // out of scope.
    motion_->SetLog(nullptr);

    int scraperHomes = 0, inkStackHomes = 0;
    RawFrame f;
    std::vector<uint32_t> order;
    // Read in one pass rather than with CountSent, which would drain the frames of both commands
    // and lose their order.
    while (listener_->Receive(f, 0) == 1) {
        if (f.bytes.size() < 28 || NetPacketHeader::GetType(f.bytes.data()) != NetPacketHeader::kTypeToBoard) continue;
        const uint32_t command = NetPacketHeader::GetCommandWord(f.bytes.data());
        if (command == 261) ++scraperHomes, order.push_back(command);
        if (command == 260) ++inkStackHomes, order.push_back(command);
    }
    EXPECT_EQ(inkStackHomes, MotionControl::kMaxInkStackHomingAttempts);
    EXPECT_EQ(scraperHomes, MotionControl::kMaxInkStackHomingAttempts);
    // Three pairs, so the limit is 3 here: a changed kMaxInkStackHomingAttempts needs this list
    // changed as well.
    EXPECT_EQ(order, (std::vector<uint32_t>{261, 260, 261, 260, 261, 260}));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 13705), MotionControl::kMaxInkStackHomingAttempts);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 13538), MotionControl::kMaxInkStackHomingAttempts);
    EXPECT_FALSE(motion_->IsInkStackHoming());
}

TEST_F(StuckBoard, ABoardFaultBeforeARetryEndsTheInkStackHoming)
{
    // After the first attempt the machine faults: the retry stops at its board-fault test, sends
    // no second command and shows nothing.
    struct Case {
        const char* what;
        std::function<void()> fault;
    } cases[] = {
        {"the board leaves its initialised state",
         [this] { board_->SetStatusValues({{"InitStatus", 0}, {"PWMxx_Complete", 0}, {"mstop", 7}, {"Sensor0", 1}}); }},
        {"the board error is set", [this] { motion_->SetBoardError(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before leaves InitStatus at 0 or the board error set, so both are put back. The
        // status arrives through the receive thread, hence the wait for the fault to clear.
        board_->SetStatusValues({{"InitStatus", 1}, {"PWMxx_Complete", 0}, {"mstop", 7}, {"Sensor0", 1}});
        motion_->SetBoardError(0);
        ASSERT_TRUE(Eventually([this] { return !motion_->HasBoardFault(); }));
        // The count is not needed: the call empties the listener so that frames of an earlier case
        // are not counted below.
        CountSent(260);
        std::vector<std::string> shown;
        motion_->SetShowMessage([&](const std::string& zh, const std::string&, int, bool) { shown.push_back(zh); });
        motion_->SetLog([&](int code, const std::string&) {
            // Log code 13771 serves as the trigger: it is written after the first command has gone
            // out and before the retry, and the callback runs inside the homing call.
            if (code == 13771) c.fault();
        });
        EXPECT_FALSE(motion_->MoveInkStackToOrigin(false, true, 0));
        motion_->SetLog(nullptr);
        motion_->SetShowMessage(nullptr);
        EXPECT_TRUE(motion_->HasBoardFault());
        // One frame is the first attempt; a second would mean that the retry got past its fault
        // test.
        EXPECT_EQ(CountSent(260), 1);
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(motion_->IsInkStackHoming());
    }
}

TEST_F(StuckBoard, AMainBoardReportingBusyCountsAsMotion)
{
    board_->SetStatusValues(
        {{"InitStatus", 1}, {"PWMxx_Complete", 0}, {"mstop", 7}, {"Sensor0", 1}, {"MBConnectStatus", 1}});
    ASSERT_TRUE(Eventually([this] { return link_.GetMBConnectStatus() == 1; }));
    int index = -1;
    EXPECT_EQ(motion_->CheckMBConnectStatus(&index), 1);
    // The index names the board that reported busy, and 0 is the only one handed to SetBoards.
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(motion_->IsAnyMBConnectStatusSet());
    // The busy state changed since the last test: it settles for a second first.
    double start = clock_.Seconds();
    EXPECT_EQ(motion_->IsMotionBusy(), 1);
    EXPECT_GE(clock_.Seconds() - start, 1.0);
    // Nothing changed since the previous call, so this one answers without settling again and
    // takes under a second on the test clock.
    start = clock_.Seconds();
    EXPECT_EQ(motion_->IsMotionBusy(), 1);
    EXPECT_LT(clock_.Seconds() - start, 1.0);
    // The board stays busy for good, so each wait below can end only by reaching this limit.
    motion_->SetMotionWaitLimit(5.0);
    EXPECT_FALSE(motion_->WaitMBConnectIdle());
    EXPECT_FALSE(motion_->WaitYMotorStopped(0));
    EXPECT_FALSE(motion_->MoveMotor(MotionControl::kMotorM4, 100, 1, 1000));
    // The move fails while still waiting for the board to become idle, before any frame is sent.
    EXPECT_EQ(CountSent(3), 0);
}

}  // namespace
