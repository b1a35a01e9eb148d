// The held transmit lock of a board link: a second release does not release again.
#include <gtest/gtest.h>

#include <future>

#include "boardlink/link/Cwinpcap.h"

namespace {

bool FreeForAnotherThread(CriticalSection& lock) {
    return std::async(std::launch::async, [&lock] {
               if (!lock.try_lock()) return false;
               lock.unlock();
               return true;
           }).get();
}

TEST(TransmitLockRelease, ReleasingTwiceReleasesOnce) {
    Cwinpcap link;
    CriticalSection& transmit = link.ReplyLock();
    transmit.Enter();  // this thread's own hold, which the releases must leave alone
    link.TakeTransmitLock();
    link.ReleaseTransmitLock();
    link.ReleaseTransmitLock();
    EXPECT_FALSE(FreeForAnotherThread(transmit));
    transmit.Leave();
    EXPECT_TRUE(FreeForAnotherThread(transmit));
    link.ReleaseTransmitLock();  // nothing held: nothing happens
    EXPECT_TRUE(FreeForAnotherThread(transmit));
}

}  // namespace
