/*
 * Checks the ink drop counter that keeps one 104-byte file a day, and the fixed-size records of
 * parameter changes. Load reads the file of the clock's current day, StartBaseline marks the start
 * of a job and returns a pointer to the live counters, and Save writes them back. When the day
 * changes, Save or CloseDayIfChanged finishes the old file and moves to the new day, while the
 * job's totals go on. The tests drive this with a fake clock in UTC and read the files back byte
 * by byte. The last tests check the layout, name cutting and reading of ParmChangeRecord, and the
 * time text.
 */
#include "boardlink/records/InkDayCounter.h"
#include "boardlink/writeback/ParmChangeRecord.h"
#include "common/TextConvert.h"
#include "platform/os/Clock.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int64_t kMar5 = 1772705400000;  // 2026-03-05 10:10:00 UTC
constexpr int64_t kDay = 86400000;

// A missing file gives an empty vector, the same as an empty file; callers tell the cases apart by
// size.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the value from the highest byte down, so the low byte comes first in the file whatever
// the host's byte order: 34 12 followed by zeros is 0x1234.
uint64_t Le64(const std::vector<uint8_t>& v, size_t at)
{
    uint64_t x = 0;
    for (int i = 7; i >= 0; --i)
        x = x << 8 | v[at + i];
    return x;
}

// Opening cuts an existing file to nothing, so an empty vector leaves a file of 0 bytes. The
// stream closes at the end of the statement, and the data can be read at once.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class InkDayTest : public ProgramFolderTest {
protected:
    ScopedTimeZone utc_{"UTC0"};
    platform::FakeClock clock_{0, kMar5};
    platform::ScopedClock scoped_{clock_};
};

} // namespace

TEST_F(InkDayTest, FirstSaveCreatesTodaysFileWithPaddedDate)
{
    InkDayCounter ink;
    ink.Load(0x1234);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(ink.m_record.counts[k][s], 0u);
    ink.m_record.counts[2][1] = 99; // cyan middle drops
    ink.Save();
    const std::string path = Data("temp/20260305");
    EXPECT_EQ(ink.DayFilePath(), path);
    const auto bytes = ReadAll(path);
    // 8 bytes for the value given to Load, then 4 colours of 3 drop sizes at 8 bytes each: 8 + 96
    // = 104.
    ASSERT_EQ(bytes.size(), 104u);
    EXPECT_EQ(Le64(bytes, 0), 0x1234u);
    EXPECT_EQ(Le64(bytes, 16 + 48), 99u); // 16 + 24 * 2
}

TEST_F(InkDayTest, LoadTakesOnlyAFileOfExactly104Bytes)
{
    std::filesystem::create_directories(Data("temp"));
    std::vector<uint8_t> good(104, 0);
    good[8] = 7;  // yellow big
    // Black is colour 3 and small is size 2: 8 + 3 * 24 + 2 * 8 = 96.
    good[96] = 5; // black small
    WriteBytes(Data("temp/20260305"), good);
    InkDayCounter ink;
    ink.Load(1);
    EXPECT_EQ(ink.m_record.counts[0][0], 7u);
    EXPECT_EQ(ink.m_record.counts[3][2], 5u);

    for (size_t size : {103u, 105u}) {
        // The bytes are 0xFF, so even a partial read would change the 7 that must stay from the
        // good file.
        WriteBytes(Data("temp/20260305"), std::vector<uint8_t>(size, 0xFF));
        ink.Load(1);
        EXPECT_EQ(ink.m_record.counts[0][0], 7u) << size << " bytes leave the record";
    }
    WriteBytes(Data("temp/20260305"), {});
    ink.Load(1);
    EXPECT_EQ(ink.m_record.counts[0][0], 0u) << "an empty file zeroes the record";
    // Saving after the empty file writes a full record again, so the next Load accepts it.
    ink.Save();
    EXPECT_EQ(ReadAll(Data("temp/20260305")).size(), 104u);
}

TEST_F(InkDayTest, BaselineCounts)
{
    InkDayCounter ink;
    ink.Load(1);
    ink.m_record.counts[0][0] = 100;
    uint64_t* counts = ink.StartBaseline();
    // The pointer goes straight into the record, so what is added through it is what Save writes.
    // It is indexed by colour * 3 + size and must not outlive the counter.
    EXPECT_EQ(counts, &ink.m_record.counts[0][0]);
    EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 0u);
    counts[0] += 5;      // Y big
    counts[3 * 3] += 7;  // K big
    counts[1 * 3 + 1] += 2; // M middle
    counts[2 * 3 + 2] += 3; // C small
    // The sum runs over the colours for one size: 5 yellow + 7 black. The 100 counted before the
    // baseline stay out.
    EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 12u);
    EXPECT_EQ(ink.GetMiddleDropsSinceBaseline(), 2u);
    EXPECT_EQ(ink.GetSmallDropsSinceBaseline(), 3u);
}

TEST_F(InkDayTest, DayChangeCarriesTheJobsDropsAndStartsANewFile)
{
    InkDayCounter ink;
    ink.Load(9);
    // These drops belong to the day but not to the job; they are in the old file's 1040 and must
    // not be carried over.
    ink.m_record.counts[1][0] = 1000; // earlier today
    ink.StartBaseline();
    ink.m_record.counts[1][0] += 40;
    ink.m_record.counts[0][2] += 6;
    ink.Save();
    EXPECT_EQ(Le64(ReadAll(Data("temp/20260305")), 8 + 24), 1040u);

    clock_.Advance(kDay); // past midnight
    // This save notices the new date, so it finishes the old file and starts the new one with zero
    // counters under the same first value, 9.
    ink.Save();
    EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 40u) << "the carried counts alone";
    EXPECT_EQ(ink.GetSmallDropsSinceBaseline(), 6u);
    const auto next = ReadAll(Data("temp/20260306"));
    ASSERT_EQ(next.size(), 104u);
    EXPECT_EQ(Le64(next, 0), 9u);
    for (size_t at = 8; at < 104; at += 8)
        EXPECT_EQ(Le64(next, at), 0u);
    EXPECT_EQ(Le64(ReadAll(Data("temp/20260305")), 8 + 24), 1040u) << "yesterday's file stays";

    ink.m_record.counts[1][0] += 10;
    // 40 carried from the old day plus 10 counted since.
    EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 50u);
    // A new baseline drops the carried counts as well; otherwise the next job would start at 50.
    ink.StartBaseline();
    EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 0u);
}

// Drops fired across midnight: 100 saved and 50 more before, 30 after. The window closes the day
// within a second of midnight, so each day's file holds that day's drops; without that close,
// the first save after midnight still writes the ended day's file before starting the new one.
TEST_F(InkDayTest, DropsAcrossMidnightGoToTheirOwnDaysFile)
{
    for (bool closedAtMidnight : {true, false}) {
        SCOPED_TRACE(closedAtMidnight);
        // The folder isn't made again here, so the counter has to create it itself.
        std::filesystem::remove_all(Data("temp"));
        clock_.SetWall(kMar5 + 13 * 3600000 + 49 * 60000);  // 23:59
        InkDayCounter ink;
        ink.Load(3);
        uint64_t* counts = ink.StartBaseline();
        counts[0] += 100;  // Y big
        ink.Save();
        counts[0] += 50;
        clock_.Advance(60000 + 1000);  // 00:00:01
        if (closedAtMidnight) {
            // The first call closes the day and the second finds nothing left to close, so a timer
            // can call it repeatedly. The counts pointer stays usable afterwards.
            EXPECT_TRUE(ink.CloseDayIfChanged());
            EXPECT_FALSE(ink.CloseDayIfChanged());
        }
        counts[0] += 30;
        ink.Save();
        const uint64_t ended = Le64(ReadAll(Data("temp/20260305")), 8);
        const uint64_t next = Le64(ReadAll(Data("temp/20260306")), 8);
        // With the close, the old file gets 100 + 50 and the new one 30. Without it, the first
        // save can't tell when the 30 were fired and puts all 180 in the old file.
        EXPECT_EQ(ended, closedAtMidnight ? 150u : 180u);
        EXPECT_EQ(next, closedAtMidnight ? 30u : 0u);
        EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 180u) << "the job keeps all its drops";
        // By now the new day is open in both variants, so these 20 go only to its file and the
        // ended one stays as it was.
        counts[0] += 20;
        ink.Save();
        EXPECT_EQ(Le64(ReadAll(Data("temp/20260305")), 8), ended);
        EXPECT_EQ(Le64(ReadAll(Data("temp/20260306")), 8), next + 20);
        EXPECT_EQ(ink.GetBigDropsSinceBaseline(), 200u);
    }
}

// The clock stepped across days (time sync, an operator's correction, a restart with a wrong
// clock): a day that already has its file keeps its drops and gets the new ones added, and each
// day's file holds the drops fired while the clock showed that day.
TEST_F(InkDayTest, AClockSteppedToADayWithCountsAddsToThem)
{
    constexpr int64_t kMar6 = kMar5 + kDay;
    constexpr int64_t kApr5 = kMar5 + 31 * kDay;
    struct Step {
        int64_t wall;  // the clock from here on
        uint64_t drops;  // yellow big drops fired, then a save
    };
    struct Case {
        const char* label;
        // Written into a single byte of the file below, so it has to stay under 256.
        uint64_t mar6Before;  // on disk from an earlier run
        std::vector<Step> steps;
        uint64_t mar5, mar6, apr5;
    };
    const Case cases[] = {
        {"set back to a day already counted", 0, {{kMar5, 150}, {kMar6, 7}, {kMar5, 4}}, 154, 7, 0},
        {"restarted a day behind, then corrected", 30, {{kMar5, 5}, {kMar6, 7}}, 5, 37, 0},
        {"stepped forward a month to the same day", 0, {{kMar5, 150}, {kApr5, 9}}, 150, 0, 9},
        {"forward, back and forward again", 0, {{kMar5, 10}, {kMar6, 20}, {kMar5, 30}, {kMar6, 40}}, 40, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(Data("temp"));
        std::filesystem::create_directories(Data("temp"));
        if (c.mar6Before != 0) {
            std::vector<uint8_t> file(104, 0);
            file[8] = uint8_t(c.mar6Before);
            WriteBytes(Data("temp/20260306"), file);
        }
        // The clock must be set before Load, which picks the file by the current day.
        clock_.SetWall(c.steps.front().wall);
        InkDayCounter ink;
        ink.Load(2);
        uint64_t* counts = ink.StartBaseline();
        uint64_t fired = 0;
        for (const Step& step : c.steps) {
            clock_.SetWall(step.wall);
            // Called before the drops are added; otherwise the next save would count them for the
            // day the clock has just left.
            ink.CloseDayIfChanged();  // the window's timer
            counts[0] += step.drops;
            fired += step.drops;
            ink.Save();
        }
        // A day without a file, or with one of the wrong size, counts as 0, which is what the
        // table expects for days never reached.
        auto day = [&](const char* name) {
            const auto bytes = ReadAll(Data(std::string("temp/") + name));
            return bytes.size() == 104 ? Le64(bytes, 8) : 0;
        };
        EXPECT_EQ(day("20260305"), c.mar5);
        EXPECT_EQ(day("20260306"), c.mar6);
        EXPECT_EQ(day("20260405"), c.apr5);
        EXPECT_EQ(ink.GetBigDropsSinceBaseline(), fired) << "the job keeps every drop it fired";
    }
}

TEST_F(InkDayTest, ParmChangeRecordLayout)
{
    // The record takes seconds, while the clock constants are in milliseconds.
    const ParmChangeRecord r = MakeParmChangeRecord(kMar5 / 1000, "m_speed_y", 5000.25);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b)), "2026-03-05 10:10:00");
    EXPECT_EQ(b[19], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 20)), "m_speed_y");
    double v;
    uint64_t bits = 0;
    // The value is 8 bytes at offset 152, low byte first. Rebuilding the bits by hand checks the
    // stored byte order and not only what ParmChangeValue returns.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | b[152 + i];
    std::memcpy(&v, &bits, 8);
    EXPECT_EQ(v, 5000.25);
    EXPECT_EQ(ParmChangeValue(r), 5000.25);
    for (int i = 160; i < 224; ++i)
        EXPECT_EQ(b[i], 0);
}

TEST_F(InkDayTest, ParmChangeNameIsCutWithAClosingZero)
{
    const ParmChangeRecord longName = MakeParmChangeRecord(0, std::string(200, 'n'), 1);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&longName);
    // The name field runs from offset 20 to 152, 132 bytes, so 131 are left for text before the
    // closing zero.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(b + 20)), 131u);
    EXPECT_EQ(b[20 + 131], 0);
    EXPECT_EQ(b[152], 0); // value 1.0: low bytes of the double are 0
    EXPECT_EQ(b[159], 0x3F);

    // GBK: "喷" is two bytes; 130 ASCII bytes leave room for no whole character.
    const ParmChangeRecord wide = MakeParmChangeRecord(0, std::string(130, 'a') + "喷头", 1);
    EXPECT_EQ(std::strlen(wide.name), 130u);
    // 129 ASCII bytes leave two, which the first character fills exactly; the second is dropped
    // whole.
    const ParmChangeRecord fits = MakeParmChangeRecord(0, std::string(129, 'a') + "喷头", 1);
    EXPECT_EQ(std::strlen(fits.name), 131u);
    EXPECT_EQ(GbkToUtf8(std::string(fits.name + 129, 2)), "喷");
}

TEST_F(InkDayTest, ParmChangeFileIgnoresAPartialRecord)
{
    // Despite the name, this path is used as a file below, so only its parent folder is created.
    EXPECT_EQ(GetParamChangeHistoryDir(), Data("temp/PrintHistory/ParmChangeHistory"));
    std::filesystem::create_directories(Data("temp/PrintHistory"));
    const ParmChangeRecord a = MakeParmChangeRecord(0, "a", 1), b = MakeParmChangeRecord(0, "b", 2);
    // The 100 bytes after the two records are too few for a third one of 224, and the 0xEE filler
    // would show if they were read as one.
    std::vector<uint8_t> bytes(2 * 224 + 100, 0xEE);
    std::memcpy(bytes.data(), &a, 224);
    std::memcpy(bytes.data() + 224, &b, 224);
    WriteBytes(GetParamChangeHistoryDir(), bytes);
    const auto records = ReadParmChangeRecords(GetParamChangeHistoryDir());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[1].name, "b");
    EXPECT_EQ(ParmChangeValue(records[1]), 2.0);
    EXPECT_TRUE(ReadParmChangeRecords(Data("missing")).empty());
}

TEST_F(InkDayTest, TimeTextFitsOrIsEmpty)
{
    std::string out = "x";
    EXPECT_EQ(FormatTimeText(kMar5 / 1000, "%Y-%m-%d %H:%M:%S", out), "2026-03-05 10:10:00");
    // A text of 130 characters is too long, and the result is empty and not a shortened text.
    EXPECT_EQ(FormatTimeText(kMar5 / 1000, std::string(130, 'y'), out), "");
}
