// The waveform upgrade over veth pairs: simulated boards on raw sockets in their own network
// namespace, one board's read-back spoiled by a flipped bit, a small-core board between its lock
// codes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PcapFile.h"
#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/memory/CReadMIF.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/WaveformFile.h"
#include "platform/net/PcapPort.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

// A waveform that carries its number: Table(2) has 2 in word 1 and 122 in word 30, so tables
// written to each other's place would not compare equal.
Waveform Table(int i) {
    Waveform w = FilledWaveform(0xFFFF);
    for (int p = 0; p < 20; ++p) w[uint16_t(p)] = 0;
    w[1] = uint16_t(i);
    w[30] = uint16_t(120 + i);
    w[31] = 44;
    w[32] = 0;
    w[33] = 0;
    w[34] = 610;
    w[35] = 30;
    w[36] = 0;
    w[37] = 0;
    // Computed last, because the check word has to match the words set above.
    w[255] = ComputeWaveCheckWord(w);
    return w;
}

// What a flash half holds: word pairs as little-endian 32-bit values sent high byte first.
std::vector<uint8_t> FlashHalf(const Waveform& w, int k) {
    // Half k covers 128 words, so k = 1 starts at word 128. The 64 pairs of four bytes make 256
    // bytes, the length Flash() reads back.
    std::vector<uint8_t> out;
    for (int n = 0; n < 64; ++n) {
        const uint16_t lo = WaveWord(w, k * 128 + 2 * n), hi = WaveWord(w, k * 128 + 2 * n + 1);
        // With lo 0x0079 and hi 0x002C the bytes are 00 2C 00 79.
        out.insert(out.end(), {uint8_t(hi >> 8), uint8_t(hi), uint8_t(lo >> 8), uint8_t(lo)});
    }
    return out;
}

// Runs one simulated board and one host link per configuration, kept at the same index in each
// vector. Start brings them up and waits until every link has its board's values; TearDown takes
// them down again.
class WaveUpgradeVeth : public ProgramFolderTest {
protected:
    void Start(const std::vector<BoardSimConfig>& configs) {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        net_ = std::make_unique<VethNetwork>(int(configs.size()));
        ASSERT_TRUE(net_->ok()) << net_->error();
        for (size_t k = 0; k < configs.size(); ++k) {
            // Simulator and host link each get their own Decode, so the two sides share no codec
            // object.
            simCodecs_.push_back(LoadBoardDefinitions());
            hostCodecs_.push_back(LoadBoardDefinitions());
            ports_.push_back(std::make_unique<PcapPort>());
            // The board's adapter exists only in the board namespace, so the port is opened from
            // inside it. The thread is back on the PC side before the link starts its receive
            // thread.
            net_->InBoardNamespace([&] { ASSERT_EQ(ports_.back()->Open(net_->BoardAdapter(int(k))), 0); });
            BoardSimConfig config = configs[k];
            // Replaces whatever the caller configured: each board answers under its own index.
            config.boardByte = uint8_t(k);
            config.statusInterval = 0.02;
            sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *simCodecs_.back(), config));
            sims_.back()->Start();
            auto link = std::make_unique<Cwinpcap>();
            link->SetBoardIndex(-1);
            // Board numbers count from 1, so sims_[2] is board 3 in the list of failed boards.
            link->SetBoardNumber(int(k) + 1);
            link->SetCodec(hostCodecs_.back().get());
            link->SetConfiguredAdapters({net_->PcAdapter(int(k))});
            link->StartReceiveThread();
            links_.push_back(std::move(link));
        }
        // A second loop, so that all boards are already running while the first one is waited for.
        for (size_t k = 0; k < links_.size(); ++k) {
            Cwinpcap* link = links_[k].get();
            ASSERT_TRUE(WaitFor([link] { return link->IsConnected() != 0; }, 30));
            link->SendStartPrintMessage();
            const double pulse = configs[k].pulseWidth;
            // The configured pulse width showing up in the link's values proves that the board's
            // data arrived and was decoded. The comparison is exact, so a test should pick a width
            // that comes back unchanged, such as 300.
            ASSERT_TRUE(WaitFor([link, pulse] { return link->GetParamValue("电压状态", "PluseWidth0") == pulse; }, 30));
            pointers_.push_back(link);
        }
    }
    // Also runs after a Start that ended halfway, when net_ may be null and the vectors short.
    // Both sides are stopped before any object goes, and net_ goes after them because its
    // destructor deletes the adapters they use.
    void TearDown() override {
        for (auto& link : links_) link->StopReceiveThread();
        for (auto& sim : sims_) sim->Stop();
        links_.clear();
        sims_.clear();
        net_.reset();
        ProgramFolderTest::TearDown();
    }
    // Reads 256 bytes from the simulated flash of one board, as many as FlashHalf returns.
    std::vector<uint8_t> Flash(int board, uint32_t at) {
        std::vector<uint8_t> out(256);
        for (uint32_t i = 0; i < 256; ++i) out[i] = sims_[size_t(board)]->FlashByte(at + i);
        return out;
    }

    std::unique_ptr<VethNetwork> net_;
    // Codecs and ports are declared before sims_ and links_, which were handed references or
    // pointers to them, so they are destroyed later.
    std::vector<std::unique_ptr<Decode>> simCodecs_, hostCodecs_;
    std::vector<std::unique_ptr<PcapPort>> ports_;
    std::vector<std::unique_ptr<BoardSim>> sims_;
    std::vector<std::unique_ptr<Cwinpcap>> links_;
    // Not owning; the order is that of links_, and the pointers are dead once TearDown clears it.
    std::vector<Cwinpcap*> pointers_;
};

BoardSimConfig FlashBoard(uint16_t headerType) {
    BoardSimConfig c;
    c.headerType = headerType;
    c.headCount = 4;
    c.pulseWidth = 300;
    return c;
}

TEST_F(WaveUpgradeVeth, BothBanksAreWrittenAndABoardWhoseReadBackDiffersIsNamed) {
    Start({FlashBoard(0x1004), FlashBoard(0x1124), FlashBoard(0x1004)});
    FaultPlan flip;
    flip.flipWriteBits = 1;
    flip.flipWriteOffset = 5;
    // Only the third board gets the fault, so the other two show that one bad board does not keep
    // the rest from being written.
    sims_[2]->SetFaults(flip);
    ASSERT_TRUE(WriteBinaryFile(Exe("time_span.txt"), "500", 3));
    const std::vector<Waveform> tables{Table(1), Table(2)};
    ASSERT_EQ(SaveWaveformFile(Exe("set.wfm"), tables, true), WaveFileStatus::Written);
    CReadMIF mif;
    double progress = 0;
    EXPECT_FALSE(mif.UpgradeWaveforms(pointers_, Exe("set.wfm"), 1, &progress, nullptr));
    EXPECT_EQ(mif.GetFailedBoards(), std::vector<int>{3});
    // Progress reaches the end although the call returns false.
    EXPECT_EQ(progress, 1.0);
    for (int k = 0; k < 2; ++k) {
        // Each table takes two 256-byte halves: the first one lies at 0x80800 and 0x80900, the
        // second from 0x81000. The board with header type 0x1124 has the first table 0x800000
        // higher, at 0x880800.
        EXPECT_EQ(Flash(0, 0x80800 + 256 * uint32_t(k)), FlashHalf(tables[0], k)) << k;
        EXPECT_EQ(Flash(0, 0x81000 + 256 * uint32_t(k)), FlashHalf(tables[1], k)) << k;
        EXPECT_EQ(Flash(1, 0x880800 + 256 * uint32_t(k)), FlashHalf(tables[0], k)) << k;
    }
}

TEST_F(WaveUpgradeVeth, ASmallCoreBoardIsWrittenBetweenItsRegionCodes) {
    BoardSimConfig small;
    small.headerType = 0;
    small.printerTypeAndCount = 3;
    small.headCount = 4;
    small.pulseWidth = 300;
    small.pcapPath = Exe("board.pcap");
    Start({small});
    const std::vector<Waveform> tables{Table(3)};
    ASSERT_EQ(SaveWaveformFile(Exe("set.wfm"), tables, true), WaveFileStatus::Written);
    CReadMIF mif;
    EXPECT_TRUE(mif.UpgradeWaveforms(pointers_, Exe("set.wfm"), 1, nullptr, nullptr));
    // Stopped before the capture is read, so that the file is complete.
    sims_[0]->Stop();
    // The lock frames as the board received them (its capture), resends counted once each.
    std::vector<int> codes;
    uint32_t lastSequence = ~0u;
    for (const auto& f : ReadPcapFrames(Exe("board.pcap"))) {
        // The length is tested first, so the header readers never see a shorter frame.
        if (f.size() < 88 || NetPacketHeader::GetType(f.data()) != NetPacketHeader::kTypeToBoard) continue;
        if (!LockFrame::IsLockFrame(f.data(), f.size())) continue;
        const uint32_t sequence = NetPacketHeader::GetSequence(f.data());
        // A resend repeats the sequence number of the lock frame before it, so comparing with the
        // last one is enough.
        if (sequence == lastSequence) continue;
        lastSequence = sequence;
        codes.push_back(LockFrame::GetCode(f.data()));
    }
    // Each code is sent three times under different sequence numbers; equal neighbours here are
    // separate sends.
    EXPECT_EQ(codes, (std::vector<int>{85, 85, 85, 5, 5, 5, 10, 10, 10, 0, 0, 0}));
    const WaveBlock block = WaveformToBlock(tables[0]);
    // The single table is expected in four slots of 512 bytes. The first, the last and one inner
    // byte of each are sampled: i = 3 with b = 511 reads address 12287.
    for (int i = 0; i < 4; ++i)
        for (int b : {0, 61, 511}) EXPECT_EQ(sims_[0]->EepromByte(uint32_t(10240 + 512 * i + b)), block[size_t(b)]) << i;
}

}  // namespace
