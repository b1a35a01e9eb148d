// Sending with retry against a scripted board over an in-process wire.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/boardlink/support/TestBoard.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Clock.h"

using linktest::TestBoard;

namespace {
// Runs the sending side of a link against a scripted board on an in-memory network, while the
// link's own receive thread picks up the replies. The fixture wires codec, board and link
// together, starts the thread and waits for the link to come up, because sending on a down link
// fails at once. A test then changes the board's behaviour or the link's time limits, sends, and
// compares the result with the sequence numbers the board recorded. Tests without the fixture step
// a link by hand on a fake clock or pass a frame directly to the links of a BoardLinkSet.
class SendFixture : public ::testing::Test {
protected:
    void SetUp() override {
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        // The board joins the network before the link starts. WaitUp sends nothing itself, so the
        // link comes up on frames the board sends unasked.
        board_ = std::make_unique<TestBoard>(*codec_, net_.Attach("mem0"));
        link_.SetPortFactory(net_.Factory());
        link_.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
        link_.SetLinkSpeedSource([](const std::string&) { return 0.0; });
        link_.SetBoardIndex(-1);
        link_.SetCodec(codec_.get());
        link_.SetTimeout(5.0);
        link_.StartReceiveThread();
        ASSERT_TRUE(WaitUp());
    }
    void TearDown() override { link_.StopReceiveThread(); }
    // Generous: only a link that never comes up fails, not a slow machine.
    bool WaitUp() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!link_.IsConnected() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop ends on connection or on expiry, so the state is read once more to tell which.
        return link_.IsConnected() != 0;
    }
    int32_t SendCommand() {
        // A fresh packet for each call: the consecutive numbers the board sees therefore come from
        // the link, not from the caller.
        CommandPacket p;
        return link_.SendPacketWithRetry(p.bytes, CommandPacket::kSize);
    }
    // Distinct sequence numbers in the order first seen.
    static std::vector<uint32_t> Distinct(const std::vector<uint32_t>& seqs) {
        std::vector<uint32_t> out;
        for (uint32_t s : seqs) {
            // Compares with the last number kept, so just adjacent repeats collapse: 0, 1, 1, 2
            // becomes 0, 1, 2. A number that came back later, as in 0, 1, 0, would stay and spoil
            // the expected count.
            if (out.empty() || out.back() != s) out.push_back(s);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the link and the board go before the codec and
    // the network they were set up with.
    MemoryNetwork net_;
    std::unique_ptr<Decode> codec_;
    std::unique_ptr<TestBoard> board_;
    Cwinpcap link_;
};
}  // namespace

TEST_F(SendFixture, AnsweringBoardTakesOneAttemptWithConsecutiveNumbers) {
    link_.SetReplyWait(5.0);  // a reply late on a loaded machine is no resend; a lost one still is
    for (int i = 0; i < 20; ++i) ASSERT_EQ(SendCommand(), 0) << i;
    const auto seqs = board_->Sequences();
    ASSERT_EQ(seqs.size(), 20u);
    for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], uint32_t(i));
    EXPECT_EQ(link_.GetNoReplyCount(), 0);
    // The counter holds the next number to use: 20 after sending 0 to 19.
    EXPECT_EQ(link_.GetSequenceCounter(), 20u);
}

TEST_F(SendFixture, LostAcknowledgementsAreResentWithTheSameNumber) {
    board_->SetAckDropRatio(0.3);
    constexpr int kSends = 40;
    for (int i = 0; i < kSends; ++i) ASSERT_EQ(SendCommand(), 0) << i;
    const auto seqs = board_->Sequences();
    const auto distinct = Distinct(seqs);
    ASSERT_EQ(distinct.size(), size_t(kSends));
    for (size_t i = 0; i < distinct.size(); ++i) EXPECT_EQ(distinct[i], uint32_t(i));
    EXPECT_GT(seqs.size(), distinct.size());  // some were resent
    // All sends succeeded in the end, so each unanswered attempt cost exactly one resend: 43
    // frames with 40 distinct numbers would mean a count of 3.
    EXPECT_EQ(link_.GetNoReplyCount(), int(seqs.size() - distinct.size()));
}

TEST_F(SendFixture, LateReplyOfAnEarlierFrameIsNotTakenAsThisFramesAcknowledgement) {
    link_.SetReplyWait(1.0);  // only the stale reply may cost a resend, not a slow machine
    // Uses up number 0, so that there is an earlier frame for the stale reply to belong to.
    ASSERT_EQ(SendCommand(), 0);
    board_->SetStaleFirstAck(true);
    ASSERT_EQ(SendCommand(), 0);
    // The stale reply did not count: the frame had to go out a second time.
    EXPECT_EQ(board_->Sequences(), (std::vector<uint32_t>{0, 1, 1}));
    EXPECT_EQ(link_.GetNoReplyCount(), 1);
}

TEST_F(SendFixture, BoardThatNeverAcknowledgesFailsWithinTheDeadline) {
    board_->SetNeverAcknowledge(true);
    // Kept far above the send deadline, so that the deadline is the limit that ends the send.
    link_.SetTimeout(20.0);
    link_.SetSendDeadline(1.0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendCommand(), -1);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ended by the deadline, well before the 20 s network time-out; a loaded machine only makes
    // attempts fewer, never more.
    EXPECT_LT(took, 10.0);
    const auto seqs = board_->Sequences();
    // At least two frames prove a retry. The upper bound is 1 / 0.2 = 5 windows plus one attempt
    // of slack.
    ASSERT_GE(seqs.size(), 2u);
    EXPECT_LE(seqs.size(), 6u);  // 1 s of 0.2 s acknowledgement windows
    for (uint32_t s : seqs) EXPECT_EQ(s, 0u);
    // The link is free again for the next sender.
    board_->SetNeverAcknowledge(false);
    EXPECT_EQ(SendCommand(), 0);
}

TEST_F(SendFixture, MutedLinkReportsSuccessAndSendsNothing) {
    link_.MuteSending();
    EXPECT_EQ(SendCommand(), 0);
    // Gives a frame sent by mistake time to reach the board before the empty list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(board_->Sequences().empty());
}

TEST(SendWithoutLink, DownLinkFailsAtOnce) {
    Cwinpcap link;
    CommandPacket p;
    EXPECT_EQ(link.SendPacketWithRetry(p.bytes, CommandPacket::kSize), -1);
    // A send refused for lack of a link uses up no sequence number.
    EXPECT_EQ(link.GetSequenceCounter(), 0u);
}

TEST(SendSilentBoard, SilentLongerThanTheTimeOutFailsWithoutSending) {
    // No receive thread runs here: the test calls ReceiveStep itself, so the link state changes at
    // known points of the fake time.
    platform::FakeClock clock(1000000);
    platform::ScopedClock use(clock);
    MemoryNetwork net;
    auto board = net.Attach("mem0");
    Cwinpcap link;
    link.SetPortFactory(net.Factory());
    link.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    link.SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link.SetBoardIndex(-1);
    link.SetTimeout(5.0);
    link.BeginReceive();
    // Any accepted frame brings the link up.
    std::vector<uint8_t> f(88, 0);
    const uint8_t head[12] = {0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x00, 0x00, 0x56, 0x78, 0x9A, 0xBC};
    std::copy(head, head + 12, f.begin());
    NetPacketHeader::SetLength(f.data(), 88);
    NetPacketHeader::SetType(f.data(), 4);
    // Comes last because the checksum must cover the length and type just written.
    NetPacketHeader::SetChecksum(f.data(), 88);
    board->Send(f.data(), f.size());
    link.ReceiveStep();
    ASSERT_TRUE(link.IsConnected());
    clock.Advance(5100);  // still marked up: the receive thread has not looked yet
    CommandPacket p;
    EXPECT_EQ(link.SendPacketWithRetry(p.bytes, CommandPacket::kSize), -1);
    RawFrame got;
    EXPECT_EQ(board->Receive(got, 0), 0);  // nothing went out
}

#include <atomic>

#include "boardlink/link/BoardLinkSet.h"

namespace {
// Fills the link's own motion message and returns it ready for SendMsg. The caller does not own
// the pointer, and another call on the same link refills that message, so send one before building
// the next.
_Message* Motion(Cwinpcap& link, Decode& codec, double command, double motor) {
    _Message* m = link.GetMessage("运动控制");
    codec.setValue(m, "type", 1);
    codec.setValue(m, "command", command);
    codec.setValue(m, "motorid", motor);
    // Encoding follows the three assignments so that rawbuf carries all of them.
    codec.recode_msg(m, m->rawbuf);
    return m;
}

// Polls about once a millisecond for up to 30 seconds. The condition is tested once more after the
// loop, so one that came true during the last sleep still counts. The predicate runs on the
// calling thread while the receive thread updates the link.
template <class Pred>
bool WaitUntil(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}
}  // namespace

TEST_F(SendFixture, MotionCommandsWaitForTheBoardToBeInitialised) {
    board_->SetStatusValues({{"InitStatus", 0}});
    // New status values reach the link in a later frame, so the test waits until they have been
    // decoded before it sends.
    ASSERT_TRUE(WaitUntil([&] { return link_.GetParamValue("板卡状态", "InitStatus") == 0; }));
    EXPECT_EQ(link_.SendMsg(Motion(link_, *codec_, 3, 1)), -1);
    _Message* params = link_.GetMessage("参数设置");
    EXPECT_EQ(link_.SendMsg(params), -1);
    EXPECT_TRUE(board_->Sequences().empty());
    link_.SendStartPrintMessage();  // not a motion message: goes out regardless
    EXPECT_EQ(board_->Sequences().size(), 1u);
}

TEST_F(SendFixture, MoveWaitsForMotorsExceptTheMediaFeed) {
    board_->SetStatusValues({{"InitStatus", 1}, {"PWMxx_Complete", 1}});
    ASSERT_TRUE(WaitUntil([&] { return link_.GetParamValue("板卡状态", "PWMxx_Complete") == 1; }));
    // Motor 2 goes at once.
    EXPECT_EQ(link_.SendMsg(Motion(link_, *codec_, 3, 2)), 0);
    EXPECT_FALSE(link_.IsMotionPending());
    EXPECT_EQ(board_->Sequences().size(), 1u);

    // 99 is neither success (0) nor failure (-1), so finding it later proves that SendMsg has not
    // returned.
    std::atomic<int> result{99};
    // SendMsg blocks while the motors are busy, so it needs a thread of its own; the test thread
    // has to stay free to release it.
    std::thread sender([&] { result = link_.SendMsg(Motion(link_, *codec_, 3, 1)); });
    // The motors may be reported idle only after the move is seen waiting; otherwise it could go
    // out without ever having been held.
    ASSERT_TRUE(WaitUntil([&] { return link_.IsMotionPending(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 99);
    EXPECT_EQ(board_->Sequences().size(), 1u);  // held back
    board_->SetStatusValues({{"InitStatus", 1}, {"PWMxx_Complete", 0}});
    // Joining first also keeps the stop below from refilling the motion message while the sender
    // still uses it.
    sender.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(board_->Sequences().size(), 2u);
    // A stop (command 5) is never held.
    EXPECT_EQ(link_.SendMsg(Motion(link_, *codec_, 5, 1)), 0);
}

TEST_F(SendFixture, PrintCommandFailureIsShownWithTheBoard) {
    BoardLinkSet set;
    set.SetCodec(codec_.get());
    std::vector<std::string> shown;
    // A start value that differs from both board 0 and the index -1, so a callback that never ran
    // cannot pass for either.
    int shownBoard = -2;
    set.SetShowMessage([&](const std::string& zh, const std::string& en, int board, bool async) {
        shown = {zh, en};
        shownBoard = board;
        EXPECT_FALSE(async);
    });
    // This call reports 1 for success and 0 for failure, unlike SendMsg, where 0 is success and -1
    // failure.
    EXPECT_EQ(set.SendPrintCommand(&link_), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(link_.GetParamValue("打印指令", "type"), 2);
    board_->SetNeverAcknowledge(true);
    link_.SetSendDeadline(0.3);
    EXPECT_EQ(set.SendPrintCommand(&link_), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"发送指令失败!", "Send command failed!"}));
    EXPECT_EQ(shownBoard, 0);
}

TEST_F(SendFixture, SilentBoardFailsWithinTheTimeOutAndGetsNothingMore) {
    link_.SetTimeout(0.5);
    ASSERT_EQ(SendCommand(), 0);
    board_->SetSpeaking(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendCommand(), -1);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 5.0);  // the 0.5 s time-out ends it; the bound only catches a hang
    EXPECT_GE(link_.SecondsSinceLastReceive(), 0.49);
    // Counted after the first failure, since that send may have put frames on the wire before
    // timing out. The two sends that follow must add none.
    const size_t sent = board_->Sequences().size();
    EXPECT_EQ(SendCommand(), -1);
    EXPECT_EQ(SendCommand(), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(board_->Sequences().size(), sent);
}

TEST(MultiBoardDispatch, EachLinkTakesOnlyItsOwnBoardsSubMessages) {
    auto codec = linktest::LoadBoardCodec();
    ASSERT_NE(codec, nullptr);
    BoardLinkSet set;
    set.SetBoardCount(2);
    set.SetCodec(codec.get());
    for (int i = 0; i < 2; ++i) set.Board(i)->SetCodec(codec.get());
    auto frame = linktest::BuildStatusFrame(*codec, {{"ParmType", 1}, {"PrinterIndex", 2}}, 1);
    // The reading 2 * 2753 = 5506 is 0x1582, stored high byte first: 0x15 in byte 36 and 0x82 in
    // byte 37. The frame must be resealed afterwards or its checksum would no longer match.
    frame[36] = uint8_t((2 * 2753) >> 8);
    frame[37] = uint8_t(2 * 2753);
    linktest::Reseal(frame);
    RawFrame raw;
    raw.bytes = frame;
    raw.wireLength = uint32_t(frame.size());
    EXPECT_EQ(set.Board(0)->HandleReceivedFrame(raw), 0);
    EXPECT_EQ(set.Board(1)->HandleReceivedFrame(raw), 1);
    // PrinterIndex counts from 1 and the getter from 0, so printer 2 is head 1. The doubled
    // reading is halved to 2753 before conversion.
    EXPECT_NEAR(set.Board(1)->GetHeadTemperatureReading(1), 24.9987, 1e-3);
    EXPECT_EQ(set.Board(0)->GetHeadTemperatureReading(1), 0.0);
    EXPECT_EQ(set.Board(1)->GetLearnedBoardByte(), 1);
}

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/LogFile.h"
#include "platform/os/Paths.h"

TEST_F(SendFixture, EveryUnansweredAttemptIsLoggedWithTheBoardNumber) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's log
    // folders.
    const fs::path dir = fs::temp_directory_path() / ("zorvik-sendlog-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Log");
    platform::SetExeDirOverride(dir.string());
    CriticalSection logLock;
    link_.SetSharedLock(&logLock);
    board_->SetNeverAcknowledge(true);
    link_.SetSendDeadline(0.5);
    // A non-fatal check, so a failure here still reaches the lines that restore the override and
    // remove the folder.
    EXPECT_EQ(SendCommand(), -1);
    std::ifstream in(GetDayLogPath(), std::ios::binary);
    std::stringstream text;
    // The whole log is copied into memory, which lets the folder be removed before the lines are
    // counted.
    text << in.rdbuf();
    platform::SetExeDirOverride("");
    fs::remove_all(dir);

    int unanswered = 0, gaveUp = 0;
    std::string line;
    while (std::getline(text, line)) {
        if (line.find(": 1580 1:没有应答,指令重发") != std::string::npos) ++unanswered;
        if (line.find(": 1545 ") != std::string::npos) ++gaveUp;
    }
    EXPECT_EQ(unanswered, link_.GetNoReplyCount());
    EXPECT_GE(unanswered, 2);
    // Giving up is logged once for the send, not once for each attempt.
    EXPECT_EQ(gaveUp, 1);
}
