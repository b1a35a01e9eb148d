// The window's RIP receive server on the address and port of "rip_ip_config.txt".
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "QuenloFixture.h"
#include "platform/net/TcpListener.h"

namespace quenlotest {
namespace {

using QuenloRipServer = QuenloTest;

TEST_F(QuenloRipServer, WithoutTheConfigFileTheServerWouldListenOnLoopbackPort9100)
{
    // A file left by another test would replace the defaults. The server is not started here, so
    // port 9100 need not be free.
    std::remove(Exe("rip_ip_config.txt").c_str());
    window_ = MakeWindow();
    EXPECT_EQ(window_->RipQueue().ServerAddress(), "127.0.0.1");
    EXPECT_EQ(window_->RipQueue().ServerPort(), 9100);
}

TEST_F(QuenloRipServer, AStreamSentToTheConfiguredPortReachesTheWindowsQueue)
{
    // Port 0 lets the system pick a free port. The inner block ends the probe's life, so the
    // window's server can bind the same number afterwards.
    int port = 0;
    {
        TcpListener probe;
        ASSERT_TRUE(probe.Listen("127.0.0.1", 0, 1));
        port = probe.Port();
    }
    WriteExeFile("rip_ip_config.txt", "127.0.0.1," + std::to_string(port));
    window_ = MakeWindow();
    ASSERT_TRUE(window_->StartRipReceiveServer());

    // "fyft", width 100, height 2, 4 channels, 25 bytes per line.
    std::vector<uint8_t> stream(48, 0);
    PrnStoreLe32(&stream[0], kPrnMagicFyft);
    // Each pair is a byte offset in the 48-byte header and the value stored there; offset 20 holds
    // the 100 that the header's width returns below. Bytes not listed stay zero.
    const uint32_t fields[][2] = {{4, 720}, {8, 600}, {12, 25}, {16, 2}, {20, 100}, {28, 4}, {32, 2}};
    for (const auto& f : fields)
        PrnStoreLe32(&stream[f[0]], f[1]);
    // Two lines in 4 channels make 8 rows of 25 bytes, so 200 bytes follow the header and the
    // stream is 248 long.
    stream.resize(48 + 8 * 25, 0x1B);
    TcpConnection sender = TcpConnection::Connect("127.0.0.1", port, 2000);
    ASSERT_TRUE(sender.IsOpen());
    ASSERT_EQ(sender.SendAll(stream.data(), stream.size(), 2000), long(stream.size()));
    uint8_t byte;
    // Waiting for the close also orders the test: the row count and header are read only after the
    // server has finished with the stream.
    EXPECT_EQ(sender.Receive(&byte, 1, 10000), kTcpClosed);  // closed after the last row
    EXPECT_EQ(window_->RipQueue().GetReceivedRowCount(), 8);
    EXPECT_EQ(window_->RipQueue().GetHeader().width, 100u);

    // The window's threads end with the server.
    window_->StopThreads();
    EXPECT_FALSE(window_->GetRipReceiveServer()->Running());
}

}  // namespace
}  // namespace quenlotest
