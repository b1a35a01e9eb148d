// The record files as another program reads them: every field at its place, texts cut at whole
// GBK characters, and appends that land behind the last whole record.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "HistoryFixture.h"
#include "PythonReader.h"
#include "common/TextConvert.h"
#include "history/HistoryAppend.h"
#include "history/HistoryPaths.h"
#include "history/PrintHistoryAdministration.h"
#include "platform/os/Clock.h"
#include "tests/common/ScopedTimeZone.h"

namespace {

using HistoryFilesTest = HistoryTest;

// 2026-03-01 08:05:09.123 UTC.
constexpr int64_t kMoment = 1772352309123;

// Takes one text field as the Python reader reports it: the decoded text, and a flag for what
// follows the text inside the field. Both count, because other programs read the whole fixed-size
// field, not just the part before the zero.
void ExpectText(const Json::Value& field, const std::string& text)
{
    EXPECT_EQ(field["text"].asString(), text);
    EXPECT_TRUE(field["clean"].asBool()) << "text not zero-terminated and zero-filled";
}

TEST_F(HistoryFilesTest, EveryFieldOfEveryRecordKindComesBackThroughAnIndependentReader)
{
    // Zone and clock are pinned before the first record is made, so the four files must all carry
    // the same time text. The 123 ms of kMoment drop out, since the text ends at whole seconds.
    ScopedTimeZone utc("UTC0");
    platform::FakeClock clock(0, kMoment);
    platform::ScopedClock useClock(clock);

    {
        PrintHistoryAdministration store;
        PrintHistoryRecord job = JobRecord("作业 一.prn", 3);
        ASSERT_TRUE(store.AddRecord(job, true, kPrintHistoryFileName));
        // The job's end state replaces what the start wrote.
        job.cancelMark = 'Y';
        // The values differ from field to field so that a swapped offset shows up. The negative
        // count checks the sign, and 1e12 and 42.4242 have no exact single-precision form, so a
        // narrowed field would fail the exact comparisons below.
        job.passCount = -7;
        job.area = 1.25;
        job.copiesDone = 2.5;
        job.length = 3.75;
        job.bigDrops = 1e12;
        job.middleDrops = 12345.0;
        job.smallDrops = 0.5;
        job.copiesTotal = 6.0;
        job.hours = 0.125;
        job.inkMl = 42.4242;
        // With false the store rewrites the record it appended just before. That is why the file
        // is expected to hold 392 bytes and one record, not two.
        ASSERT_TRUE(store.AddRecord(job, false, kPrintHistoryFileName));
    }
    ASSERT_TRUE(AppendCleanHistoryRecord(CleanHistoryRecord("清洗程序1", 123.5, -456.25)));
    ASSERT_TRUE(AppendWarnHistoryRecord(EventHistoryRecord("检测到布料起皱!")));
    // The arguments come back as board 2, channel 5, head 5, old voltage 40 and new voltage 55.
    ASSERT_TRUE(AppendVoltageChangeRecord(VoltageChangeRecord(2, 5, 5, 40, 55)));

    // The readings share one scratch file. Each run truncates it, and the parsed value no longer
    // depends on it, so earlier results stay valid.
    const Json::Value print = ReadWithPython("print", History("PrintHistory"), Exe("out.json"));
    ASSERT_EQ(print["size"].asInt(), 392);
    ASSERT_EQ(print["records"].size(), 1u);
    const Json::Value& p = print["records"][0];
    ExpectText(p["time"], "2026-03-01 08:05:09");
    ExpectText(p["jobName"], "作业 一.prn");
    EXPECT_EQ(p["cancelMark"].asString(), "Y");
    EXPECT_EQ(p["passCount"].asInt(), -7);
    EXPECT_EQ(p["area"].asDouble(), 1.25);
    EXPECT_EQ(p["copiesDone"].asDouble(), 2.5);
    EXPECT_EQ(p["length"].asDouble(), 3.75);
    EXPECT_EQ(p["bigDrops"].asDouble(), 1e12);
    EXPECT_EQ(p["middleDrops"].asDouble(), 12345.0);
    EXPECT_EQ(p["smallDrops"].asDouble(), 0.5);
    EXPECT_EQ(p["copiesTotal"].asDouble(), 6.0);
    EXPECT_EQ(p["hours"].asDouble(), 0.125);
    EXPECT_EQ(p["inkMl"].asDouble(), 42.4242);
    EXPECT_TRUE(p["reserved"].asBool());

    const Json::Value clean = ReadWithPython("clean", History("CleanHistory"), Exe("out.json"));
    ASSERT_EQ(clean["size"].asInt(), 232);
    ASSERT_EQ(clean["records"].size(), 1u);
    const Json::Value& c = clean["records"][0];
    ExpectText(c["time"], "2026-03-01 08:05:09");
    ExpectText(c["name"], "清洗程序1");
    EXPECT_EQ(c["printArea"].asDouble(), 123.5);
    EXPECT_EQ(c["printLength"].asDouble(), -456.25);
    EXPECT_TRUE(c["reserved"].asBool());

    const Json::Value warn = ReadWithPython("warn", History("WarnHistory"), Exe("out.json"));
    ASSERT_EQ(warn["size"].asInt(), 212);
    ASSERT_EQ(warn["records"].size(), 1u);
    ExpectText(warn["records"][0]["time"], "2026-03-01 08:05:09");
    ExpectText(warn["records"][0]["text"], "检测到布料起皱!");

    const Json::Value volt = ReadWithPython("voltage", History("VoltagChangeHistory"), Exe("out.json"));
    ASSERT_EQ(volt["size"].asInt(), 104);
    ASSERT_EQ(volt["records"].size(), 1u);
    const Json::Value& v = volt["records"][0];
    ExpectText(v["time"], "2026-03-01 08:05:09");
    EXPECT_EQ(v["board"].asInt(), 2);
    EXPECT_EQ(v["channel"].asInt(), 5);
    EXPECT_EQ(v["head"].asInt(), 5);
    EXPECT_EQ(v["oldVoltage"].asInt(), 40);
    EXPECT_EQ(v["newVoltage"].asInt(), 55);
    EXPECT_TRUE(v["reserved"].asBool());
}

TEST_F(HistoryFilesTest, LongTextsAreCutAfterTheirLastWholeGbkCharacter)
{
    // A prefix of odd or even length puts the field's last free byte inside a two-byte
    // character, so a byte-wise cut would leave half a character.
    struct Case {
        // The kind picks both the reader's record layout and, through the map below, the file to
        // read.
        const char* kind;
        const char* field;
        std::string text;
        // What must be left of the text, in UTF-8 like the input; the limit itself is counted in
        // GBK bytes.
        std::string kept;
        // Returns nothing because ASSERT_TRUE needs a void function. A failed assertion therefore
        // leaves only the lambda, and the loop goes on to read the file.
        std::function<void(const std::string&)> write;
    };
    // Each of the n characters takes two bytes in GBK but three in UTF-8, so a limit applied to
    // the wrong encoding gives a different length.
    auto han = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "中";
        return s;
    };
    // Lives outside the loop because the print cases hold a reference to it. Both append to the
    // same file, so the loop looks at the last record rather than the first.
    PrintHistoryAdministration store;
    // A job name keeps at most 254 bytes: "a" and 126 characters make 253, and one more would make
    // 255. A cleaning name keeps 131: "ab" and 64 characters make 130, the next would make 132. A
    // warning keeps 191: "ab" and 94 characters make 190, the next would make 192. The single-byte
    // texts reach each limit exactly.
    const Case cases[] = {
        {"print", "jobName", "a" + han(200), "a" + han(126),
         [&](const std::string& t) { ASSERT_TRUE(store.AddRecord(JobRecord(t, 1), true, "PrintHistory")); }},
        {"print", "jobName", std::string(300, 'x'), std::string(254, 'x'),
         [&](const std::string& t) { ASSERT_TRUE(store.AddRecord(JobRecord(t, 1), true, "PrintHistory")); }},
        {"clean", "name", "ab" + han(100), "ab" + han(64),
         [](const std::string& t) { ASSERT_TRUE(AppendCleanHistoryRecord(CleanHistoryRecord(t, 0, 0))); }},
        {"clean", "name", std::string(131, 'y'), std::string(131, 'y'),
         [](const std::string& t) { ASSERT_TRUE(AppendCleanHistoryRecord(CleanHistoryRecord(t, 0, 0))); }},
        {"warn", "text", "ab" + han(150) + "(系统3)", "ab" + han(94),
         [](const std::string& t) { ASSERT_TRUE(AppendWarnHistoryRecord(EventHistoryRecord(t))); }},
        {"warn", "text", std::string(192, 'z'), std::string(191, 'z'),
         [](const std::string& t) { ASSERT_TRUE(AppendWarnHistoryRecord(EventHistoryRecord(t))); }},
    };
    const std::map<std::string, std::string> files{
        {"print", "PrintHistory"}, {"clean", "CleanHistory"}, {"warn", "WarnHistory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.kept.size()));
        c.write(c.text);
        const Json::Value out = ReadWithPython(c.kind, History(files.at(c.kind)), Exe("out.json"));
        ASSERT_GE(out["records"].size(), 1u);
        const Json::Value& field = out["records"][out["records"].size() - 1][c.field];
        // A null value would turn into an empty string in the comparison, so an undecodable field
        // is told apart here first.
        ASSERT_FALSE(field["text"].isNull()) << "the field ends inside a character";
        ExpectText(field, c.kept);
        // For the first case this is 1 + 126 * 2 = 253 bytes, where the UTF-8 text has 379.
        EXPECT_EQ(field["bytes"].asUInt(), Utf8ToGbk(c.kept).size());
    }
}

// The expected offset is the old length rounded down to a whole number of records. 500 bytes hold
// two cleaning records of 232, so the append starts at 464; they hold four voltage records of 104,
// so it starts at 416. 103 bytes hold none, and the append starts at 0.
TEST_F(HistoryFilesTest, AppendsLandBehindTheLastWholeRecordOfTheFile)
{
    struct Case {
        const char* kind;
        std::string file;
        int64_t before; // file length before the append; -1 for no file
        int64_t offset;
        std::function<bool()> append;
    };
    const Case cases[] = {
        {"clean", "CleanHistory", 500, 464, [] { return AppendCleanHistoryRecord(CleanHistoryRecord("p", 1, 2)); }},
        {"clean", "CleanHistory", -1, 0, [] { return AppendCleanHistoryRecord(CleanHistoryRecord("p", 1, 2)); }},
        {"warn", "WarnHistory", 500, 424, [] { return AppendWarnHistoryRecord(EventHistoryRecord("p")); }},
        {"warn", "WarnHistory", 424, 424, [] { return AppendWarnHistoryRecord(EventHistoryRecord("p")); }},
        {"voltage", "VoltagChangeHistory", 500, 416,
         [] { return AppendVoltageChangeRecord(VoltageChangeRecord(1, 2, 2, 3, 4)); }},
        {"voltage", "VoltagChangeHistory", 103, 0,
         [] { return AppendVoltageChangeRecord(VoltageChangeRecord(1, 2, 2, 3, 4)); }},
    };
    ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " of " + std::to_string(c.before) + " bytes");
        // The cases reuse file names, and the one with -1 needs the file to be absent.
        platform::RemoveFile(History(c.file));
        if (c.before >= 0)
            PutRaw(History(c.file), std::string(size_t(c.before), '\x7f'));
        ASSERT_TRUE(c.append());
        const Json::Value out = ReadWithPython(c.kind, History(c.file), Exe("out.json"));
        const int size = out["recordSize"].asInt();
        // An exact size shows that the partial tail was overwritten and not kept: 500 bytes become
        // 464 + 232 = 696.
        ASSERT_EQ(out["size"].asInt64(), c.offset + size);
        // Offset 464 divided by 232 gives index 2, the record behind the two whole ones.
        const Json::Value& last = out["records"][int(c.offset / size)];
        // The date and time text has 19 characters. The 0x7f filler contains no zero, so a record
        // read from the wrong place would not pass as clean.
        EXPECT_EQ(last["time"]["bytes"].asInt(), 19);
        EXPECT_TRUE(last["time"]["clean"].asBool());
        // The whole records in front must survive byte for byte. With offset 0 both sides are
        // empty.
        EXPECT_EQ(Raw(History(c.file)).substr(0, size_t(c.offset)), std::string(size_t(c.offset), '\x7f'));
    }
}

TEST_F(HistoryFilesTest, AWriterReportsAFileItCannotWrite)
{
    // A folder where the file should be: no writer can open it, root or not.
    for (const char* name : {"CleanHistory", "WarnHistory", "VoltagChangeHistory"})
        ASSERT_TRUE(platform::MakeDirs(History(name)));
    // The return value is how the caller learns of the failure, so each writer is checked on its
    // own.
    EXPECT_FALSE(AppendCleanHistoryRecord(CleanHistoryRecord("p", 1, 2)));
    EXPECT_FALSE(AppendWarnHistoryRecord(EventHistoryRecord("p")));
    EXPECT_FALSE(AppendVoltageChangeRecord(VoltageChangeRecord(1, 2, 2, 3, 4)));
}

} // namespace
