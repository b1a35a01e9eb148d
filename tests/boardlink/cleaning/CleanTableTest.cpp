// The cleaning table in the settings image: layout around the reserved range, reading back,
// check failures with the re-read question, earlier-form records, bounds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanTable.h"
#include "boardlink/cleaning/CleanTableReader.h"
#include "boardlink/link/Crc8Poly31.h"
#include "common/LangText.h"
#include "tests/common/LangModeGuard.h"

namespace {

using Image = std::vector<uint8_t>;

// The name follows the current language, as in the reader, so a test that sets a LangModeGuard has
// to do it before it builds its steps. The seconds are stored in one byte, hence the % 200 in
// Table.
CleanStep Sleep(int seconds)
{
    CleanStep s;
    s.stepType = kCleanSleep;
    s.stepName = GetCleanStepName(kCleanSleep);
    s.sleepSeconds = static_cast<uint8_t>(seconds);
    return s;
}

CleanStep Move(int type, uint32_t distance, uint32_t speed = 0)
{
    CleanStep s;
    s.stepType = static_cast<uint8_t>(type);
    s.stepName = GetCleanStepName(type);
    s.moveDistance = distance;
    s.moveSpeed = speed;
    return s;
}

// Procedures of the given step counts; step k of procedure p sleeps (p + k) % 200 seconds.
CleanProcedureTable Table(const std::vector<int>& counts)
{
    CleanProcedureTable t;
    for (size_t p = 0; p < counts.size(); ++p) {
        CleanProcedure proc;
        // Neighbouring records get different contents, so one read from the wrong place is
        // noticed: step 17 of procedure 2 sleeps 19 seconds.
        for (int k = 0; k < counts[p]; ++k)
            proc.push_back(Sleep(static_cast<int>((p + static_cast<size_t>(k)) % 200)));
        t.push_back(proc);
    }
    return t;
}

Image Blank(uint8_t fill = 0x00) { return Image(kCleanImageSize, fill); }

int32_t Count(const Image& image, int at)
{
    // Little-endian, lowest byte first. The top byte is widened to unsigned before the shift, so a
    // value with its high bit set doesn't overflow an int.
    return static_cast<int32_t>(image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
                                (static_cast<uint32_t>(image[at + 3]) << 24));
}

bool IsRecordAt(const Image& image, int at, uint8_t type)
{
    // A complement record is 11 bytes: the type, its bitwise complement, eight bytes of data, and
    // a CRC over the first ten.
    return image[at] == type && image[at + 1] == static_cast<uint8_t>(~type) &&
           image[at + 10] == Crc8Poly31(image.data() + at, 10);
}

void ExpectSameSteps(const CleanProcedureTable& a, const CleanProcedureTable& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t p = 0; p < a.size(); ++p) {
        ASSERT_EQ(a[p].size(), b[p].size()) << p;
        for (size_t k = 0; k < a[p].size(); ++k) {
            EXPECT_EQ(a[p][k].stepType, b[p][k].stepType);
            EXPECT_EQ(a[p][k].stepName, b[p][k].stepName);
            EXPECT_EQ(a[p][k].sleepSeconds, b[p][k].sleepSeconds);
            EXPECT_EQ(a[p][k].moveDistance, b[p][k].moveDistance);
            EXPECT_EQ(a[p][k].moveSpeed, b[p][k].moveSpeed);
            // Checked on b alone, because the tables built by hand leave the index unset; the
            // table that was read must therefore be the second argument.
            EXPECT_EQ(b[p][k].procedureIndex, static_cast<int>(p));
        }
    }
}

CleanTableRead Read(Image& image, int procedures, CleanTableReadHooks hooks = {})
{
    return ReadCleanTable(image, procedures, hooks);
}

TEST(CleanTableLayout, PlacementRule)
{
    struct Case {
        int p, length, placed;
    };
    // A field that would touch byte 2289 or 2290 is moved up by 1710, and others stay. Four bytes
    // at 2285 end at 2288 and stay; at 2286 they would reach 2289, so they go to 3996. For 11
    // bytes the last place that fits is 2278, and 2279 becomes 3989. Place 2291 is already past
    // the two bytes and stays.
    const Case cases[] = {
        {2285, 4, 2285}, {2286, 4, 3996}, {2288, 4, 3998}, {2290, 4, 4000}, {2291, 4, 2291},
        {2278, 11, 2278}, {2279, 11, 3989}, {2289, 11, 3999}, {2290, 11, 4000}, {2291, 11, 2291},
        {1100, 4, 1100}, {4000, 11, 4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceCleanField(c.p, c.length), c.placed) << c.p << "+" << c.length;
}

TEST(CleanTableLayout, EmptyTableOfSixProcedures)
{
    Image image = Blank(0xEE);
    CleanProcedureTable t(6);
    CleanTableWrite w = EncodeCleanTable(t, image);
    ASSERT_EQ(w.status, CleanTableStatus::Ok);
    // Six zero counts of four bytes fill 1100 to 1123; the bytes at 1099 and 1124 must keep the
    // fill.
    for (int at = 1100; at < 1124; ++at)
        EXPECT_EQ(image[at], 0) << at;
    EXPECT_EQ(image[1099], 0xEE);
    EXPECT_EQ(image[1124], 0xEE);
    ASSERT_EQ(w.ranges.size(), 1u);
    EXPECT_EQ(w.ranges[0].begin, 1100);
    EXPECT_EQ(w.ranges[0].end, 1124);
}

TEST(CleanTableLayout, OneSleepStepGolden)
{
    Image image = Blank(0xEE);
    CleanProcedureTable t = {{Sleep(5)}};
    ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
    // Written out in full so that the layout is checked without the CRC function: count 1 in four
    // bytes, type 0, its complement 0xFF, 5 seconds, seven zero bytes, and check byte 0x09.
    const Image expected = {0x01, 0, 0, 0, 0x00, 0xFF, 0x05, 0, 0, 0, 0, 0, 0, 0, 0x09};
    EXPECT_EQ(Image(image.begin() + 1100, image.begin() + 1115), expected);
    EXPECT_EQ(image[1115], 0xEE);
}

TEST(CleanTableLayout, RecordThatWouldCoverTheReservedBytesMoves)
{
    // 40, 50, 30 steps: the third count at 2098, its records from 2102; record 17 would start
    // at 2289 and lies at 3999, the rest follows it.
    Image image = Blank(0xEE);
    // Each procedure takes 4 + 11 * steps bytes: 1100 + 444 + 554 = 2098.
    CleanProcedureTable t = Table({40, 50, 30});
    CleanTableWrite w = EncodeCleanTable(t, image);
    ASSERT_EQ(w.status, CleanTableStatus::Ok);
    EXPECT_EQ(Count(image, 2098), 30);
    // Record 16 starts at 2278 and ends at 2288, the last place that fits before the reserved
    // bytes.
    EXPECT_TRUE(IsRecordAt(image, 2102 + 11 * 16, kCleanSleep));
    EXPECT_EQ(image[2102 + 11 * 16 + 2], (2 + 16) % 200);
    EXPECT_TRUE(IsRecordAt(image, 3999, kCleanSleep));
    EXPECT_EQ(image[3999 + 2], 2 + 17);
    EXPECT_TRUE(IsRecordAt(image, 3999 + 11 * 12, kCleanSleep));
    for (int at = 2289; at < 3999; ++at)
        ASSERT_EQ(image[at], 0xEE) << at;
    ASSERT_EQ(w.ranges.size(), 2u);
    EXPECT_EQ(w.ranges[0].begin, 1100);
    EXPECT_EQ(w.ranges[0].end, 2289);
    EXPECT_EQ(w.ranges[1].begin, 3999);
    EXPECT_EQ(w.ranges[1].end, 3999 + 13 * 11);

    ExpectSameSteps(t, Read(image, 3).table);
}

TEST(CleanTableLayout, RecordAt2279MovesTo3989)
{
    // Six procedures with 105 records before a record of the sixth.
    Image image = Blank();
    // Five procedures of 20 steps take 5 * 224 bytes, so the sixth count is at 2220 and its
    // records start at 2224. The fifth record is at 2268, and the sixth would be at 2279 and cover
    // byte 2289.
    CleanProcedureTable t = Table({20, 20, 20, 20, 20, 7});
    CleanTableWrite w = EncodeCleanTable(t, image);
    ASSERT_EQ(w.status, CleanTableStatus::Ok);
    EXPECT_EQ(Count(image, 1100 + 5 * 4 + 100 * 11), 7);
    EXPECT_TRUE(IsRecordAt(image, 2268, kCleanSleep));
    EXPECT_TRUE(IsRecordAt(image, 3989, kCleanSleep));
    EXPECT_TRUE(IsRecordAt(image, 4000, kCleanSleep));
    EXPECT_EQ(w.ranges[0].end, 2279);
    EXPECT_EQ(w.ranges[1].begin, 3989);
    EXPECT_EQ(w.ranges[1].end, 3989 + 2 * 11);
    ExpectSameSteps(t, Read(image, 6).table);
}

TEST(CleanTableLayout, CountThatWouldCoverTheReservedBytesMoves)
{
    {
        // Three procedures with 107 steps: the fourth count would start at 2289.
        Image image = Blank();
        CleanProcedureTable t = Table({40, 40, 27, 3});
        ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
        EXPECT_EQ(Count(image, 3999), 3);
        EXPECT_TRUE(IsRecordAt(image, 4003, kCleanSleep));
        ExpectSameSteps(t, Read(image, 4).table);
    }
    {
        // Eleven procedures with 104 steps: the twelfth count would start at 2288.
        Image image = Blank();
        std::vector<int> counts(11, 10);
        counts[10] = 4;
        counts.push_back(2);
        CleanProcedureTable t = Table(counts);
        CleanTableWrite w = EncodeCleanTable(t, image);
        ASSERT_EQ(w.status, CleanTableStatus::Ok);
        EXPECT_EQ(Count(image, 3998), 2);
        EXPECT_TRUE(IsRecordAt(image, 4002, kCleanSleep));
        // Byte 2288 is free, but a count isn't split, so the first range ends before it.
        EXPECT_EQ(w.ranges[0].end, 2288);
        EXPECT_EQ(w.ranges[1].begin, 3998);
        ExpectSameSteps(t, Read(image, 12).table);
    }
}

TEST(CleanTableLayout, RefusesWhatTheStoredFormCannotHold)
{
    Image image = Blank(0xEE);
    CleanProcedureTable tooLong = Table({3, 100});
    EXPECT_EQ(EncodeCleanTable(tooLong, image).status, CleanTableStatus::TooManySteps);
    // No procedure here is too long by itself; seven of them, each 4 + 99 * 11 = 1093 bytes, are
    // too much for the image, while the six below fit.
    CleanProcedureTable tooBig = Table({99, 99, 99, 99, 99, 99, 99});
    EXPECT_EQ(EncodeCleanTable(tooBig, image).status, CleanTableStatus::TooLarge);
    // A refused table leaves the image as it was, so a failed save can't leave half a table
    // behind.
    EXPECT_EQ(image, Blank(0xEE));
    CleanProcedureTable fits = Table({99, 99, 99, 99, 99, 99});
    EXPECT_EQ(EncodeCleanTable(fits, image).status, CleanTableStatus::Ok);
    ExpectSameSteps(fits, Read(image, 6).table);
}

TEST(CleanTableRead, ErasedImageGivesEmptyVerifiedProcedures)
{
    // Four 0xFF bytes read as -1, which is no valid count, so each procedure is empty without a
    // question.
    Image image = Blank(0xFF);
    int asked = 0;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string&, const std::string&) { return ++asked, false; };
    CleanTableRead r = Read(image, 6, hooks);
    EXPECT_TRUE(r.verified);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(r.table.size(), 6u);
    for (const CleanProcedure& p : r.table)
        EXPECT_TRUE(p.empty());
}

TEST(CleanTableRead, CountsOutsideOneToNinetyNineGiveEmptyProcedures)
{
    Image image = Blank();
    CleanProcedureTable t = Table({1, 1});
    ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
    // First count 100: empty, and the next count is read right behind it.
    Image bad = Blank();
    bad[1100] = 100;
    bad[1104] = 1;
    std::copy(image.begin() + 1104, image.begin() + 1115, bad.begin() + 1108);
    CleanTableRead r = Read(bad, 2);
    EXPECT_TRUE(r.table[0].empty());
    ASSERT_EQ(r.table[1].size(), 1u);
    // The index comes from the place in the image; the record itself was encoded for procedure 0.
    EXPECT_EQ(r.table[1][0].procedureIndex, 1);
}

struct Prompted {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
};

TEST(CleanTableRead, BadCheckByteAsksAndNoKeepsEarlierProcedures)
{
    LangModeGuard english(true);
    Image image = Blank();
    CleanProcedureTable t = Table({2, 3, 1});
    ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
    // Second record of procedure 1 gets a wrong check byte.
    const int at = 1100 + 4 + 22 + 4 + 11;
    image[at + 10] ^= 0x01;
    Prompted shown;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string& text, const std::string& caption) {
        shown.texts.push_back(text);
        shown.captions.push_back(caption);
        return false;
    };
    CleanTableRead r = Read(image, 3, hooks);
    EXPECT_FALSE(r.verified);
    ASSERT_EQ(shown.texts.size(), 1u);
    std::string bytes;
    for (int i = 0; i < 11; ++i)
        bytes += std::to_string(image[at + i]) + ":";
    EXPECT_EQ(shown.texts[0], "Cleaning check failed:1->" + bytes + "2\n" +
                                  "Whether to reread the cleaning configuration？\n");
    EXPECT_EQ(shown.captions[0], "Cleaning configuration read verification failed");
    ASSERT_EQ(r.table.size(), 3u);
    EXPECT_EQ(r.table[0].size(), 2u);
    // One bad record empties its whole procedure, even the good first one, and after a no the
    // later procedures stay empty too, though their bytes are intact.
    EXPECT_TRUE(r.table[1].empty());
    EXPECT_TRUE(r.table[2].empty());
}

TEST(CleanTableRead, YesReadsAgainFromTheStart)
{
    LangModeGuard chinese(false);
    Image image = Blank();
    CleanProcedureTable t = Table({2, 3, 1});
    ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
    const Image good = image;
    image[1100 + 4 + 2] ^= 0x40;  // first record of procedure 0
    std::vector<std::string> texts;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string& text, const std::string& caption) {
        texts.push_back(text);
        EXPECT_EQ(caption, "清洗配置读取校验失败");
        image = good;  // the second read sees a sound image
        return true;
    };
    CleanTableRead r = Read(image, 3, hooks);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("清洗校验失败: 0->", 0), 0u);
    EXPECT_NE(texts[0].find("是否重新读取清洗配置？\n"), std::string::npos);
    // The result is that of the last read, so the first failure leaves no trace in it.
    EXPECT_TRUE(r.verified);
    ExpectSameSteps(t, r.table);
}

TEST(CleanTableRead, ReportStopsGrowingPastTwoHundredCharacters)
{
    LangModeGuard english(true);
    Image image = Blank();
    CleanProcedureTable t = Table({30});
    ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
    // Spoils every check byte. The reader goes on to the next record after a bad one, so the
    // failures of one procedure are collected in one text.
    for (int k = 0; k < 30; ++k)
        image[1104 + 11 * k + 10] ^= 0xFF;
    std::string text;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string& s, const std::string&) { return text = s, false; };
    CleanTableRead r = Read(image, 1, hooks);
    EXPECT_FALSE(r.verified);
    // A report line is a little over 50 characters here, so the fourth one passes 200. The
    // question ends with a line break as well, which makes five.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    // Lines are added while the text is at most 200 characters: a few lines, not thirty.
    EXPECT_GE(lines, 3u);
    EXPECT_LT(lines, 6u);
    EXPECT_TRUE(r.table[0].empty());
}

std::vector<uint8_t> EarlierRecord(std::vector<uint8_t> withoutCheck)
{
    // The second byte is the length of the record with its check byte, so callers pass 0 there. It
    // has to be set before the CRC, which covers it: three bytes of sleep data become length 4.
    withoutCheck[1] = static_cast<uint8_t>(withoutCheck.size() + 1);
    withoutCheck.push_back(Crc8Poly31(withoutCheck.data(), static_cast<uint8_t>(withoutCheck.size())));
    return withoutCheck;
}

TEST(CleanTableRead, EarlierFormRecordsUntilTheFirstComplementRecord)
{
    Image image = Blank(0xEE);
    std::vector<uint8_t> bytes = {3, 0, 0, 0};  // count 3
    const auto m5 = EarlierRecord({kCleanM5MoveUp, 0, 0x10, 0x27, 0, 0});  // 10000 pulses, 7 bytes
    const auto sleep = EarlierRecord({kCleanSleep, 0, 4});                 // 4 bytes
    bytes.insert(bytes.end(), m5.begin(), m5.end());
    bytes.insert(bytes.end(), sleep.begin(), sleep.end());
    // The first record whose second byte is the complement of its type ends the earlier form; from
    // then on records are taken as 11 bytes, in later procedures too.
    CleanStep driver = Move(kCleanDeviceDriver, 0);
    driver.outputMask = 0x100;
    const auto record = EncodeCleanStep(driver);
    bytes.insert(bytes.end(), record.begin(), record.end());
    // Procedure 1: an earlier-form record after a complement record is read as 11 bytes.
    const std::vector<uint8_t> second = {1, 0, 0, 0};
    bytes.insert(bytes.end(), second.begin(), second.end());
    // Just four bytes long, so an 11-byte read takes in seven bytes of 0xEE fill and the check
    // fails.
    const auto late = EarlierRecord({kCleanSleep, 0, 9});
    bytes.insert(bytes.end(), late.begin(), late.end());
    // From 1100: count 3, seven bytes, four bytes, then the 11-byte record at 1115. The next count
    // lies at 1126 and the late record at 1130.
    std::copy(bytes.begin(), bytes.end(), image.begin() + 1100);

    int asked = 0;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string&, const std::string&) { return ++asked, false; };
    CleanTableRead r = Read(image, 2, hooks);
    ASSERT_EQ(r.table[0].size(), 3u);
    EXPECT_EQ(r.table[0][0].moveDistance, 10000u);
    EXPECT_EQ(r.table[0][1].sleepSeconds, 4);
    EXPECT_EQ(r.table[0][2].outputMask, 0x100u);
    EXPECT_EQ(asked, 1);  // procedure 1's record fails as an 11-byte record
    EXPECT_FALSE(r.verified);
    EXPECT_TRUE(r.table[1].empty());
}

TEST(CleanTableRead, ZeroLengthEarlierRecordIsBad)
{
    Image image = Blank();
    image[1100] = 1;
    image[1104] = kCleanSleep;
    // A length of zero would never move the reader forward, so it has to count as a failed record.
    image[1105] = 0;
    int asked = 0;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string&, const std::string&) { return ++asked, false; };
    EXPECT_FALSE(Read(image, 1, hooks).verified);
    EXPECT_EQ(asked, 1);
}

TEST(CleanTableRead, RecordsNeverReadPastTheImage)
{
    // 99 earlier-form records of 255 bytes each would need 25 KB: the read stops at the end of
    // the image and the record cut there counts as bad.
    Image image = Blank();
    image[1100] = 99;
    for (int at = 1104; at + 1 < kCleanImageSize; at += 255) {
        image[at] = kCleanSleep;
        image[at + 1] = 255;
    }
    std::string text;
    CleanTableReadHooks hooks;
    hooks.askReread = [&](const std::string& s, const std::string&) { return text = s, false; };
    CleanTableRead r = Read(image, 2, hooks);
    EXPECT_FALSE(r.verified);
    EXPECT_EQ(r.table.size(), 2u);
}

TEST(CleanTableRead, CountAtTheVeryEndOfASmallImageIsEmpty)
{
    // Just two of the four count bytes exist, which makes the procedure empty but isn't a failed
    // check.
    Image image(1102, 0x01);
    CleanTableRead r = Read(image, 3);
    EXPECT_TRUE(r.verified);
    ASSERT_EQ(r.table.size(), 3u);
    EXPECT_TRUE(r.table[0].empty());
}

TEST(CleanTableRead, FetchesEveryUsedByteFromTheBoardFirst)
{
    Image board = Blank();
    CleanProcedureTable t = Table({2, 0, 1});
    ASSERT_EQ(EncodeCleanTable(t, board).status, CleanTableStatus::Ok);
    // Starts erased: a byte decoded before it was fetched would read as 0xFF and spoil the result.
    Image image = Blank(0xFF);
    std::set<int> fetched;
    CleanTableReadHooks hooks;
    hooks.fetchByte = [&](int address) {
        fetched.insert(address);
        image[address] = board[address];
    };
    CleanTableRead r = ReadCleanTable(image, 3, hooks);
    EXPECT_TRUE(r.verified);
    ExpectSameSteps(t, r.table);
    // Three counts and three records are 12 + 33 = 45 bytes, and 1100 to 1144 are 45 addresses, so
    // nothing is left out and nothing more is fetched. The set ignores repeated fetches.
    EXPECT_EQ(fetched.size(), 4u * 3 + 11u * 3);
    EXPECT_EQ(*fetched.begin(), 1100);
    EXPECT_EQ(*fetched.rbegin(), 1100 + 12 + 33 - 1);
}

TEST(CleanTableRead, RoundTripOfMixedSteps)
{
    LangModeGuard english(true);
    // Procedures 1, 3 and 4 stay empty, so the reader has to step over empty counts between filled
    // ones.
    CleanProcedureTable t(6);
    t[0] = {Move(kCleanXOrigin, 0), Move(kCleanXMoveLeft, 20000, 900), Move(kCleanXMoveRight, 20000, 900)};
    t[2] = {Move(kCleanZMoveUp, 3000), Sleep(3), Move(kCleanM4MoveUp, 10, 100), Move(kCleanS2MoveUp, 7)};
    t[5] = {Move(kCleanM5Origin, 0), Move(kCleanM5MoveDown, 12), Move(kCleanZOrigin, 0)};
    Image image = Blank(0xFF);
    ASSERT_EQ(EncodeCleanTable(t, image).status, CleanTableStatus::Ok);
    CleanTableRead r = Read(image, 6);
    EXPECT_TRUE(r.verified);
    ExpectSameSteps(t, r.table);
}

}  // namespace
