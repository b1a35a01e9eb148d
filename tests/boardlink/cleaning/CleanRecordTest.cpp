// Cleaning step records: check byte, golden bytes, decoding, names in both languages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boardlink/cleaning/CleanStep.h"
#include "boardlink/link/Crc8Poly31.h"
#include "common/LangText.h"
#include "tests/common/LangModeGuard.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Uses the name of the active language. The encoder chooses the parameters by that name, so the
// language must not change between this call and the encoding.
CleanStep Step(int type)
{
    CleanStep s;
    s.stepType = static_cast<uint8_t>(type);
    s.stepName = GetCleanStepName(type);
    return s;
}

// Takes a copy on purpose: EncodeCleanStep may correct the step it is given, and the caller's step
// should stay as the test set it.
Bytes Encode(CleanStep s)
{
    Bytes out;
    EncodeCleanStep(s, out);
    return out;
}

// Needs at least ten bytes, as it reads exactly ten. The result has the layout of a full record
// with the check byte last.
Bytes WithCrc(Bytes ten)
{
    ten.push_back(Crc8Poly31(ten.data(), 10));
    return ten;
}

// Pins the checksum by a fixed value, so a mistake shared by encoder and expectation cannot hide.
// A null pointer gives 0 even with a length of 5.
TEST(Crc8Poly31, CheckValueAndLengthIsEightBits)
{
    const char* digits = "123456789";
    EXPECT_EQ(Crc8Poly31(reinterpret_cast<const uint8_t*>(digits), 9), 0xA2);
    EXPECT_EQ(Crc8Poly31(nullptr, 5), 0);
    std::vector<uint8_t> data(300, 0x5A);
    // 300 counts as 44.
    EXPECT_EQ(Crc8Poly31(data.data(), static_cast<uint8_t>(300)), Crc8Poly31(data.data(), 44));
}

struct Golden {
    const char* what;
    CleanStep step;
    Bytes record;
};

// Every record starts with the type and its complement, such as 0x04 and 0xFB, then has eight
// parameter bytes and the check byte. The first two records spell out the check byte; the others
// compute it with WithCrc. The names depend on the language, so the caller sets it first.
std::vector<Golden> Goldens()
{
    std::vector<Golden> g;
    CleanStep sleep = Step(kCleanSleep);
    sleep.sleepSeconds = 5;
    g.push_back({"sleep 5 s", sleep, {0x00, 0xFF, 0x05, 0, 0, 0, 0, 0, 0, 0, 0x09}});

    CleanStep left = Step(kCleanXMoveLeft);
    // Numbers are stored low byte first: 1000 is 0x03E8 and becomes E8 03 00 00, and 800 is 0x0320
    // and becomes 20 03 00 00.
    left.moveDistance = 1000;
    left.moveSpeed = 800;
    g.push_back({"X move left 1000 at 800", left, {0x04, 0xFB, 0xE8, 0x03, 0, 0, 0x20, 0x03, 0, 0, 0x6B}});

    CleanStep suck = Step(kCleanSuckInk);
    // The time is split: 2 whole seconds go to byte 2 and 5 tenths to byte 5, between the first
    // and the second pump word. Pump 17 is bit 1 of the second word.
    suck.suctionSeconds = 2.5;
    suck.pumpMask = {0x0001, 0x0002, 0, 0};
    g.push_back({"suck 2.5 s pumps 0 and 17", suck, WithCrc({0x07, 0xF8, 2, 0x01, 0x00, 5, 0x02, 0x00, 0, 0})});

    CleanStep flash = Step(kCleanFlash);
    // Strength and frequency share one 16-bit value, strength * 16 + frequency: 100 * 16 + 3 =
    // 1603 = 0x0643, stored as 43 06.
    flash.flashStrength = 100;
    flash.flashFrequency = 3;
    flash.flashInterval = 7;
    flash.inkStackHeight = 0x01020304;
    flash.flashSeconds = 9;
    g.push_back({"flash 100 % code 3", flash, WithCrc({0x08, 0xF7, 7, 0x43, 0x06, 0x04, 0x03, 0x02, 0x01, 9})});

    CleanStep flash50 = Step(kCleanFlash);
    flash50.flashStrength = 50;
    flash50.flashFrequency = 3;
    g.push_back({"flash 50 % code 3", flash50, WithCrc({0x08, 0xF7, 0, 0x23, 0x03, 0, 0, 0, 0, 0})});

    CleanStep strong = flash50;
    // The replacement happens before packing, so this record is equal to the one for 50 %: 50 * 16
    // + 3 = 803 = 0x0323.
    strong.flashStrength = 120;
    g.push_back({"flash 120 % stored as 50", strong, WithCrc({0x08, 0xF7, 0, 0x23, 0x03, 0, 0, 0, 0, 0})});

    CleanStep driver = Step(kCleanDeviceDriver);
    driver.outputMask = 0x80000101;
    driver.moveSpeed = 77;  // not stored for this type
    g.push_back({"device driver", driver, WithCrc({0x09, 0xF6, 0x01, 0x01, 0x00, 0x80, 0, 0, 0, 0})});

    CleanStep m5 = Step(kCleanM5MoveDown);
    m5.moveDistance = 0x00ABCDEF;
    m5.moveSpeed = 1234;  // not stored for this type
    g.push_back({"M5 move down", m5, WithCrc({0x0C, 0xF3, 0xEF, 0xCD, 0xAB, 0x00, 0, 0, 0, 0})});

    CleanStep origin = Step(kCleanZOrigin);
    // Set only to show that a type without parameters leaves its bytes at zero, whatever the step
    // holds.
    origin.moveDistance = 99;
    g.push_back({"Z goto origin", origin, WithCrc({0x03, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0})});

    CleanStep unnamed;
    unnamed.stepType = 10;
    unnamed.moveDistance = 500;
    g.push_back({"type 10 has no parameters", unnamed, WithCrc({0x0A, 0xF5, 0, 0, 0, 0, 0, 0, 0, 0})});
    return g;
}

TEST(CleanRecord, GoldenRecords)
{
    LangModeGuard chinese(false);
    for (const Golden& g : Goldens())
        EXPECT_EQ(Encode(g.step), g.record) << g.what;
}

// The type byte stays that of the sleep step while the distance and speed of an X move fill the
// parameter bytes. Changing a step therefore means changing type and name together.
TEST(CleanRecord, ParametersFollowTheNameNotTheTypeByte)
{
    LangModeGuard chinese(false);
    CleanStep s = Step(kCleanSleep);
    s.sleepSeconds = 5;
    s.moveDistance = 1000;
    s.moveSpeed = 800;
    s.stepName = GetCleanStepName(kCleanXMoveLeft);
    EXPECT_EQ(Encode(s), WithCrc({0x00, 0xFF, 0xE8, 0x03, 0, 0, 0x20, 0x03, 0, 0}));
    // A name of the other language matches nothing: no parameters.
    s.stepName = GetCleanStepName(kCleanXMoveLeft, true);
    EXPECT_EQ(Encode(s), WithCrc({0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Unlike the Encode helper, this passes the step itself and so sees the correction from 101 to 50
// written back into it.
TEST(CleanRecord, EncoderReplacesTooStrongFlashInTheStep)
{
    CleanStep s = Step(kCleanFlash);
    s.flashStrength = 101;
    Bytes out;
    EncodeCleanStep(s, out);
    EXPECT_EQ(s.flashStrength, 50);
    EXPECT_EQ(out.size(), kCleanRecordSize);
}

struct SuctionCase {
    double seconds;
    uint8_t whole;
    uint8_t tenths;
    double readBack;
};

TEST(CleanRecord, SuctionTimeKeepsTenths)
{
    // Further decimals are cut, so 3.25 comes back as 3.2. 2.3 must still give 3 tenths, although
    // 2.3 - 2 is slightly below 0.3 in binary and simple truncation of ten times that would give
    // 2.
    const SuctionCase cases[] = {
        {2.5, 2, 5, 2.5}, {3.0, 3, 0, 3.0}, {3.25, 3, 2, 3.2}, {2.3, 2, 3, 2.3},
        {0.1, 0, 1, 0.1}, {255.9, 255, 9, 255.9},
        // What the record cannot hold is stored as its limit, not wrapped.
        {1000.0, 255, 9, 255.9}, {-4.0, 0, 0, 0.0},
    };
    for (const SuctionCase& c : cases) {
        CleanStep s = Step(kCleanSuckInk);
        s.suctionSeconds = c.seconds;
        const Bytes r = Encode(s);
        EXPECT_EQ(r[2], c.whole) << c.seconds;
        EXPECT_EQ(r[5], c.tenths) << c.seconds;
        CleanStep back;
        DecodeCleanStep(back, r, 0);
        EXPECT_DOUBLE_EQ(back.suctionSeconds, c.readBack) << c.seconds;
    }
}

// Fills only the parameters that a type stores; a value the record does not hold would come back
// as zero and fail the comparison.
TEST(CleanRecord, RoundTripOfEveryType)
{
    for (bool english : {false, true}) {
        LangModeGuard language(english);
        for (int type : CleanStepTypeOrder()) {
            CleanStep s = Step(type);
            s.sleepSeconds = type == kCleanSleep ? 200 : 0;
            if (type == kCleanXMoveLeft || type == kCleanXMoveRight || type == kCleanM4MoveUp) {
                // Four different bytes with the top bit set reveal a wrong byte order, a lost byte
                // or a sign problem.
                s.moveDistance = 0xDEADBEEF;
                s.moveSpeed = 0x01020304;
            } else if (type == kCleanM5MoveUp || type == kCleanM5MoveDown || type == kCleanZMoveUp ||
                       type == kCleanS2MoveUp) {
                s.moveDistance = 123456;
            } else if (type == kCleanSuckInk) {
                s.suctionSeconds = 12.7;
                // The fourth word must be 0 here, because the record has room for three.
                s.pumpMask = {0xFFFF, 0x8001, 0x1234, 0};
            } else if (type == kCleanFlash) {
                s.flashInterval = 3;
                s.flashStrength = 77;
                s.flashFrequency = 6;
                s.inkStackHeight = 40000;
                s.flashSeconds = 250;
            } else if (type == kCleanDeviceDriver) {
                s.outputMask = 0x3FFFFFFF;
            }
            const Bytes r = Encode(s);
            ASSERT_EQ(r.size(), kCleanRecordSize);
            EXPECT_EQ(r[0] + r[1], 255);
            EXPECT_EQ(r[10], Crc8Poly31(r.data(), 10));
            CleanStep back;
            // The index is not part of the record; the decoder takes it from its last argument.
            DecodeCleanStep(back, r, 4);
            s.procedureIndex = 4;
            EXPECT_EQ(back.stepType, s.stepType);
            EXPECT_EQ(back.stepName, s.stepName);
            EXPECT_EQ(back.procedureIndex, 4);
            EXPECT_EQ(back.sleepSeconds, s.sleepSeconds);
            EXPECT_EQ(back.moveDistance, s.moveDistance) << type;
            EXPECT_EQ(back.moveSpeed, s.moveSpeed) << type;
            EXPECT_DOUBLE_EQ(back.suctionSeconds, s.suctionSeconds);
            EXPECT_EQ(back.pumpMask, s.pumpMask);
            EXPECT_EQ(back.flashInterval, s.flashInterval);
            EXPECT_EQ(back.flashStrength, s.flashStrength);
            EXPECT_EQ(back.flashFrequency, s.flashFrequency);
            EXPECT_EQ(back.inkStackHeight, s.inkStackHeight);
            EXPECT_EQ(back.flashSeconds, s.flashSeconds);
            EXPECT_EQ(back.outputMask, s.outputMask);
        }
    }
}

// Three words and the split time already use up the eight parameter bytes, so the fourth word is
// lost and reads back as 0.
TEST(CleanRecord, FourthPumpWordIsNotStored)
{
    CleanStep s = Step(kCleanSuckInk);
    s.pumpMask = {1, 2, 4, 0xFFFF};
    CleanStep back;
    DecodeCleanStep(back, Encode(s), 0);
    EXPECT_EQ(back.pumpMask, (std::array<uint16_t, 4>{1, 2, 4, 0}));
}

// Undoes strength * 16 + frequency. 1615 is 100 * 16 + 15 and is kept; 1616 would be strength 101
// and becomes 50; 15 would be strength 0 and also becomes 50. The frequency is kept in each case.
TEST(CleanRecord, DecodedFlashStrengthOutsideOneToHundredIsFifty)
{
    struct Case {
        uint16_t v;
        uint16_t strength;
        uint8_t frequency;
    };
    const Case cases[] = {{1603, 100, 3}, {1615, 100, 15}, {1616, 50, 0}, {15, 50, 15}, {16, 1, 0}, {0x0323, 50, 3}};
    for (const Case& c : cases) {
        Bytes r = {0x08, 0xF7, 0, static_cast<uint8_t>(c.v), static_cast<uint8_t>(c.v >> 8), 0, 0, 0, 0, 0, 0};
        CleanStep s;
        DecodeCleanStep(s, r, 0);
        EXPECT_EQ(s.flashStrength, c.strength) << c.v;
        EXPECT_EQ(s.flashFrequency, c.frequency) << c.v;
    }
}

TEST(CleanRecord, UnknownTypesDecodeWithoutNameOrParameters)
{
    for (uint8_t type : {10, 15, 200}) {
        // The parameter bytes are not zero, so the zero distance checked below shows that they are
        // ignored for these types. The cast is needed because ~ works on an int.
        Bytes r = {type, static_cast<uint8_t>(~type), 1, 2, 3, 4, 5, 6, 7, 8, 0};
        CleanStep s;
        DecodeCleanStep(s, r, 2);
        EXPECT_EQ(s.stepType, type);
        EXPECT_TRUE(s.stepName.empty());
        EXPECT_EQ(s.moveDistance, 0u);
        EXPECT_EQ(s.Describe(4), type == 10 ? "0" : "");
    }
}

// The distance needs four bytes, but only 0x10 and 0x20 are there. The two absent high bytes read
// as 0, which gives 0x2010.
TEST(CleanRecord, ShortRecordsCountMissingBytesAsZero)
{
    const Bytes r = {kCleanM5MoveUp, 6, 0x10, 0x20};
    CleanStep s;
    DecodeCleanStep(s, r, 0);
    EXPECT_EQ(s.moveDistance, 0x2010u);
}

// The lookup matches the exact text of the active language: a trailing space or the name in the
// other language gives -1.
TEST(CleanStepNames, BothLanguagesAndLookup)
{
    EXPECT_EQ(GetCleanStepName(kCleanXMoveRight, true), "X move right");
    EXPECT_EQ(GetCleanStepName(kCleanXMoveRight, false), "小车反向移动");
    EXPECT_EQ(GetCleanStepName(kCleanS2MoveUp, false), "刮片2正向移动");
    EXPECT_TRUE(GetCleanStepName(10, true).empty());
    {
        LangModeGuard english(true);
        EXPECT_EQ(FindCleanStepType("X goto Orgin"), kCleanXOrigin);
        EXPECT_EQ(FindCleanStepType("小车回原点"), -1);
        EXPECT_EQ(FindCleanStepType("X goto Orgin "), -1);
    }
    LangModeGuard chinese(false);
    EXPECT_EQ(FindCleanStepType("普通设备驱动"), kCleanDeviceDriver);
    EXPECT_EQ(FindCleanStepType("common device driver"), -1);
    CleanStep fresh;
    EXPECT_EQ(fresh.xResolution, 720.0);
    EXPECT_TRUE(fresh.stepName.empty());
    EXPECT_EQ(fresh.moveDistance, 0u);
}

TEST(CleanStepDescribe, TextsOfTheTypes)
{
    LangModeGuard english(true);
    CleanStep sleep = Step(kCleanSleep);
    sleep.sleepSeconds = 5;
    EXPECT_EQ(sleep.Describe(0), "Duration:5Second");
    CleanStep left = Step(kCleanXMoveLeft);
    // X moves are shown in millimetres at the default resolution of 720 per inch: 720 / 720 * 25.4
    // = 25.40, and 1440 gives 50.80.
    left.moveDistance = 720;
    left.moveSpeed = 1440;
    EXPECT_EQ(left.Describe(0), "Distance:25.40, Speed: 50.80");
    CleanStep suck = Step(kCleanSuckInk);
    suck.pumpMask[0] = 0x1;
    suck.suctionSeconds = 2.5;
    // The argument is the number of pumps to list. They are counted from 1 in the text, so mask
    // bit 0 is pump 1.
    EXPECT_EQ(suck.Describe(2), "Ink absorption pump1Open,Ink absorption pump2Close,Ink absorption2.5Second");
    CleanStep driver = Step(kCleanDeviceDriver);
    // Bits 0 and 8 each give a connector text, while bit 31 adds nothing to the description.
    driver.outputMask = (1u << 0) | (1u << 8) | (1u << 31);
    EXPECT_EQ(driver.Describe(0), "J20.1,J110.1,");
    CleanStep flash = Step(kCleanFlash);
    flash.flashSeconds = 3;
    flash.flashFrequency = 2;
    flash.flashStrength = 80;
    flash.inkStackHeight = 1500;
    EXPECT_EQ(flash.Describe(0),
              "Flash spray time:3Second,Flash spray frequency:2K,Flash spray strength:80%,Z height:1500");
    LangModeGuard chinese(false);
    CleanStep m4 = Step(kCleanM4MoveUp);
    // M4 shows its distance and speed as plain numbers, without the conversion used for X.
    m4.moveDistance = 300;
    m4.moveSpeed = 800;
    EXPECT_EQ(m4.Describe(0), "脉冲: 300, 速度: 800");
    EXPECT_EQ(Step(kCleanZOrigin).Describe(0), "墨栈回原点");
    // The step was named while English was active, so it needs the Chinese name before it is
    // described again.
    suck.stepName = GetCleanStepName(kCleanSuckInk);
    EXPECT_EQ(suck.Describe(1), "吸墨泵1开, 吸墨2.5秒钟");
}

}  // namespace
