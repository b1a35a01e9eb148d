// Head-record reads of a board link against the simulated board, and the per-board check that all
// heads carry head 0's settings words.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "boardlink/link/Cwinpcap.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

constexpr uint32_t kReadTop = 0x06800000u;
constexpr int32_t kRecords = 10240;

// Addresses of the EEPROM block reads among the PC's frames, in order.
std::vector<uint32_t> BlockReads(const simlink::HeardFrames& sent) {
    std::vector<uint32_t> out;
    for (uint32_t w : sent.CommandWords())
        if ((w & 0xFFFF0000u) == kReadTop) out.push_back(w - kReadTop);
    return out;
}

// Eight 512-byte records with equal words 6..19 and random bytes elsewhere.
std::vector<uint8_t> Records(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> image(8 * 512);
    for (uint8_t& b : image) b = uint8_t(random());
    for (int h = 1; h < 8; ++h) std::copy_n(image.begin() + 12, 28, image.begin() + 512 * h + 12);
    return image;
}

class HeadRecords : public BoardSimLinkTest {
protected:
    // A small-core 8-head board (waveform-upgradable, pulse widths 30, not the eight-head variant).
    void StartSmallCore() {
        BoardSimConfig config = DefaultConfig();
        config.headerType = 0;
        config.printerTypeAndCount = 5;
        StartBoard(config);
        ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("电压状态", "PluseWidth7") != 0; }));
        // The board names its variant in the acknowledgement of a command.
        link_.SendStartPrintMessage();
        ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("打印返回", "PrinterTypeAndCount") == 5; }));
        ASSERT_TRUE(link_.IsSmallCoreBoard());
        ASSERT_EQ(link_.GetHeadCount(), 8);
        TakeSent();
    }
};

TEST_F(HeadRecords, ABoardThatIsNotSmallCoreIsNeitherWrittenNorRead) {
    StartBoard();
    WaitForBoardReports();
    ASSERT_FALSE(link_.IsSmallCoreBoard());
    TakeSent();
    link_.ReadEepromHeadRange();
    EXPECT_TRUE(TakeSent().frames.empty());
    EXPECT_EQ(link_.WaveImage()[10240], 0xFF);
}

TEST_F(HeadRecords, TheWaveformAreaOfASmallCoreBoardLandsInTheFirstImage) {
    StartSmallCore();
    const std::vector<uint8_t> records = Records(4);
    board_->SeedEeprom(records, kRecords);
    link_.ReadEepromHeadRange();
    std::vector<uint32_t> expected;
    for (uint32_t a = 10112; a < 12800; a += 128) expected.push_back(a);
    EXPECT_EQ(BlockReads(TakeSent()), expected);
    EXPECT_TRUE(std::equal(records.begin(), records.begin() + (12800 - kRecords), link_.WaveImage() + kRecords));
}

TEST_F(HeadRecords, AnEightHeadBoardReadsTheFirstBlockOfEveryRecord) {
    StartSmallCore();
    const std::vector<uint8_t> records = Records(5);
    board_->SeedEeprom(records, kRecords);
    link_.ReadHeadRecords();
    EXPECT_EQ(BlockReads(TakeSent()),
              (std::vector<uint32_t>{10240, 10752, 11264, 11776, 12288, 12800, 13312, 13824}));
    for (int h = 0; h < 8; ++h) {
        SCOPED_TRACE(h);
        EXPECT_TRUE(std::equal(records.begin() + 512 * h, records.begin() + 512 * h + 128,
                               link_.EepromWaveImage() + kRecords + 512 * h));
        EXPECT_EQ(link_.EepromWaveImage()[kRecords + 512 * h + 128], 0xFF);  // the rest is not read
    }
}

TEST_F(HeadRecords, OnlyWordsSixToNineteenMustMatchHeadZero) {
    StartSmallCore();
    struct Case {
        int head;
        int byte;  // byte of the record changed
        bool passes;
    };
    const Case cases[] = {
        {3, 24, false},  // word 12
        {7, 12, false},  // word 6
        {1, 39, false},  // high byte of word 19
        {5, 11, true},   // word 5
        {2, 40, true},   // word 20
        {6, 200, true},  // far outside the block that is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "head " << c.head << " byte " << c.byte);
        std::vector<uint8_t> records = Records(6);
        records[size_t(512 * c.head + c.byte)] ^= 0x5A;
        board_->SeedEeprom(records, kRecords);
        EXPECT_EQ(link_.CheckHeadRecords(), c.passes);
        EXPECT_EQ(link_.HasHeadRecordMismatch(), !c.passes);
    }
}

TEST_F(HeadRecords, BoardsTheCheckDoesNotApplyToPassWithoutReading) {
    StartBoard();  // eight heads, waveform-writable, but not small-core
    WaitForBoardReports();
    TakeSent();
    EXPECT_TRUE(link_.CheckHeadRecords());
    EXPECT_TRUE(BlockReads(TakeSent()).empty());
}

}  // namespace
