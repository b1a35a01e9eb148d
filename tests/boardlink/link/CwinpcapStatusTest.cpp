// What status, print-return and block-read frames leave in the link.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/boardlink/support/LinkTestFrames.h"
#include "tests/boardlink/support/TestBoard.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"

using linktest::AsRaw;
using linktest::BuildStatusFrame;
using linktest::Reseal;

namespace {
// Feeds complete frames to a link on the calling thread and checks what the decoded values leave
// behind. Frames are built with the same codec the link decodes with, patched at fixed byte
// offsets where a sub-message needs raw data, and resealed so that the checksum matches again.
// State stays in the link between frames, and several tests depend on that: temperature filtering,
// pose limits, key states and the reply serial build on what came before. Two tests go below the
// frame level and call the stable-temperature filter or the thermistor table directly.
class StatusFrames : public ::testing::Test {
protected:
    void SetUp() override {
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        link_.SetBoardIndex(-1);
        link_.SetBoardNumber(1);
        link_.SetCodec(codec_.get());
    }
    uint8_t Feed(const std::vector<uint8_t>& f) { return link_.HandleReceivedFrame(AsRaw(f)); }
    // A status frame naming a sub-message, with a 16-bit value placed in the sub-message area.
    std::vector<uint8_t> Sub(int parmType, int printerIndex, uint16_t at36, int modules = 0) {
        auto f = BuildStatusFrame(*codec_, {{"InitStatus", 1}, {"ParmType", parmType},
                                            {"PrinterIndex", printerIndex}, {"ModuleCount", modules}});
        wire::PutBe16(f.data() + 36, at36);
        Reseal(f);
        return f;
    }
    double Value(const char* msg, const std::string& key) { return link_.GetParamValue(msg, key); }

    // Declared before the link, which holds a plain pointer to it, so the codec is destroyed after
    // the link.
    std::unique_ptr<Decode> codec_;
    Cwinpcap link_;
};
}  // namespace

TEST_F(StatusFrames, TemperatureReportStoresTheHeadAndTheLastValidValue) {
    // Printer index 3 is head 2. The wire value 5506 is twice the table reading, 2753, which
    // converts to 24.9987 degrees.
    ASSERT_EQ(Feed(Sub(1, 3, 2 * 2753)), 1);
    EXPECT_NEAR(link_.GetHeadTemperatureReading(2), 24.9987, 1e-3);
    EXPECT_NEAR(link_.GetLastValidTemperature(), 24.9987, 1e-3);
    EXPECT_TRUE(link_.IsConnected());
    // A reading out of the table is kept for the head but not as the last valid one.
    ASSERT_EQ(Feed(Sub(1, 3, 2 * 4000)), 1);
    EXPECT_EQ(link_.GetHeadTemperatureReading(2), -100.0);
    EXPECT_NEAR(link_.GetLastValidTemperature(), 24.9987, 1e-3);
    // A head index outside 1..8 stores nothing and the frame is still handled.
    EXPECT_EQ(Feed(Sub(1, 9, 2 * 2753)), 1);
}

TEST_F(StatusFrames, ReadingOfExactlyOneHundredIsDroppedBeforeTheBookkeeping) {
    // The wire value 200 halves to reading 100, which the table turns into exactly 100 degrees.
    // The frame still counts as handled, but the link is not marked up and no temperature is
    // stored.
    ASSERT_EQ(Feed(Sub(1, 1, 2 * 100)), 1);
    EXPECT_FALSE(link_.IsConnected());
    EXPECT_FALSE(link_.PeekLinkUpEvent());
    EXPECT_EQ(link_.GetHeadTemperatureReading(0), 0.0);
}

TEST_F(StatusFrames, SteadyTemperaturesArePublished) {
    for (int i = 0; i < 9; ++i) ASSERT_EQ(Feed(Sub(1, 2, 2 * 2753)), 1);
    EXPECT_NE(std::round(link_.GetHeadTemperature(1)), 25.0);  // nine readings and a zero slot
    // The tenth reading replaces the last zero in the ten-slot ring, and the temperature is then
    // published.
    ASSERT_EQ(Feed(Sub(1, 2, 2 * 2753)), 1);
    EXPECT_NEAR(link_.GetHeadTemperature(1), 25.0, 0.11);
    EXPECT_NEAR(link_.GetHeadTemperature(9), 25.0, 0.11);  // index taken mod 8
}

TEST_F(StatusFrames, StableFilterFollowsItsRunningMaximum) {
    Cwinpcap rising;
    rising.SetCodec(codec_.get());
    // Nine values from 40.0 to 41.6 leave one slot at zero. The tenth, 41.8, completes a steady
    // rise, which passes although it spans 1.8 degrees: no value lies below one stored before it.
    for (int i = 0; i < 9; ++i) rising.StoreStableTemperature(0, 40.0 + 0.2 * i);
    EXPECT_NE(std::round(rising.GetHeadTemperature(0)), 40.0);  // a slot still at zero
    rising.StoreStableTemperature(0, 41.8);
    EXPECT_NEAR(rising.GetHeadTemperature(0), 40.0, 0.11);

    Cwinpcap other;
    other.SetCodec(codec_.get());
    for (int i = 0; i < 10; ++i) other.StoreStableTemperature(3, 40.0);
    EXPECT_NEAR(other.GetHeadTemperature(3), 40.0, 0.11);
    other.StoreStableTemperature(3, 40.5);  // slot 0
    EXPECT_NEAR(other.GetHeadTemperature(3), 40.5, 0.11);
    other.StoreStableTemperature(3, 39.0);  // slot 1: 1.5 below the running maximum
    // These nine fill slots 2 to 9 and then slot 0, so slot 1 still holds 39.0. One more value is
    // needed to overwrite it.
    for (int i = 0; i < 9; ++i) other.StoreStableTemperature(3, 40.6);
    EXPECT_NEAR(other.GetHeadTemperature(3), 40.5, 0.11);  // blocked while 39.0 is in the ring
    other.StoreStableTemperature(3, 40.6);  // 39.0 leaves
    EXPECT_NEAR(other.GetHeadTemperature(3), 40.6, 0.11);
    other.StoreStableTemperature(8, 50.0);  // no such head: ignored
    other.StoreStableTemperature(-1, 50.0);
}

TEST_F(StatusFrames, VoltageBoardFrameGivesEveryHeadsReadingAndTemperature) {
    auto f = Sub(2, 300, 0);
    // Eight big-endian words lie at bytes 38 to 53, one per head. Values 5506 to 5513 differ
    // slightly, so a mix-up of heads would show in the raw readings.
    for (int i = 0; i < 8; ++i) wire::PutBe16(f.data() + 38 + 2 * i, uint16_t(2 * 2753 + i));
    Reseal(f);
    ASSERT_EQ(Feed(f), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(link_.GetHeadVoltageReading(i), 2 * 2753 + i);
        EXPECT_NEAR(link_.GetHeadTemperatureReading(i), 25.0, 0.15);
        // A single frame of this kind is enough to publish, whereas the single-head reports above
        // need ten.
        EXPECT_NEAR(link_.GetHeadTemperature(i), link_.GetHeadTemperatureReading(i), 0.11);
    }
}

TEST_F(StatusFrames, PulseWidthGoesToTheSharedTableAndTheVoltageState) {
    ASSERT_EQ(Feed(Sub(3, 5, 30)), 1);
    ASSERT_NE(link_.GetVoltageTable(), nullptr);
    EXPECT_EQ(link_.GetVoltageTable()[4], 30.0);
    EXPECT_EQ(Value("电压状态", "PluseWidth4"), 30.0);
    // Indexes 81 and 0 carry values of their own, 31 and 32, so a stray write into slot 4 would be
    // noticed.
    ASSERT_EQ(Feed(Sub(3, 81, 31)), 1);  // outside the table: nothing stored
    ASSERT_EQ(Feed(Sub(3, 0, 32)), 1);
    EXPECT_EQ(link_.GetVoltageTable()[4], 30.0);
}

TEST_F(StatusFrames, HeadBoardInformationNeedsItsMarkers) {
    auto f = Sub(5, 1, 0);
    f[52] = 0x34;
    f[53] = 0x12;
    f[54] = 0x56;
    f[55] = 0x78;
    Reseal(f);
    ASSERT_EQ(Feed(f), 1);
    EXPECT_EQ(link_.GetHeadBoardByte53(), 0);  // words 36-39 and 46-47 are zero
    wire::PutBe32(f.data() + 36, 1);
    f[47] = 1;
    Reseal(f);
    ASSERT_EQ(Feed(f), 1);
    EXPECT_EQ(link_.GetHeadBoardByte53(), 0x12);
    EXPECT_EQ(link_.GetHeadBoardByte52(), 0x34);
    // Bytes 52 to 55 are read lowest byte first: 34 12 56 78 becomes 0x78561234.
    EXPECT_EQ(link_.GetHeadBoardWord(), 0x78561234u);
}

TEST_F(StatusFrames, StatusWordPoseSensorsAndCounts) {
    auto f = BuildStatusFrame(*codec_, {{"Pose", 1200}, {"Sensor3", 1}, {"MBConnectStatus", 1}, {"ymoveStatus", 1}});
    wire::PutBe32(f.data() + 20, 0x0C);  // busy and edge sensor
    Reseal(f);
    // Clears the limits, so the first pose of 1200 becomes both minimum and maximum.
    link_.ResetPoseRange();
    ASSERT_EQ(Feed(f), 1);
    EXPECT_EQ(link_.GetBusyFlag(), 1);
    EXPECT_EQ(link_.GetEdgeSensorState(), 2);
    EXPECT_EQ(link_.GetPoseMaximum(), 1200);
    EXPECT_EQ(link_.GetPoseMinimum(), 1200);
    EXPECT_EQ(link_.GetSensorHistory(3), 1);
    EXPECT_EQ(link_.GetSensorHistory(4), 0);
    EXPECT_EQ(link_.GetMBConnectStatus(), 1);
    EXPECT_EQ(link_.GetYMoveStatus(), 1);
    auto g = BuildStatusFrame(*codec_, {{"Pose", -5}});
    // More frames than the counter's ceiling: 600 are handled and the count stays at 500.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(Feed(g), 1);
    EXPECT_EQ(link_.GetStatusFrameCount(), 500);
    EXPECT_EQ(link_.GetPoseMinimum(), -5);
    EXPECT_EQ(link_.GetPoseMaximum(), 1200);
    EXPECT_EQ(link_.GetSensorHistory(3), 0);
    EXPECT_EQ(link_.GetEdgeSensorState(), 1);
    const auto copy = link_.GetStatusHeaderCopy();
    ASSERT_EQ(copy.size(), 43u);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), g.begin() + 88));
}

TEST_F(StatusFrames, SingleEepromBoardsReportNoMainBoardStatus) {
    link_.SetSingleEepromMode(1);
    link_.SetBoardNumber(2);
    // Printer variant 1 with no head board: not a small-core board, so it uses the main board's EEPROM.
    codec_->setValue(link_.GetMessage("打印返回"), "PrinterTypeAndCount", 1);
    ASSERT_EQ(Feed(BuildStatusFrame(*codec_, {{"MBConnectStatus", 1}})), 1);
    EXPECT_EQ(link_.GetMBConnectStatus(), 0);
    link_.SetBoardNumber(1);
    // No frame arrives between the two reads, so the received 1 was stored all along and is masked
    // when read, depending on the board number.
    EXPECT_EQ(link_.GetMBConnectStatus(), 1);
}

TEST_F(StatusFrames, PanelKeysFollowTheKeyWord) {
    // Key bits are active low: all ones means nothing is pressed, and a cleared bit is a pressed
    // key. In the table, state 1 is pressed, 2 is released after a press, and 0 is not yet
    // pressed. The steps share one link, so their order matters.
    const uint32_t idle = 0xFFFFFFFFu;
    struct Step {
        uint32_t word;
        int quality, printPause;
    } steps[] = {
        {0, 0, 0},                                // key word 0: nothing changes
        {idle & ~(1u << 15), 1, 0},               // quality pressed
        {idle, 2, 0},                             // released
        {idle & ~(1u << 12), 2, 1},               // pause pressed
        {idle & ~(1u << 12), 2, 1},
        {idle, 2, 2},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(Feed(BuildStatusFrame(*codec_, {{"KeyWord", s.word}})), 1);
        EXPECT_EQ(link_.Keys().State(PanelKey::quality), s.quality) << std::hex << s.word;
        EXPECT_EQ(link_.Keys().State(PanelKey::printPause), s.printPause) << std::hex << s.word;
    }
    // The jog levels are the raw bits.
    ASSERT_EQ(Feed(BuildStatusFrame(*codec_, {{"KeyWord", idle & ~(1u << 21)}})), 1);
    EXPECT_EQ(link_.Keys().JogLevel(1), 0);
    EXPECT_EQ(link_.Keys().JogLevel(0), 1);
    EXPECT_EQ(link_.Keys().State(PanelKey::right), 1);
}

TEST_F(StatusFrames, PrintReturnIsDecodedIntoItsMessage) {
    auto f = linktest::BuildPrintReturn(7);
    wire::PutBe32(f.data() + 36, 42);  // curFWFrameIndex
    Reseal(f);
    ASSERT_EQ(Feed(f), 1);
    EXPECT_EQ(Value("打印返回", "ReturnFlag"), 1);
    EXPECT_EQ(Value("打印返回", "AckSequence"), 7);
    EXPECT_EQ(Value("打印返回", "curFWFrameIndex"), 42);
}

TEST_F(StatusFrames, BlockReadReplyIsCheckedGroupByGroup) {
    // 64 groups of four bytes start at byte 24, the last one at 24 + 4 * 63 = 276. Each holds a
    // big-endian address and two data bytes.
    std::vector<uint8_t> f(284, 0);
    const uint8_t head[12] = {0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x00, 0x00, 0x56, 0x78, 0x9A, 0xBC};
    std::copy(head, head + 12, f.begin());
    NetPacketHeader::SetLength(f.data(), 284);
    NetPacketHeader::SetType(f.data(), 5);
    for (int k = 0; k < 64; ++k) {
        // Addresses rise by 2 per group, from 1024 to 1150, and data byte i has the value i, so a
        // misplaced byte is easy to spot.
        wire::PutBe16(f.data() + 24 + 4 * k, uint16_t(1024 + 2 * k));
        f[size_t(26 + 4 * k)] = uint8_t(2 * k);
        f[size_t(27 + 4 * k)] = uint8_t(2 * k + 1);
    }
    Reseal(f);
    ASSERT_EQ(Feed(f), 1);
    BlockReadReply r = link_.GetBlockReadReply();
    EXPECT_EQ(r.startAddress, 1024);
    ASSERT_EQ(r.eepromBytes.size(), 128u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(r.eepromBytes[size_t(i)], i);
    ASSERT_EQ(r.flashWords.size(), 64u);
    // A flash word takes in the whole group, address included: group 1 holds 1026 (0x0402) and the
    // bytes 2 and 3, giving 0x04020203.
    EXPECT_EQ(r.flashWords[1], wire::GetBe32(f.data() + 28));
    const uint64_t serial = r.serial;

    wire::PutBe16(f.data() + 24 + 8, uint16_t(1024 + 4 + 2));  // third group 2 too high
    Reseal(f);
    ASSERT_EQ(Feed(f), 1);
    r = link_.GetBlockReadReply();
    // One wrong address empties the entire EEPROM result, while the flash words are still filled
    // from the same bytes. The serial advances either way, so it marks a new reply, not a good
    // one.
    EXPECT_TRUE(r.eepromBytes.empty());
    EXPECT_EQ(r.flashWords[2], wire::GetBe32(f.data() + 32));
    EXPECT_EQ(r.serial, serial + 1);
}

TEST(ThermistorTable, ConvertsReadingsAsTheTableSays) {
    CThermistorTable table;
    struct Case {
        uint16_t reading;
        double celsius;
        double tolerance;
    } cases[] = {{2753, 24.9987, 1e-3}, {1000, 82.40, 0.01}, {3800, -18.456, 1e-3}, {0, -100, 0},
                 {100, 100, 0},         {500, 100, 0},       {3900, -100, 0},      {4095, -100, 0},
                 {uint16_t(0xF000 | 2753), 24.9987, 1e-3}};
    // Readings beyond the ends of the table give exactly 100 or -100. The last case shows that the
    // top four bits are ignored: 0xF000 | 2753 converts like 2753.
    for (const auto& c : cases) EXPECT_NEAR(table.AdcToCelsius(c.reading), c.celsius, c.tolerance) << c.reading;
}
