// Pacing of band sends by head count, host address byte and link speed; the held transmit lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

}  // namespace
