// Shifting a waveform table to a head voltage: levels, slopes, base voltage word and check byte,
// and the tables that are refused untouched.
#include <gtest/gtest.h>

#include "common/Crc.h"
#include "common/DacTable.h"
#include "common/WaveVoltage.h"

namespace {

// Two segments (levels a then b, durations ta and tb) ended at word 38.
Waveform TwoSegments(uint16_t word0, uint16_t a, uint16_t ta, uint16_t b, uint16_t tb) {
    Waveform w = FilledWaveform(0xFFFF);
    for (int i = 0; i < 30; ++i) w[uint16_t(i)] = 0;
    w[0] = word0;
    w[30] = a;
    w[31] = ta;
    w[32] = 0x1111;
    w[33] = 0x2222;
    w[34] = b;
    w[35] = tb;
    w[36] = 0x3333;
    w[37] = 0x4444;
    w[255] = 0xFF00;
    return w;
}

bool CheckByteRight(const Waveform& w) {
    const WaveBlock block = WaveformToBlock(w);
    return Crc8(block.data(), 511) == block[511];
}

}  // namespace

TEST(WaveVoltage, SlopeOf600To400OverTime1000) {
    const uint32_t slope = WaveSlope(600, 400, 1000);
    EXPECT_EQ(slope & 0xFFFF, 0x6666u);
    EXPECT_EQ(slope >> 16, 0x8006u);
    EXPECT_EQ(WaveSlope(400, 600, 1000), 419430u);
    EXPECT_EQ(WaveSlope(0, 1024, 1), 0x7FFFFFFFu);  // clamped to bits 0-30
    EXPECT_EQ(WaveSlope(1024, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(WaveSlope(10, 20, 0), 0u);
}

TEST(WaveVoltage, LevelsShiftedToNewCodes600Then400GiveTheirSlope) {
    // Base 20 with the marker, target 30: a shift of 1 V. The first level moves by half of it, a
    // level below the first stays. Find the first level whose shifted code is 600.
    int first = -1;
    for (int c = 500; c < 600 && first < 0; ++c)
        if (VoltageToWaveCode(WaveCodeToVoltage(c) + 0.5) == 600) first = c;
    ASSERT_GE(first, 0);
    Waveform w = TwoSegments(0xA514, uint16_t(first), 1000, 400, 10);
    Waveform out;
    ASSERT_EQ(AdjustWaveVoltage(out, w, 30.0, false), WaveAdjust::Done);
    EXPECT_EQ(w[0], 0xA51E);
    EXPECT_EQ(w[30], 600);
    EXPECT_EQ(w[34], 400);
    EXPECT_EQ(w[32], 0x6666);
    EXPECT_EQ(w[33], 0x8006);
    EXPECT_TRUE(CheckByteRight(w));
    EXPECT_EQ(w, out);
}

TEST(WaveVoltage, EqualBaseKeepsLevelsAndSlopesButRenewsTheCheckByte) {
    Waveform w = TwoSegments(0xA514, 300, 50, 500, 60);
    Waveform before = w;
    Waveform out;
    ASSERT_EQ(AdjustWaveVoltage(out, w, 20.0, false), WaveAdjust::Done);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(w[uint16_t(i)], before[uint16_t(i)]) << i;
    EXPECT_EQ(w[255] & 0xFF00, 0xFF00);
    EXPECT_TRUE(CheckByteRight(w));
    EXPECT_EQ(out, w);
}

TEST(WaveVoltage, NoSegmentsKeepsTheSegmentWords) {
    Waveform w = FilledWaveform(0xFFFF);
    w[0] = 0xA50A;
    Waveform out;
    ASSERT_EQ(AdjustWaveVoltage(out, w, 25.0, false), WaveAdjust::Done);
    EXPECT_EQ(w[0], 0xA519);
    for (int i = 30; i < 255; ++i) EXPECT_EQ(w[uint16_t(i)], 0xFFFF) << i;
    EXPECT_TRUE(CheckByteRight(w));
}

TEST(WaveVoltage, UnmarkedTableCountsFromTwentyVoltsAndForceBaseSetsTwenty) {
    // Without the marker the shift is (x - 20) x 0.1: target 20 leaves the levels.
    Waveform plain = TwoSegments(0, 300, 50, 500, 60);
    Waveform out;
    ASSERT_EQ(AdjustWaveVoltage(out, plain, 20.0, false), WaveAdjust::Done);
    EXPECT_EQ(plain[30], 300);
    EXPECT_EQ(plain[34], 500);
    EXPECT_EQ(plain[0], 0);
    // Forced: word 0 becomes 0xA514 first, then the target is stored.
    Waveform forced = TwoSegments(0, 300, 50, 500, 60);
    ASSERT_EQ(AdjustWaveVoltage(out, forced, 24.0, true), WaveAdjust::Done);
    EXPECT_EQ(forced[0], 0xA518);
    EXPECT_EQ(forced[30], VoltageToWaveCode(WaveCodeToVoltage(300) + 0.2));
    EXPECT_EQ(forced[34], VoltageToWaveCode(WaveCodeToVoltage(500) + 0.4));
    const uint32_t slope = WaveSlope(forced[30], forced[34], 50);
    EXPECT_EQ(forced[32], slope & 0xFFFF);
    EXPECT_EQ(forced[33], slope >> 16);
    EXPECT_EQ(forced[36], 0x3333);  // last segment's slope is not touched
    EXPECT_TRUE(CheckByteRight(forced));
}

TEST(WaveVoltage, RefusedTablesStayAsTheyWere) {
    Waveform noEnd = FilledWaveform(100);  // segments run through word 255
    Waveform highLevel = TwoSegments(0xA514, 300, 50, 1500, 60);
    Waveform fine = TwoSegments(0xA514, 300, 50, 500, 60);
    struct Case {
        const char* name;
        Waveform table;
        double volts;
        WaveAdjust expected;
    } cases[] = {
        {"no end word", noEnd, 25.0, WaveAdjust::NoEndWord},
        {"target above 40", fine, 45.0, WaveAdjust::TargetOutOfRange},
        {"negative target", fine, -3.0, WaveAdjust::TargetOutOfRange},
        {"level outside the DAC table", highLevel, 25.0, WaveAdjust::UnknownLevel},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waveform before = c.table;
        Waveform out;
        out[7] = 7;
        EXPECT_EQ(AdjustWaveVoltage(out, c.table, c.volts, true), c.expected);
        EXPECT_EQ(c.table, before);
        EXPECT_EQ(out.size(), 1u);
    }
}
