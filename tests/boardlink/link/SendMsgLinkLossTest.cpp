// A motion command waiting for the motors while the board falls silent: one log line per loss, a
// bounded wait for the link, and an end on the caller's stop or cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class SendMsgLinkLoss : public BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
        // Long enough that a busy machine never drops the link by itself.
        link_.SetTimeout(1.0);
        // A motor that runs until told to stop and never gets anywhere.
        SetFaults([](FaultPlan& f) { f.stallMotors = true; });
        ASSERT_EQ(link_.SendMsg(Motion(4, 4)), 0);
        ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("板卡状态", "PWMxx_Complete") == 1; }));
    }
    void TearDown() override {
        if (sender_.joinable()) sender_.join();
        for (_Message* m : messages_) hostCodec_->ReleaseMessage(m);
        BoardSimLinkTest::TearDown();
    }

    // A "运动控制" of our own (the sender thread keeps its own message).
    _Message* Motion(int command, int motor) {
        _Message* m = hostCodec_->create_msg_by_Name("运动控制");
        messages_.push_back(m);
        hostCodec_->setValue(m, "type", 1);
        hostCodec_->setValue(m, "command", command);
        hostCodec_->setValue(m, "motorid", motor);
        hostCodec_->setValue(m, "movedirection", 1);
        hostCodec_->recode_msg(m, m->rawbuf);
        return m;
    }
    template <class Change>
    void SetFaults(Change change) {
        FaultPlan faults = board_->Faults();
        change(faults);
        board_->SetFaults(faults);
    }
    // Starts a move of motor 1 on a thread of its own; it waits for the running motor.
    void StartSender() {
        _Message* move = Motion(3, 1);
        sender_ = std::thread([this, move] {
            result_ = link_.SendMsg(move, [this] { return cancel_.load(); });
            returned_ = true;
        });
        ASSERT_TRUE(Eventually([this] { return link_.IsMotionPending(); }));
    }
    // The board stops speaking until the link counts as down.
    void CutBoard() {
        SetFaults([](FaultPlan& f) { f.silent = true; });
        ASSERT_TRUE(Eventually([this] { return link_.IsConnected() == 0; }));
    }
    void JoinBoard() {
        SetFaults([](FaultPlan& f) { f.silent = false; });
        ASSERT_TRUE(Eventually([this] { return link_.IsConnected() != 0; }));
    }
    // Seconds until the sender returns (the bound only catches a hang).
    double WaitForSender() {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(Eventually([this] { return returned_.load(); }, 20));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::vector<_Message*> messages_;
    std::thread sender_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> returned_{false};
    std::atomic<int32_t> result_{99};
};

enum class End { cancel, stop, limit };
struct EndCase {
    const char* what;
    End end;
    bool cut;  // the board falls silent during the wait
    const char* line;
};

class SendMsgLinkLossEnd : public SendMsgLinkLoss, public testing::WithParamInterface<EndCase> {};

TEST_P(SendMsgLinkLossEnd, TheMotorWaitEndsWithOneLinePerLoss) {
    const EndCase& c = GetParam();
    link_.SetLinkReturnLimit(c.end == End::limit ? 0.5 : 60.0);
    StartSender();
    if (c.cut) CutBoard();
    if (c.end != End::limit) {
        // Waiting quietly: still there a while later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(returned_.load());
        if (c.end == End::cancel) cancel_ = true;
        if (c.end == End::stop) link_.StopReceiveThread();
    }
    EXPECT_LT(WaitForSender(), 10.0);
    EXPECT_EQ(result_.load(), -1);
    const std::string log = DayLog();
    EXPECT_EQ(Count(log, ": 1254 "), 1u) << log;
    EXPECT_EQ(Count(log, ": 1260 "), c.cut ? 1u : 0u) << log;
    EXPECT_EQ(Count(log, c.line), 1u) << log;
    EXPECT_EQ(TakeSent().CountCommand(3), 0u) << "the move never went out";
}

INSTANTIATE_TEST_SUITE_P(Ends, SendMsgLinkLossEnd,
                         testing::Values(EndCase{"caller_cancels_while_lost", End::cancel, true, ": 1262 "},
                                         EndCase{"link_stopped_while_lost", End::stop, true, ": 1262 "},
                                         EndCase{"link_not_back_in_time", End::limit, true, ": 1261 "},
                                         EndCase{"caller_cancels_while_the_motor_runs", End::cancel, false,
                                                 ": 1262 "}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

TEST_F(SendMsgLinkLoss, EachLossIsLoggedOnceAndTheMoveGoesOutWhenTheBoardIsBackAndIdle) {
    link_.SetLinkReturnLimit(60.0);
    StartSender();
    for (int loss = 0; loss < 2; ++loss) {
        CutBoard();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        JoinBoard();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(returned_.load()) << "the motor still runs";
    }
    // The motor is stopped: the held-back move goes out.
    SetFaults([](FaultPlan& f) { f.stallMotors = false; });
    _Message* stop = Motion(5, 4);
    ASSERT_EQ(link_.SendPacketWithRetry(stop->rawbuf, uint32_t(hostCodec_->getMsgRawLength(stop))), 0);
    WaitForSender();
    EXPECT_EQ(result_.load(), 0);
    EXPECT_EQ(TakeSent().CountCommand(3), 1u);
    const std::string log = DayLog();
    EXPECT_EQ(Count(log, ": 1260 "), 2u) << log;
    EXPECT_LE(Count(log, ": 1254 "), 3u) << log;  // once at the start and once after each return
    EXPECT_EQ(Count(log, ": 1261 ") + Count(log, ": 1262 "), 0u) << log;
}

}  // namespace
