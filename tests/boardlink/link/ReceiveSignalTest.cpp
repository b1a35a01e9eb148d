// A thread waiting for a board's answer is woken by the frame that brings it, not by a poll: the
// waits below are an hour long, so only a wake-up ends them (the bounds only tell a hang).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/ReceiveSignal.h"
#include "platform/net/MemoryNetwork.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

constexpr std::chrono::hours kLongWait{1};

bool WaitFor(const std::atomic<bool>& flag) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!flag.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

TEST(ReceiveSignal, ALongWaitEndsAtTheNextFrame) {
    ReceiveSignal signal;
    const uint64_t seen = signal.Count();
    std::atomic<bool> started{false}, done{false}, woken{false};
    std::thread waiter([&] {
        started = true;
        woken = signal.WaitPast(seen, kLongWait);
        done = true;
    });
    ASSERT_TRUE(WaitFor(started));
    signal.Notify();
    const bool ended = WaitFor(done);
    if (!ended) signal.Notify();  // let the thread go before failing
    waiter.join();
    EXPECT_TRUE(ended) << "the wait was not woken by the frame";
    EXPECT_TRUE(woken);
    EXPECT_EQ(seen + 1, signal.Count());
}

TEST(ReceiveSignal, AFrameBeforeTheWaitIsNotMissed) {
    ReceiveSignal signal;
    const uint64_t seen = signal.Count();
    signal.Notify();  // between reading the count and waiting
    EXPECT_TRUE(signal.WaitPast(seen, kLongWait));
    EXPECT_FALSE(signal.WaitPast(signal.Count(), std::chrono::milliseconds(2)));
}

TEST(ReceiveSignal, AWaitForOneKindSleepsThroughTheOthers) {
    ReceiveSignal signal;
    const uint64_t seen = signal.Count(ReceiveSignal::kBlockReply);
    signal.Notify(ReceiveSignal::kAcknowledgement);
    signal.Notify(ReceiveSignal::kOtherFrame);
    EXPECT_FALSE(signal.WaitPast(seen, std::chrono::milliseconds(2), ReceiveSignal::kBlockReply));
    EXPECT_EQ(seen + 2, signal.Count());
    signal.Notify(ReceiveSignal::kBlockReply);
    EXPECT_TRUE(signal.WaitPast(seen, kLongWait, ReceiveSignal::kBlockReply));
}

// Two threads waiting on one link's signal for different kinds: each is ended by its own kind.
TEST(ReceiveSignal, EachWaiterIsWokenByItsOwnKind) {
    ReceiveSignal signal;
    const uint64_t replies = signal.Count(ReceiveSignal::kBlockReply);
    const uint64_t acks = signal.Count(ReceiveSignal::kAcknowledgement);
    std::atomic<int> waiting{0};
    std::atomic<bool> replyDone{false}, ackDone{false};
    std::atomic<uint64_t> repliesAtWake{0};
    std::thread replyWaiter([&] {
        ++waiting;
        signal.WaitPast(replies, kLongWait, ReceiveSignal::kBlockReply);
        repliesAtWake = signal.Count(ReceiveSignal::kBlockReply);
        replyDone = true;
    });
    std::thread ackWaiter([&] {
        ++waiting;
        signal.WaitPast(acks, kLongWait, ReceiveSignal::kAcknowledgement);
        ackDone = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waiting.load() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    signal.Notify(ReceiveSignal::kOtherFrame);
    signal.Notify(ReceiveSignal::kAcknowledgement);
    const bool ackEnded = WaitFor(ackDone);
    signal.Notify(ReceiveSignal::kBlockReply);
    const bool replyEnded = WaitFor(replyDone);
    if (!ackEnded) signal.Notify(ReceiveSignal::kAcknowledgement);  // let the threads go before failing
    replyWaiter.join();
    ackWaiter.join();
    EXPECT_TRUE(ackEnded);
    EXPECT_TRUE(replyEnded);
    EXPECT_EQ(replies + 1, repliesAtWake.load()) << "the reply waiter ended before its reply";
}

// A link on "mem0" with its receive thread running, once the board there has been heard.
bool ConnectOnMem0(Cwinpcap& link, MemoryNetwork& net, Decode& codec) {
    link.SetPortFactory(net.Factory());
    link.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    link.SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link.SetBoardIndex(-1);
    link.SetCodec(&codec);
    link.SetTimeout(5.0);
    link.SetReplyWait(5.0);
    link.StartReceiveThread();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!link.IsConnected() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return link.IsConnected();
}

// The link's receive thread wakes a waiting reader with the frames it handles (the board's status
// frames and the acknowledgement of a send).
TEST(ReceiveSignal, TheLinksReceiveThreadWakesAWaitingReader) {
    MemoryNetwork net;
    auto codec = linktest::LoadBoardCodec();
    ASSERT_NE(codec, nullptr);
    linktest::TestBoard board(*codec, net.Attach("mem0"));
    Cwinpcap link;
    ASSERT_TRUE(ConnectOnMem0(link, net, *codec));
    const uint64_t seen = link.ReceivedFrameCount();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        link.WaitForReceivedFrame(seen, kLongWait);
        done = true;
    });
    CommandPacket p;
    EXPECT_EQ(0, link.SendPacketWithRetry(p.bytes, CommandPacket::kSize));
    const bool ended = WaitFor(done);
    reader.join();
    link.StopReceiveThread();
    EXPECT_TRUE(ended);
    EXPECT_GT(link.ReceivedFrameCount(), seen);
}

// The receive thread tells the kinds apart: acknowledgements and status frames do not end a wait
// for a block reply; the reply does.
TEST(ReceiveSignal, TheLinksBlockReplyWaitIsEndedByTheReplyAlone) {
    MemoryNetwork net;
    auto codec = linktest::LoadBoardCodec();
    ASSERT_NE(codec, nullptr);
    std::atomic<bool> reply{false};  // before the board: its thread reads it until the board ends
    linktest::TestBoard board(*codec, net.Attach("mem0"));
    board.SetAnswer([&](const std::vector<uint8_t>&) {
        linktest::TestBoard::Answer a;
        if (reply.load()) a.after.push_back(board.BlockReply(256));
        return a;
    });
    Cwinpcap link;
    ASSERT_TRUE(ConnectOnMem0(link, net, *codec));
    const uint64_t replies = link.ReceivedFrameCount(ReceiveSignal::kBlockReply);
    const uint64_t acks = link.ReceivedFrameCount(ReceiveSignal::kAcknowledgement);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> repliesAtWake{0};
    std::thread reader([&] {
        // Bounded past WaitFor's 30 s, so a reader that is never woken fails the test without a hang.
        link.WaitForReceivedFrame(replies, std::chrono::seconds(60), ReceiveSignal::kBlockReply);
        repliesAtWake = link.ReceivedFrameCount(ReceiveSignal::kBlockReply);
        done = true;
    });
    CommandPacket p;
    EXPECT_EQ(0, link.SendPacketWithRetry(p.bytes, CommandPacket::kSize));
    // The acknowledgement is counted as it leaves the handler, just after the sender saw it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (link.ReceivedFrameCount(ReceiveSignal::kAcknowledgement) == acks && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(link.ReceivedFrameCount(ReceiveSignal::kAcknowledgement), acks);
    reply = true;
    EXPECT_EQ(0, link.SendPacketWithRetry(p.bytes, CommandPacket::kSize));
    const bool ended = WaitFor(done);
    reader.join();
    link.StopReceiveThread();
    EXPECT_TRUE(ended);
    EXPECT_EQ(replies + 1, repliesAtWake.load()) << "the wait ended before the reply";
    EXPECT_EQ(link.GetBlockReadReply().startAddress, 256);
}

}  // namespace
