// The simulated board's band buffer: what it keeps, the index it reports and its room.
#include <gtest/gtest.h>

#include <vector>

#include "printdata/BandFrame.h"
#include "tools/boardsim/PrintDataSide.h"

namespace {

std::vector<uint8_t> Frame(uint32_t band, uint32_t index) {
    std::vector<uint8_t> record(BandFrame::kRecordBytes);
    BandFrame::Reset(record.data(), 1, band, index, BandFrame::kDefaultAddressWord);
    record[100] = uint8_t(index);
    SetBandFrameChecksum(record.data());
    return std::vector<uint8_t>(record.begin() + BandFrame::kHeaderBytes, record.end());
}

TEST(PrintDataSide, KeepsGoodFramesOfTheAnnouncedBandAndReportsTheLastHeldInOrder) {
    PrintDataSide side;
    side.Announce(4, 10);
    EXPECT_EQ(side.ReportedIndex(true), 0u);  // nothing held: the field's default
    for (uint32_t i : {0u, 1u, 2u, 4u, 5u}) side.TakeFrame(Frame(4, i).data(), 832, 0);
    std::vector<uint8_t> bad = Frame(4, 3);
    bad[200] ^= 1;
    side.TakeFrame(bad.data(), 832, 0);              // broken checksum: not kept
    side.TakeFrame(Frame(5, 3).data(), 832, 0);      // another band: not kept
    side.TakeFrame(Frame(4, 10).data(), 832, 0);     // beyond the count: not kept
    EXPECT_EQ(side.ReportedIndex(true), 2u);
    EXPECT_EQ(side.State().badChecksums, 1u);
    side.Announce(4, 10);  // the same band again keeps what is held
    side.TakeFrame(Frame(4, 3).data(), 832, 0);
    EXPECT_EQ(side.ReportedIndex(true), 5u);
    EXPECT_EQ(side.BufferFlag(1), 0);  // held, not commanded: the host may send the pass command
    side.SetFiringSeconds(0.5);
    side.RecordCommand({}, true, 1);
    EXPECT_EQ(side.BufferFlag(1.2), 1);  // firing
    EXPECT_EQ(side.BufferFlag(1.6), 0);  // fired
    side.Announce(6, 3);  // a new band starts empty
    EXPECT_EQ(side.HeldInOrder(), 0u);
}

TEST(PrintDataSide, FaultsApplyAsPlanned) {
    PrintDataSide side;
    PrintDataFaults faults;
    faults.dropFrom = 1;
    faults.dropTo = 2;
    faults.fullHoldSeconds = 2;
    faults.fullAtFrame = 0;
    faults.overrideIndexReplies = 1;
    faults.overrideIndex = -1;
    side.SetFaults(faults);
    side.Announce(1, 4);
    for (uint32_t i = 0; i < 4; ++i) side.TakeFrame(Frame(1, i).data(), 832, 10);
    EXPECT_TRUE(side.TakeFilledNow());
    EXPECT_EQ(side.FullFlag(11), 0);
    EXPECT_EQ(side.FullFlag(12.5), 1);
    EXPECT_EQ(side.ReportedIndex(false), 0u);           // only checks after a band are faulted
    EXPECT_EQ(side.ReportedIndex(true), 4294967295u);
    EXPECT_EQ(side.ReportedIndex(true), 0u);            // 1 and 2 were lost
    for (uint32_t i = 1; i < 3; ++i) side.TakeFrame(Frame(1, i).data(), 832, 13);
    EXPECT_EQ(side.ReportedIndex(true), 3u);            // lost once only
}

}  // namespace
