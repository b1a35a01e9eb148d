// A thread waiting for a board's answer is woken by the frame that brings it, not by a poll: the
// waits below are an hour long, so only a wake-up ends them (the bounds only tell a hang).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

// The link's receive thread wakes a waiting reader with the frames it handles (the board's status
// frames and the acknowledgement of a send).
TEST(ReceiveSignal, TheLinksReceiveThreadWakesAWaitingReader) {
    MemoryNetwork net;
    auto codec = linktest::LoadBoardCodec();
    ASSERT_NE(codec, nullptr);
    linktest::TestBoard board(*codec, net.Attach("mem0"));
    Cwinpcap link;
    link.SetPortFactory(net.Factory());
    link.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    link.SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link.SetBoardIndex(-1);
    link.SetCodec(codec.get());
    link.SetTimeout(5.0);
    link.SetReplyWait(5.0);
    link.StartReceiveThread();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!link.IsConnected() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(link.IsConnected());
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

}  // namespace
