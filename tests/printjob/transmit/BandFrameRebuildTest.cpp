// A band resent for the fifth time is stamped again: headers, time stamps from 0 at the step of
// the board's head count, checksums; the data stays.
#include <gtest/gtest.h>

#include <vector>

#include "printdata/BandFrame.h"
#include "printjob/transmit/BandFrameRebuild.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tools/boardsim/PrintDataSide.h"

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

class BandFrameRebuildSim : public simlink::BoardSimLinkTest {};

TEST_F(BandFrameRebuildSim, RestampsAtTheStepOfTheHeadCount) {
    StartBoard();
    struct Row {
        int32_t heads;
        uint32_t step;
    };
    for (const Row& row : {Row{8, 7}, Row{4, 15}, Row{2, 15}}) {
        SCOPED_TRACE(row.heads);
        constexpr int32_t kFrames = 40;
        // Stale records: wrong band, numbering, stamps and checksums; data that must stay.
        std::vector<uint8_t> records(kFrames * BandFrame::kRecordBytes, 0xA5);
        ASSERT_TRUE(RebuildBandFrames(link_, records.data(), 12, 77, kFrames, row.heads));
        for (uint32_t i = 0; i < uint32_t(kFrames); ++i) {
            const uint8_t* r = records.data() + i * BandFrame::kRecordBytes;
            EXPECT_EQ(Le32(r), 0u) << i;                      // seconds
            EXPECT_EQ(Le32(r + 4), i * row.step) << i;        // microseconds
            EXPECT_EQ(Be32(r + 16 + 16), 77u) << i;           // band index
            EXPECT_EQ(Be32(r + 16 + 20), i) << i;             // frame index
            EXPECT_TRUE(PrintDataSide::BandChecksumOk(r + BandFrame::kHeaderBytes)) << i;
            EXPECT_EQ(r[16 + 100], 0xA5) << i;                // the data stays
        }
    }
}

}  // namespace
