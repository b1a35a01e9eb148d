// The simulated board prints what it holds: one firing per band, the media moved by the feed.
#include <gtest/gtest.h>

#include <vector>

#include "printdata/BandFrame.h"
#include "tools/boardsim/PrintDataSide.h"

namespace {

std::vector<uint8_t> Frame(uint32_t band, uint32_t index)
{
    std::vector<uint8_t> record(BandFrame::kRecordBytes);
    BandFrame::Reset(record.data(), 1, band, index, BandFrame::kDefaultAddressWord);
    record[100] = uint8_t(index + 1);
    SetBandFrameChecksum(record.data());
    return std::vector<uint8_t>(record.begin() + BandFrame::kHeaderBytes, record.end());
}

RecordedPrintCommand Pass(int direction, int start, int columns, int ystep)
{
    RecordedPrintCommand c;
    c.fields = {{"xdirection", direction}, {"startpose", start}, {"FireNO_1_pass", columns},
                {"ystep", ystep}, {"ydirectiron", 1}};
    return c;
}

void Hold(PrintDataSide& side, uint32_t band, uint32_t frames)
{
    side.Announce(band, frames);
    for (uint32_t i = 0; i < frames; ++i)
        side.TakeFrame(Frame(band, i).data(), PrintDataSide::kFrameBytes, 0);
}

TEST(PassFiring, EachBandFiresOnceAtTheMediaPositionBeforeItsFeed)
{
    PrintDataSide side;
    Hold(side, 0, 3);
    side.RecordCommand(Pass(1, 1000, 3, 2540), true);
    side.RecordCommand(Pass(1, 1000, 3, 2540), true);  // a second command for the same pass
    Hold(side, 1, 3);
    side.RecordCommand(Pass(0, 1010, 3, 0), true);
    Hold(side, 1, 3);  // the same index again after it was printed: a new band
    side.RecordCommand(Pass(1, 1000, 2, 100), true);

    const PrintedMedia& media = side.State().media;
    ASSERT_EQ(media.fired.size(), 3u);
    EXPECT_EQ(media.repeatedCommands, 1u);
    EXPECT_EQ(media.fired[0].bandIndex, 0u);
    EXPECT_EQ(media.fired[0].mediaAt, 0);
    EXPECT_EQ(media.fired[1].bandIndex, 1u);
    EXPECT_EQ(media.fired[1].direction, 0);
    EXPECT_EQ(media.fired[1].startPosition, 1010);
    EXPECT_EQ(media.fired[1].mediaAt, 2540);
    EXPECT_EQ(media.fired[2].mediaAt, 2540);
    EXPECT_EQ(media.fired[2].columns, 2u);
    EXPECT_EQ(media.mediaPulses, 2640);
    ASSERT_EQ(media.fired[0].frames.size(), 3u);
    EXPECT_EQ(media.fired[0].frames[2], Frame(0, 2));
}

// With FullFlag flow control the next band arrives before the pass command of the one before:
// the buffer keeps both and each command fires the oldest band it holds.
TEST(PassFiring, BandsHeldAheadFireInTheirOrder)
{
    PrintDataSide side;
    Hold(side, 1, 2);
    Hold(side, 2, 3);
    side.RecordCommand(Pass(1, 0, 2, 10), true);
    side.RecordCommand(Pass(0, 0, 3, 20), true);
    side.RecordCommand(Pass(0, 0, 3, 0), true);  // nothing left to fire
    const PrintedMedia& media = side.State().media;
    ASSERT_EQ(media.fired.size(), 2u);
    EXPECT_EQ(media.fired[0].bandIndex, 1u);
    EXPECT_EQ(media.fired[0].frames.size(), 2u);
    EXPECT_EQ(media.fired[0].frames[1], Frame(1, 1));
    EXPECT_EQ(media.fired[1].bandIndex, 2u);
    EXPECT_EQ(media.fired[1].mediaAt, 10);
    EXPECT_EQ(media.repeatedCommands, 1u);
}

TEST(PassFiring, StopCommandsFireNothing)
{
    PrintDataSide side;
    Hold(side, 0, 2);
    side.RecordCommand(Pass(0, 0, 0xFFFFFF, 0), false);
    EXPECT_TRUE(side.State().media.fired.empty());
    EXPECT_EQ(side.BufferFlag(0), 0);
}

TEST(PassFiring, StuckBufferFlagStaysSetAfterTheFirstFiring)
{
    PrintDataSide side;
    PrintDataFaults faults;
    faults.bufferFlagStuck = true;
    side.SetFaults(faults);
    Hold(side, 0, 2);
    EXPECT_EQ(side.BufferFlag(0), 0);
    side.RecordCommand(Pass(1, 1000, 2, 100), true, 0);
    EXPECT_EQ(side.BufferFlag(1000), 1);
}

}  // namespace
