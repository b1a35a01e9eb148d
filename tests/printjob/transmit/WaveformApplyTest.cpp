// The waveform application to every connected board with its seams for the point-type send.
#include "printjob/transmit/WaveformApply.h"

#include <gtest/gtest.h>

#include "boardlink/link/Cwinpcap.h"

namespace {

// Drives WaveformApply through the four callbacks it is built from, so the cases need no real
// board, pause or notification. The first case records what the callbacks receive over three calls
// on one object; the second re-enters the object from inside its own query callback.
TEST(WaveformApply, SendsToConnectedBoardsAndNotifiesWhenAPointTypeStillDiffers) {
    std::vector<std::pair<Cwinpcap*, int>> sent;
    std::vector<int> asked, slept;
    int notified = 0;
    bool differs = false;
    WaveformApply apply({[&](Cwinpcap* b, int vsd) { sent.push_back({b, vsd}); },
                         [&](int number) {
                             asked.push_back(number);
                             return differs;
                         },
                         [&] { ++notified; }, [&](int ms) { slept.push_back(ms); }});
    Cwinpcap offline;  // never linked: skipped
    EXPECT_TRUE(apply.ApplyWaveformToAllBoards({&offline}, false, 2, 6));
    EXPECT_TRUE(sent.empty());
    // The third argument was 2 and the query receives 3, so the number passed on is one higher.
    EXPECT_EQ(asked, std::vector<int>{3});
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(apply.GetLastAppliedVsd(), 6);

    differs = true;
    EXPECT_TRUE(apply.ApplyWaveformToAllBoards({&offline}, false, 0, 4));
    // One entry after two calls: the 1000 ms pause belongs to the call whose query answered true.
    EXPECT_EQ(slept, std::vector<int>{1000});
    EXPECT_EQ(notified, 1);

    // While the job prints nothing happens.
    EXPECT_FALSE(apply.ApplyWaveformToAllBoards({&offline}, true, 0, 9));
    EXPECT_EQ(apply.GetLastAppliedVsd(), 4);
}

TEST(WaveformApply, ASecondCallDuringARunReturnsAtOnce) {
    WaveformApply* self = nullptr;
    // Starts true so that the final EXPECT_FALSE also proves the callback ran.
    bool nested = true;
    WaveformApply apply({nullptr,
                         [&](int) {
                             nested = self->ApplyWaveformToAllBoards({}, false, 0, 1);
                             return false;
                         },
                         nullptr, nullptr});
    self = &apply;
    EXPECT_TRUE(apply.ApplyWaveformToAllBoards({}, false, 0, 1));
    EXPECT_FALSE(nested);
}

}  // namespace
