// The scoped board write lock: three frames when it opens, three relocking frames when an unlock
// ends, nothing more for the one-shot region codes.
#include <gtest/gtest.h>

#include "boardlink/memory/EEPromLock.h"
#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;

// The fixture starts the simulated board with waveform protection switched on, then throws away
// the frames sent so far, so that a test's first Sent() holds only what its own lock sent.
class WriteLock : public BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        BoardSimConfig config = DefaultConfig();
        config.waveformProtection = true;
        StartBoard(config);
        TakeSent();
    }
    // (mode, code) of every lock frame sent since the last call.
    std::vector<std::pair<uint32_t, int>> Sent() {
        std::vector<std::pair<uint32_t, int>> out;
        for (const auto& f : TakeSent().LockFrames()) out.emplace_back(LockFrame::GetMode(f.data()), LockFrame::GetCode(f.data()));
        return out;
    }
};

using Frames = std::vector<std::pair<uint32_t, int>>;

TEST_F(WriteLock, UnlockOpensTheBoardAndRelocksItWhenTheScopeEnds) {
    {
        EEPromLock lock(&link_, EEPromLock::kCodeUnlock);
        EXPECT_EQ(Sent(), Frames(3, {10u, 85}));
        // Sending a frame and the board carrying it out are separate events, so the counter is
        // polled rather than read once.
        EXPECT_TRUE(simlink::Eventually([this] { return board_->Counters().commandsPerformed >= 3; }));
    }
    // Relocking keeps mode 10 and changes only the code, from 85 to 0.
    EXPECT_EQ(Sent(), Frames(3, {10u, 0}));
    EXPECT_NE(DayLog().find(": 3774 ~EEPromLock"), std::string::npos);
}

TEST_F(WriteLock, TheListFormSendsEveryPassToEveryBoard) {
    {
        EEPromLock lock(std::vector<Cwinpcap*>{&link_}, EEPromLock::kCodeUnlock);
        EXPECT_EQ(Sent(), Frames(3, {10u, 85}));
    }
    EXPECT_EQ(Sent(), Frames(3, {10u, 0}));
}

TEST_F(WriteLock, RegionCodesAreOneShot) {
    for (int code : {EEPromLock::kCodeRegionA, EEPromLock::kCodeRegionB}) {
        { EEPromLock lock(&link_, code); }
        // Sent() is taken after the lock has been destroyed, so exactly three frames also proves
        // that the destructor added none.
        EXPECT_EQ(Sent(), Frames(3, {0u, code}));
    }
}

TEST_F(WriteLock, TheFrameAsBuilt) {
    EEPromLock lock(std::vector<Cwinpcap*>{}, EEPromLock::kCodeUnlock);
    const uint8_t* f = lock.Frame();
    EXPECT_EQ(EEPromLock::GetFrameSize(), 88u);
    const uint8_t head[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x00, 0x58, 0x00, 0x01};
    EXPECT_TRUE(std::equal(head, head + 16, f));
    EXPECT_EQ(NetPacketHeader::GetCommandWord(f), 7u);
    EXPECT_EQ(LockFrame::GetMode(f), 10u);
    EXPECT_EQ(f[35], 85);
    // The frame's words must add up to zero over all 88 bytes, so a change to one field has to be
    // balanced by the checksum.
    EXPECT_EQ(NetPacketHeader::SumWords(f, 88), 0u);
    // The code selects the mode: 85 gave mode 10 above, while 10 gives mode 0.
    lock.BuildFrame(10);
    EXPECT_EQ(LockFrame::GetMode(lock.Frame()), 0u);
}

}  // namespace
