// The board link against the boardsim program on the far end of veth pairs.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <fstream>
#include <thread>

#include "PcapFile.h"
#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "tests/BuildPaths.h"

#ifdef BOARDSIM_PROGRAM

namespace {
using Clock = std::chrono::steady_clock;

// The caller must make sure that at + 4 does not exceed f.size().
uint32_t Be32(const std::vector<uint8_t>& f, size_t at) {
    return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}

// Written apart from the frame code: the big-endian words of the frame's own length sum to zero.
bool LayoutAndChecksumOk(const std::vector<uint8_t>& f) {
    if (f.size() < 20) return false;
    const size_t length = size_t(f[12] & 0x0F) * 256 + f[13];
    // These limits keep Be32 inside the frame. The length must be a multiple of 4 because the loop
    // reads whole words; bytes after the frame's own length, such as padding, are left out of the
    // sum.
    if (length < 20 || length > f.size() || length % 4 != 0) return false;
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) sum += Be32(f, i);
    return sum == 0;
}

// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixture that runs the board as a separate process, so tests can freeze, resume or end it by its
// pid. The usual order is MakeNet, StartBoard, MakeLink: the other two need the adapter names that
// net_ gives.
class BoardSimVeth : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        const std::string defs = std::string(ZORVIK_SOURCE_DIR) + "/resources/codec/";
        codec_ = Decode::FromText(ReadFile(defs + "servercfg.xml"), ReadFile(defs + "sheets.csv"));
        ASSERT_NE(codec_, nullptr);
        dir_ = std::filesystem::temp_directory_path() / ("zorvik-veth-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The link goes first, while the adapter it has open still exists; then the network is
        // taken down. This also runs after a skipped SetUp, when both pointers are null and reset
        // does nothing.
        link_.reset();
        net_.reset();
        std::error_code ec;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        std::filesystem::remove_all(dir_, ec);
    }
    void MakeNet(int pairs) {
        net_ = std::make_unique<VethNetwork>(pairs);
        ASSERT_TRUE(net_->ok()) << net_->error();
    }
    // The board sends its status every 20 ms and records its traffic at PcapPath(). Options in
    // extra are added at the end of the command line.
    pid_t StartBoard(int pair, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(pair),
                                         "--status-ms", "20", "--pcap", PcapPath()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return net_->SpawnInBoardNamespace(argv);
    }
    std::string PcapPath() const { return (dir_ / "board.pcap").string(); }
    // Everything is configured before the receive thread starts, so the thread finds the adapters,
    // codec and time-out in place from the beginning.
    void MakeLink(std::vector<std::string> adapters, double timeout) {
        link_ = std::make_unique<Cwinpcap>();
        link_->SetBoardIndex(-1);
        link_->SetCodec(codec_.get());
        link_->SetTimeout(timeout);
        link_->SetConfiguredAdapters(std::move(adapters));
        link_->StartReceiveThread();
    }

    // Declared before link_, which is given a bare pointer to it; members are destroyed in reverse
    // order, so the codec outlives the link.
    std::unique_ptr<Decode> codec_;
    std::filesystem::path dir_;
    std::unique_ptr<VethNetwork> net_;
    std::unique_ptr<Cwinpcap> link_;
};
}  // namespace

TEST_F(BoardSimVeth, LinkFollowsTheBoardThroughSilence) {
    MakeNet(1);
    const pid_t board = StartBoard(0);
    ASSERT_GT(board, 0);
    MakeLink({net_->PcAdapter(0)}, 1.0);
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() != 0; }, 30));
    EXPECT_TRUE(link_->TakeLinkUpEvent());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(link_->TakeLinkUpEvent());

    // SIGSTOP freezes the process but keeps its state and its end of the veth pair. The link can
    // learn of the loss only from the missing frames.
    kill(board, SIGSTOP);  // the board falls silent
    const auto silentFrom = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() == 0; }, 30));
    EXPECT_GE(link_->SecondsSinceLastReceive(), 0.99);
    // Down on the 1 s time-out, not only when something else happens; the margin is for a slow machine.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - silentFrom).count(), 10.0);
    CommandPacket p;
    // With the link down a send must fail and not pretend to have been delivered.
    EXPECT_EQ(link_->SendPacketWithRetry(p.bytes, CommandPacket::kSize), -1);

    kill(board, SIGCONT);
    // The same process goes on after SIGCONT, so the link has to recover without being restarted
    // or configured again.
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() != 0; }, 30));
    EXPECT_TRUE(link_->TakeLinkUpEvent());
}

TEST_F(BoardSimVeth, SearchSettlesOnTheAdapterWithTheBoard) {
    MakeNet(2);
    // Only the second pair gets a board; the first adapter stays without one, and the search has
    // to leave it.
    ASSERT_GT(StartBoard(1), 0);
    MakeLink({net_->PcAdapter(0), net_->PcAdapter(1)}, 5.0);
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() != 0; }, 30));
    EXPECT_EQ(link_->GetGoodAdapterName(), net_->PcAdapter(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(link_->GetAdapterName(), net_->PcAdapter(1));
}

TEST_F(BoardSimVeth, TenThousandCommandsAcknowledgedWithoutLoss) {
    MakeNet(1);
    const pid_t board = StartBoard(0);
    MakeLink({net_->PcAdapter(0)}, 5.0);
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() != 0; }, 30));
    // A reply late on a loaded machine is no resend; a lost one still is.
    link_->SetReplyWait(5.0);
    constexpr int kFrames = 10000;
    for (int i = 0; i < kFrames; ++i) {
        CommandPacket p;
        NetPacketHeader::SetCommandWord(p.bytes, 0x09090000u);  // parameter-flash read of offset 0
        // The call returns 0 only for a command that was acknowledged, so the commands go out one
        // after another and a failure names the first one lost.
        ASSERT_EQ(link_->SendPacketWithRetry(p.bytes, CommandPacket::kSize), 0) << i;
    }
    EXPECT_EQ(link_->GetNoReplyCount(), 0);
    link_->StopReceiveThread();
    net_->Kill(board);  // flushes its capture

    const auto frames = ReadPcapFrames(PcapPath());
    // Sets, so a repeated number counts once. 10000 different unsigned numbers with 9999 as the
    // largest can only be 0 to 9999, which shows that none is missing.
    std::set<uint32_t> commands, acks;
    for (const auto& f : frames) {
        // Only board frames: the kernel's own IPv6 chatter on the veth is no concern here.
        const bool toBoard = f.size() >= 12 && f[8] == 0xFC && f[9] == 0x98 && f[10] == 0x10 && f[11] == 0x99;
        // Frames from the board are known by their destination: bytes 1 to 3 of the PC's address.
        // Byte 0 is left out of the test.
        const bool fromBoard = f.size() >= 12 && f[1] == 0x23 && f[2] == 0xFC && f[3] == 0x98;
        if (!toBoard && !fromBoard) continue;
        ASSERT_TRUE(LayoutAndChecksumOk(f));
        // Type 1 is a command and type 3 an acknowledgement. Other board frames, such as status,
        // are checked for layout and checksum only.
        const uint16_t type = uint16_t(f[14] << 8 | f[15]);
        if (type == 1) {
            EXPECT_EQ(f[6], 0x7B);
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + 8, f.begin() + 12),
                      (std::vector<uint8_t>{0xFC, 0x98, 0x10, 0x99}));
            EXPECT_EQ(Be32(f, 24), 0x09090000u);
            commands.insert(Be32(f, 16));
        } else if (type == 3) {
            acks.insert(Be32(f, 24));  // the acknowledged sequence number
        }
    }
    EXPECT_EQ(commands.size(), size_t(kFrames));
    EXPECT_EQ(acks.size(), size_t(kFrames));
    EXPECT_EQ(*commands.rbegin(), uint32_t(kFrames - 1));
}

TEST_F(BoardSimVeth, BoardThatNeverAcknowledgesFailsInBoundedTime) {
    MakeNet(1);
    // The board still sends its status frames, so the link comes up and stays up although no
    // command is ever answered.
    ASSERT_GT(StartBoard(0, {"--never-ack"}), 0);
    MakeLink({net_->PcAdapter(0)}, 20.0);
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() != 0; }, 30));
    // Much shorter than the 20 s time-out above, so the test can tell which of the two limits
    // ended the send.
    link_->SetSendDeadline(2.0);
    CommandPacket p;
    const auto start = Clock::now();
    EXPECT_EQ(link_->SendPacketWithRetry(p.bytes, CommandPacket::kSize), -1);
    // Ended by the deadline, well before the 20 s network time-out; a loaded machine only makes
    // attempts fewer, never more.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
    // Shows that the command was really repeated and not given up after the first missing reply.
    EXPECT_GE(link_->GetNoReplyCount(), 3);
    EXPECT_LE(link_->GetNoReplyCount(), 11);  // 2 s of 0.2 s acknowledgement windows
    EXPECT_TRUE(link_->IsConnected());  // the board is still heard
}

#endif  // BOARDSIM_PROGRAM
