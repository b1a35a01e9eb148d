// Acknowledgements lost on the wire: every command still arrives once, resends keep their number.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

#include "PcapFile.h"
#include "VethNetwork.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "platform/net/PcapPort.h"

#ifdef ZORVIK_HAVE_BOARDSIM
#include "codec/Decode.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

TEST(BoardSimDrops, ThirtyPercentOfAcknowledgementsLost) {
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    VethNetwork net(1);
    ASSERT_TRUE(net.ok()) << net.error();
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("zorvik-drop-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string pcap = (dir / "board.pcap").string();

    // One codec for each side, so the simulated board and the link do not share a Decode object.
    // Both are declared outside the inner block and so outlive their users.
    auto boardCodec = LoadBoardDefinitions();
    auto linkCodec = LoadBoardDefinitions();
    ASSERT_TRUE(boardCodec && linkCodec);
    PcapPort boardPort;
    net.InBoardNamespace([&] { ASSERT_EQ(boardPort.Open(net.BoardAdapter(0)), 0) << boardPort.LastError(); });
    BoardSimConfig config;
    config.statusInterval = 0.02;
    config.pcapPath = pcap;
    constexpr int kSends = 60;
    int drops = 0;
    {
        // The inner block ends the link and then the board before the capture file is read below.
        BoardSim board(boardPort, *boardCodec, config);
        board.Start();
        Cwinpcap link;
        link.SetBoardIndex(-1);
        link.SetCodec(linkCodec.get());
        link.SetConfiguredAdapters({net.PcAdapter(0)});
        link.StartReceiveThread();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!link.IsConnected() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(link.IsConnected());
        // Only the dropped acknowledgements may cost resends, not a slow machine.
        link.SetReplyWait(1.0);

        // The fixed seed makes runs repeatable. The distribution's results may still differ
        // between standard libraries, so the drops are counted and not written in as a number.
        std::mt19937 rng(99);
        for (int i = 0; i < kSends; ++i) {
            FaultPlan faults;
            // At most one acknowledgement is lost per command: a draw of 0.12 gives 1, a draw of
            // 0.75 gives 0. One resend is then enough, and each drop should add exactly one
            // missing reply.
            faults.dropReplies = std::uniform_real_distribution<double>(0, 1)(rng) < 0.3 ? 1 : 0;
            drops += faults.dropReplies;
            // Set before the send, so that the plan is in place when this command reaches the
            // board.
            board.SetFaults(faults);
            CommandPacket p;
            NetPacketHeader::SetCommandWord(p.bytes, 0x09090000u);
            ASSERT_EQ(link.SendPacketWithRetry(p.bytes, CommandPacket::kSize), 0) << i;
        }
        EXPECT_EQ(link.GetNoReplyCount(), drops);
        // The board receives kSends + drops frames but may perform only kSends; a resend must not
        // be carried out again.
        EXPECT_EQ(board.Counters().commandsPerformed, uint64_t(kSends));
        link.StopReceiveThread();
        board.Stop();
    }
    // Without enough drops the checks below would pass and prove little. About 18 of 60 are to be
    // expected.
    ASSERT_GT(drops, 5);
    // In the board's capture: numbers rise by one from send to send and repeat only for resends.
    std::vector<uint32_t> seqs;
    for (const auto& f : ReadPcapFrames(pcap)) {
        // Picks commands by two bytes of the PC's source address and by type 1. The size test
        // covers the sequence number, which ends at byte 19.
        if (f.size() >= 20 && f[8] == 0xFC && f[9] == 0x98 && f[14] == 0 && f[15] == 1) {
            seqs.push_back(uint32_t(f[16]) << 24 | uint32_t(f[17]) << 16 | uint32_t(f[18]) << 8 | f[19]);
        }
    }
    ASSERT_EQ(seqs.size(), size_t(kSends + drops));
    uint32_t expected = 0;
    for (size_t i = 0; i < seqs.size(); ++i) {
        // Only a direct repeat counts as a resend. For 0, 1, 1, 2 the second 1 is passed over and
        // expected ends at 3; an old number coming back later would fail.
        if (i > 0 && seqs[i] == seqs[i - 1]) continue;  // a resend
        EXPECT_EQ(seqs[i], expected++);
    }
    EXPECT_EQ(expected, uint32_t(kSends));
    std::filesystem::remove_all(dir);
}
#endif
