// Board links over veth pairs between private network namespaces, with a board stand-in on the far
// side.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeBoard.h"
#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "platform/net/PcapPort.h"

namespace {
using Clock = std::chrono::steady_clock;

// Fixture whose helpers build one test's wiring: MakeNet gives the veth pairs, and MakeBoard puts
// a FakeBoard on the far end of one of them. Each test then opens the near end itself, through
// Cwinpcap or a bare PcapPort.
class VethTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = VethNetwork::Unavailable();
        // A skip in SetUp keeps the test body from running, so the tests need no check of their
        // own.
        if (!why.empty()) GTEST_SKIP() << why;
    }
    std::unique_ptr<VethNetwork> MakeNet(int pairs) {
        auto net = std::make_unique<VethNetwork>(pairs);
        // EXPECT, because an ASSERT cannot be used in a function that returns a value. The tests
        // therefore assert net->ok() again before they go on.
        EXPECT_TRUE(net->ok()) << net->error();
        return net;
    }
    std::unique_ptr<FakeBoard> MakeBoard(VethNetwork& net, int pair, uint8_t boardByte) {
        std::unique_ptr<RawPort> port(new PcapPort());
        // The board's end of the pair lives in the other namespace, so the port must be opened
        // from inside it. The open port is then handed over to the FakeBoard, which owns it.
        net.InBoardNamespace([&] { EXPECT_EQ(port->Open(net.BoardAdapter(pair)), 0) << port->LastError(); });
        return std::make_unique<FakeBoard>(std::move(port), boardByte);
    }
};

// Independent of the frame code: 32-bit big-endian words of the whole frame sum to zero.
bool SumsToZero(const std::vector<uint8_t>& f, size_t length) {
    // Unsigned arithmetic wraps modulo 2^32, which the check relies on: the words 0x00000001 and
    // 0xFFFFFFFF add up to 0. The caller must make sure that length does not exceed f.size(); one
    // to three bytes left over at the end are not summed.
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 <= length; i += 4) {
        sum += uint32_t(f[i]) << 24 | uint32_t(f[i + 1]) << 16 | uint32_t(f[i + 2]) << 8 | f[i + 3];
    }
    return sum == 0;
}
}  // namespace

TEST_F(VethTest, LinkComesUpGoesDownOnSilenceAndComesBack) {
    auto net = MakeNet(1);
    ASSERT_TRUE(net->ok());
    auto board = MakeBoard(*net, 0, 0x00);
    Cwinpcap link;
    link.SetBoardIndex(-1);
    // 1 s: a loaded machine may hold the board's frames back half a second without a link fault.
    link.SetTimeout(1.0);
    link.SetConfiguredAdapters({net->PcAdapter(0)});
    link.StartReceiveThread();

    board->Speak(true);
    ASSERT_TRUE(WaitFor([&] { return link.IsConnected() != 0; }, 30));
    EXPECT_TRUE(link.TakeLinkUpEvent());
    EXPECT_EQ(link.GetGoodAdapterName(), net->PcAdapter(0));
    // Taking the event also clears it. The pause lets more frames arrive, which must not raise it
    // a second time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(link.TakeLinkUpEvent());  // once only while frames keep coming

    board->Speak(false);
    const auto silentFrom = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return link.IsConnected() == 0; }, 30));
    // Down only after the time-out since the last frame, and not long after it.
    EXPECT_GE(link.SecondsSinceLastReceive(), 0.99);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - silentFrom).count(), 10.0);  // slow-machine margin

    board->Speak(true);
    ASSERT_TRUE(WaitFor([&] { return link.IsConnected() != 0; }, 30));
    EXPECT_TRUE(link.TakeLinkUpEvent());
    EXPECT_EQ(link.GetAdapterName(), net->PcAdapter(0));
}

TEST_F(VethTest, SearchSettlesOnTheAdapterWithTheBoard) {
    auto net = MakeNet(2);
    ASSERT_TRUE(net->ok());
    auto board = MakeBoard(*net, 1, 0x00);  // only the second pair has a board
    board->Speak(true);
    Cwinpcap link;
    link.SetBoardIndex(-1);
    link.SetConfiguredAdapters({net->PcAdapter(0), net->PcAdapter(1)});
    link.StartReceiveThread();
    ASSERT_TRUE(WaitFor([&] { return link.IsConnected() != 0; }, 30));
    EXPECT_EQ(link.GetGoodAdapterName(), net->PcAdapter(1));
    // A search still running would move on to the other adapter in this time, so the name is read
    // again after the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(link.GetAdapterName(), net->PcAdapter(1));
    EXPECT_EQ(link.GetWorkingAdapterIndex(), 1);
}

TEST_F(VethTest, TenThousandCommandFramesThereAndBack) {
    auto net = MakeNet(1);
    ASSERT_TRUE(net->ok());
    auto board = MakeBoard(*net, 0, 0x00);
    board->Echo(true);
    PcapPort pc;
    ASSERT_EQ(pc.Open(net->PcAdapter(0)), 0) << pc.LastError();

    constexpr int kFrames = 10000;
    // Echoed frames received so far. After frame i is sent, echoes are drained while i - back is
    // above 8: at i = 9 with none back, one receive is tried. A receive that brings nothing ends
    // the draining, so a lost echo cannot hang the loop.
    int back = 0;
    RawFrame in;
    for (int i = 0; i < kFrames; ++i) {
        CommandPacket p;
        NetPacketHeader::SetCommandWord(p.bytes, 0x09090000u + uint32_t(i % 64));
        NetPacketHeader::SetSequence(p.bytes, uint32_t(i));
        NetPacketHeader::StampAddresses(p.bytes, 0x00, NetPacketHeader::kDefaultPcWord);
        // Last of the setters, because the sum covers the command word, sequence and addresses
        // written above; a later change would break it.
        NetPacketHeader::SetChecksum(p.bytes, CommandPacket::kSize);
        ASSERT_EQ(pc.Send(p.bytes, CommandPacket::kSize), 0) << pc.LastError();
        // Moderate rate: keep at most a few frames in flight.
        while (i - back > 8 && pc.Receive(in, 50) == 1) ++back;
    }
    while (back < kFrames && pc.Receive(in, 500) == 1) ++back;
    EXPECT_EQ(back, kFrames);

    const auto captured = board->Captured();
    ASSERT_EQ(captured.size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        const auto& f = captured[size_t(i)];
        // Guards the fixed offsets below and the 88 bytes that SumsToZero reads.
        ASSERT_GE(f.size(), 88u);
        const std::vector<uint8_t> dest(f.begin(), f.begin() + 6), src(f.begin() + 6, f.begin() + 12);
        EXPECT_EQ(dest, (std::vector<uint8_t>{0x00, 0x34, 0x56, 0x78, 0x9A, 0xBC}));
        EXPECT_EQ(src, (std::vector<uint8_t>{0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99}));
        // The length is 12 bits wide: the low half of byte 12, then byte 13. For 88 these are 0
        // and 0x58; the upper half of byte 12 is masked off.
        EXPECT_EQ((f[12] & 0x0F) * 256 + f[13], 88);
        EXPECT_EQ(f[14] * 256 + f[15], 1);
        EXPECT_EQ(uint32_t(f[16]) << 24 | uint32_t(f[17]) << 16 | uint32_t(f[18]) << 8 | f[19], uint32_t(i));
        EXPECT_TRUE(SumsToZero(f, 88)) << "frame " << i;
        // One bad frame is enough, as thousands of like failures would hide the first. HasFailure
        // looks at the whole test, so a wrong echo count above leaves only frame 0 checked here.
        if (HasFailure()) break;
    }
}
