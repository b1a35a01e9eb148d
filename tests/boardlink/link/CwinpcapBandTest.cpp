// Pacing of band sends by head count, host address byte and link speed; the held transmit lock;
// the turns the links' band sends take.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "boardlink/link/BandTurns.h"
#include "boardlink/link/Cwinpcap.h"

namespace {

TEST(CwinpcapBand, SyncFollowsHeadsHostByteAndLinkSpeed) {
    struct Row {
        int heads, hostByte;
        bool is1G, is10G, smallCore;
        int ordinary, rebuilt;
    };
    const Row rows[] = {
        {8, 5, false, false, true, 0, 1},   // 2.5 Gbit/s: only the ordinary send goes unpaced
        {8, 5, false, true, true, 1, 1},    // 10 Gbit/s
        {8, 11, false, true, true, 0, 0},   // host byte 11
        {8, 5, true, false, true, 0, 0},    // 1 Gbit/s
        {4, 5, true, false, true, 1, 1},    // small core on 1 Gbit/s keeps the pacing
        {4, 5, true, false, false, 0, 0},   // other boards on 1 Gbit/s do not
        {4, 11, false, false, false, 1, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Cwinpcap::ChooseBandSync(r.heads, r.hostByte, r.is1G, r.is10G, r.smallCore, false), r.ordinary)
            << r.heads << " " << r.hostByte << " " << r.is1G << r.is10G << r.smallCore;
        EXPECT_EQ(Cwinpcap::ChooseBandSync(r.heads, r.hostByte, r.is1G, r.is10G, r.smallCore, true), r.rebuilt)
            << r.heads << " " << r.hostByte << " " << r.is1G << r.is10G << r.smallCore;
    }
}

TEST(CwinpcapBand, TransmitLockHeldAcrossCallsUntilReleased) {
    Cwinpcap link;
    link.TakeTransmitLock();
    link.TakeTransmitLock();  // held: nothing more
    std::atomic<bool> got{false};
    std::thread other([&] {
        link.ReplyLock().Enter();
        got = true;
        link.ReplyLock().Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got.load());
    link.ReleaseTransmitLock();
    other.join();
    EXPECT_TRUE(got.load());
}

TEST(CwinpcapBand, FullFlagSupportOnlyNarrows) {
    Cwinpcap link;
    link.SetFullFlagLatch(1);
    link.MaskFullFlagSupport(true);
    EXPECT_EQ(link.GetFullFlag(), 1);
    link.MaskFullFlagSupport(false);
    EXPECT_EQ(link.GetFullFlag(), 0);
    link.MaskFullFlagSupport(true);
    EXPECT_EQ(link.GetFullFlag(), 0);
}

TEST(BandTurns, OneCoreIsLeftForTheProgramWhenThereAreTwoOrMore) {
    const int table[][2] = {{0, 1}, {1, 1}, {2, 1}, {4, 3}, {8, 7}};
    for (const auto& row : table) EXPECT_EQ(BandTurns::TurnsForCores(row[0]), row[1]) << row[0];
    EXPECT_EQ(BandTurns(0).Turns(), 1);
}

// A port on no wire: its band runs note how many links are inside one at the same time, and
// stay inside long enough for another sender to come in if nothing holds it back.
class OverlapPort : public RawPort {
public:
    OverlapPort(std::atomic<int>& inside, std::atomic<int>& most, std::atomic<int>& runs)
        : inside_(inside), most_(most), runs_(runs) {}
    int Open(const std::string&) override { return 0; }
    bool IsOpen() const override { return true; }
    int Send(const uint8_t*, size_t) override { return 0; }
    int Receive(RawFrame&, int) override { return 0; }
    size_t TransmitRecords(const uint8_t*, size_t length, bool) override {
        const int now = ++inside_;
        int seen = most_.load();
        while (now > seen && !most_.compare_exchange_weak(seen, now)) {
        }
        for (int i = 0; i < 200; ++i) std::this_thread::yield();
        --inside_;
        ++runs_;
        return length;
    }
    void Close() override {}
    std::string LastError() const override { return {}; }
    std::string AdapterName() const override { return "wire"; }

private:
    std::atomic<int>& inside_;
    std::atomic<int>& most_;
    std::atomic<int>& runs_;
};

// Nine links sending at once, unpaced (flat out) and paced (spinning between frames): both hold
// a core while they send, so neither ever has more chunks in flight than there are turns.
class NineLinksSending : public testing::TestWithParam<int> {};

TEST_P(NineLinksSending, NeverHoldMoreTurnsThanThereAre) {
    std::atomic<int> inside{0}, most{0}, runs{0};
    constexpr int kLinks = 9, kChunks = 40;
    std::vector<std::unique_ptr<Cwinpcap>> links;
    for (int k = 0; k < kLinks; ++k) {
        links.push_back(std::make_unique<Cwinpcap>());
        links.back()->SetPortFactory([&] { return std::make_unique<OverlapPort>(inside, most, runs); });
        ASSERT_EQ(links.back()->OpenAdapterByName("wire"), 0);
    }
    const std::vector<uint8_t> band(size_t(kChunks * Cwinpcap::kBandChunkFrames) * Cwinpcap::kBandRecordBytes, 0);
    Cwinpcap::BandChunkRules rules;
    rules.sync = GetParam();
    rules.stopWhenSilent = false;
    rules.waitForPassCommand = false;
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (auto& link : links)
        senders.emplace_back([&, l = link.get()] {
            if (l->SendBandChunks(band.data(), 0, kChunks * Cwinpcap::kBandChunkFrames, rules)) ++sent;
        });
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(sent.load(), kLinks);
    EXPECT_EQ(runs.load(), kLinks * kChunks);
    EXPECT_GE(most.load(), 1);
    EXPECT_LE(most.load(), BandTurns::Shared().Turns());
}

INSTANTIATE_TEST_SUITE_P(BandTurns, NineLinksSending, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 1 ? "Paced" : "Unpaced"; });

}  // namespace
