/*
 * Runs the TCP listener and its connections over real loopback sockets. Loopback sets up a
 * connected pair, and most tests then send from the client end and look at what the server end
 * reports: a byte count, or a code for a closed peer, a time-out or a stop. The stop request
 * belongs to the listener but also ends waits on the connections it accepted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/TcpListener.h"

namespace {

// Members are destroyed in reverse order, so both connections go before the listener whose stop
// request the server end obeys.
struct Loopback {
    TcpListener listener;
    TcpConnection client;
    TcpConnection server;

    Loopback()
    {
        // Port 0 lets the system pick a free port, which Port() then tells the client. EXPECT is
        // used because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(listener.Listen("127.0.0.1", 0, 20)) << listener.LastError();
        // The system completes the connection in the listen queue, so one thread can connect first
        // and accept afterwards.
        client = TcpConnection::Connect("127.0.0.1", listener.Port(), 2000);
        EXPECT_TRUE(client.IsOpen());
        EXPECT_EQ(listener.Accept(server, 2000), 1);
    }
};

}  // namespace

TEST(TcpListener, BytesSentInPiecesArriveWholeAndThePeersCloseEndsTheStream)
{
    Loopback l;
    ASSERT_TRUE(l.server.IsOpen());
    EXPECT_NE(l.server.Peer().find("127.0.0.1:"), std::string::npos);
    std::vector<char> sent(100000);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7);
    // Sending needs its own thread: 100000 bytes may overfill the socket buffers and would then
    // wait for a reader. The loop makes 129 pieces, the last one of 544 bytes.
    std::thread sender([&] {
        for (size_t at = 0; at < sent.size(); at += 777)
            l.client.SendAll(sent.data() + at, std::min<size_t>(777, sent.size() - at), 2000);
        l.client.Close();
    });
    // Ten bytes more than are sent, so ReceiveAll cannot end by filling the buffer. It has to end
    // at the peer's close and return what came before it.
    std::vector<char> got(sent.size() + 10);
    EXPECT_EQ(l.server.ReceiveAll(got.data(), got.size(), 5000), long(sent.size()));
    got.resize(sent.size());
    EXPECT_EQ(got, sent);
    char more = 0;
    EXPECT_EQ(l.server.Receive(&more, 1, 1000), kTcpClosed);
    sender.join();
}

TEST(TcpListener, ASilentPeerTimesOutAndNoPeerTimesOutTheAccept)
{
    Loopback l;
    char byte = 0;
    EXPECT_EQ(l.server.Receive(&byte, 1, 30), kTcpTimedOut);
    TcpConnection none;
    EXPECT_EQ(l.listener.Accept(none, 30), kTcpTimedOut);
    EXPECT_FALSE(none.IsOpen());
    // The connection still works after a time-out.
    ASSERT_EQ(l.client.SendAll("x", 1, 1000), 1);
    EXPECT_EQ(l.server.Receive(&byte, 1, 2000), 1);
    EXPECT_EQ(byte, 'x');
}

// A time-out is told only once its time has passed: a caller that checks its own deadline after
// a time-out (the RIP header's) must find it passed.
TEST(TcpListener, ATimeOutIsNeverToldBeforeItsTime)
{
    Loopback l;
    using Clock = std::chrono::steady_clock;
    for (int round = 0; round < 40; ++round) {
        const int ms = 1 + round % 7;
        // Taken before the call, so the wait starts no earlier than this. A wait that rounds its
        // time down would return before the deadline.
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        char byte = 0;
        ASSERT_EQ(l.server.Receive(&byte, 1, ms), kTcpTimedOut);
        EXPECT_GE(Clock::now(), deadline) << ms << " ms";
    }
}

TEST(TcpListener, TheStopRequestEndsWaitsWithoutLimitInAcceptAndReceive)
{
    Loopback l;
    auto receiving = std::async(std::launch::async, [&] {
        char byte = 0;
        return l.server.Receive(&byte, 1, -1);
    });
    TcpListener idle;
    ASSERT_TRUE(idle.Listen("127.0.0.1", 0, 1));
    auto accepting = std::async(std::launch::async, [&] {
        TcpConnection c;
        return idle.Accept(c, -1);
    });
    // The threads may or may not be waiting yet; the result must be the same in both cases. Each
    // listener has its own request, hence two calls.
    l.listener.RequestStop();
    idle.RequestStop();
    EXPECT_EQ(receiving.get(), kTcpStopped);
    EXPECT_EQ(accepting.get(), kTcpStopped);
    // It stays raised: later waits end at once.
    TcpConnection c;
    EXPECT_EQ(l.listener.Accept(c, -1), kTcpStopped);
    EXPECT_TRUE(l.listener.StopRequested());
}

TEST(TcpListener, BindFailuresAreReported)
{
    TcpListener first;
    ASSERT_TRUE(first.Listen("127.0.0.1", 0, 20));
    TcpListener second;
    EXPECT_FALSE(second.Listen("127.0.0.1", first.Port(), 20));
    EXPECT_FALSE(second.LastError().empty());
    // A number above 255, no text, a host name and a trailing space: only a plain numeric address
    // is accepted.
    for (const char* bad : {"300.1.1.1", "", "localhost", "127.0.0.1 "})
        EXPECT_FALSE(second.Listen(bad, 0, 20)) << bad;
    EXPECT_FALSE(second.IsListening());
    std::string error;
    // Expects nothing to listen on port 1, and moves to 2 in case the first listener was given
    // port 1 itself.
    EXPECT_FALSE(TcpConnection::Connect("127.0.0.1", first.Port() == 1 ? 2 : 1, 1000, &error).IsOpen());
    EXPECT_FALSE(error.empty());
}

TEST(TcpListener, OnlyOneTwentySevenIsLoopback)
{
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true}, {"127.1.2.3", true}, {"0.0.0.0", false},
        {"192.168.1.10", false}, {"128.0.0.1", false}, {"nonsense", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(TcpListener::IsLoopback(address), loopback) << address;
}
