// The store of print-job records: what it loads, where a job's record goes and what it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HistoryFixture.h"
#include "PythonReader.h"
#include "history/HistoryPaths.h"
#include "history/PrintHistoryAdministration.h"

namespace {

using PrintHistoryStoreTest = HistoryTest;

// `count` job records (pass counts 1..count) and `extra` bytes of a cut record.
std::string JobFile(int count, int extra)
{
    std::string bytes;
    // The largest case has 5001 records, 1,960,392 bytes, so the space is taken once instead of
    // growing in steps.
    bytes.reserve(size_t(count) * 392 + size_t(extra));
    // The pass count equals the record's position counted from 1, which lets the tests see from a
    // loaded record where in the file it came from.
    for (int i = 0; i < count; ++i)
        bytes += Bytes(JobRecord("job", i + 1));
    bytes += std::string(size_t(extra), '\x55');
    return bytes;
}

// Hands out a copy taken through the store, so a test can look at the records while the store's
// own thread may still be loading.
std::vector<PrintHistoryRecord> Loaded(PrintHistoryAdministration& store)
{
    std::vector<PrintHistoryRecord> records;
    store.CopyRecords(records);
    return records;
}

TEST_F(PrintHistoryStoreTest, ConstructionMakesTheFoldersAndItsThreadLoadsTheFile)
{
    {
        // This store exists only for what its constructor creates. It is gone before the file is
        // put in place, so the second store is the one that has to find the records.
        PrintHistoryAdministration store;
        EXPECT_TRUE(platform::IsDirectory(Data("temp/PrintHistory")));
        EXPECT_TRUE(platform::IsDirectory(Data("temp/Wfm")));
    }
    PutRaw(History("PrintHistory"), JobFile(3, 0));
    PrintHistoryAdministration store;
    // LoadRecords is not called here, so the test has to wait for the thread. The deadline turns a
    // load that does not happen into a failed size check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Loaded(store).size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto records = Loaded(store);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].passCount, 1);
    EXPECT_EQ(records[2].passCount, 3);
}

// The store keeps the newest 5000 whole records in memory, while the file may hold more. With 5001
// in the file the first one is skipped, so the oldest loaded record has pass count 2. Bytes of a
// cut record count neither as a record nor towards the 5000.
TEST_F(PrintHistoryStoreTest, LoadsTheNewestWholeRecordsAndAJobLandsBehindThem)
{
    struct Case {
        const char* name;
        int count; // -1: no file
        int extra;
        size_t loaded;
        // Pass count expected in the oldest loaded record; unused when nothing is loaded.
        int firstPass;
    };
    const Case cases[] = {
        {"missing", -1, 0, 0, 0},       {"empty", 0, 0, 0, 0},
        {"shorter than a record", 0, 100, 0, 0},
        {"3 and a cut record", 3, 391, 3, 1},
        {"5001", 5001, 0, 5000, 2},     {"5000 and 100 bytes", 5000, 100, 5000, 1},
        {"5001 and 100 bytes", 5001, 100, 5000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RemoveFile(History("PrintHistory"));
        if (c.count >= 0)
            PutRaw(History("PrintHistory"), JobFile(c.count, c.extra));
        // Whole records in the file, which is also the index of the slot the new job must get. It
        // can be larger than the number loaded.
        const int whole = c.count < 0 ? 0 : c.count;

        PrintHistoryAdministration store;
        // Loading from the test's own thread gives the records on return, without the polling of
        // the test above.
        store.LoadRecords(kPrintHistoryFileName);
        auto records = Loaded(store);
        ASSERT_EQ(records.size(), c.loaded);
        if (c.loaded > 0) {
            EXPECT_EQ(records.front().passCount, c.firstPass);
            EXPECT_EQ(records.back().passCount, whole);
        }

        // The pass count is higher than any that JobFile writes here, so the new job cannot be
        // mistaken for an old one.
        PrintHistoryRecord job = JobRecord("new job", 99999);
        ASSERT_TRUE(store.AddRecord(job, true, kPrintHistoryFileName));
        EXPECT_EQ(Loaded(store).back().passCount, 99999);
        job.area = 7.5;
        job.cancelMark = 'Y';
        ASSERT_TRUE(store.AddRecord(job, false, kPrintHistoryFileName));

        // The start and the end state of the job share one slot, right behind the whole records.
        const Json::Value out = ReadWithPython("print", History("PrintHistory"), Exe("out.json"));
        // For 5001 records and 100 bytes this is 5002 * 392 = 1,960,784: the cut bytes are
        // overwritten, and the second AddRecord adds no length.
        ASSERT_EQ(out["size"].asInt64(), int64_t(whole + 1) * 392);
        const Json::Value& mine = out["records"][whole];
        EXPECT_EQ(mine["passCount"].asInt(), 99999);
        EXPECT_EQ(mine["area"].asDouble(), 7.5);
        EXPECT_EQ(mine["cancelMark"].asString(), "Y");
        EXPECT_EQ(mine["jobName"]["text"].asString(), "new job");
        // The neighbour in front must be intact, which a slot placed one too low would destroy.
        if (whole > 0) {
            EXPECT_EQ(out["records"][whole - 1]["passCount"].asInt(), whole);
        }
    }
}

// The name must match as a whole to be refused; a longer name with the same beginning is an
// ordinary job.
TEST_F(PrintHistoryStoreTest, CalibrationPrintsAreNotRecordedButNamesThatOnlyBeginSoAre)
{
    struct Case {
        const char* name;
        bool recorded;
    };
    const Case cases[] = {
        {"Calibration", false}, {"校准图案", false}, {"Calibration x", true}, {"校准图案2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept for the comparison below instead of built again, because JobFile stamps the current
        // time and a later call could give other bytes.
        const std::string before = JobFile(1, 0);
        PutRaw(History("PrintHistory"), before);
        PrintHistoryAdministration store;
        store.LoadRecords(kPrintHistoryFileName);

        PrintHistoryRecord job = JobRecord(c.name, 50);
        EXPECT_EQ(store.AddRecord(job, true, kPrintHistoryFileName), c.recorded);
        job.area = 3.0;
        // The rewrite must be refused as well. If only the start were, this call would put the
        // calibration print over the last record, which belongs to the previous job.
        EXPECT_EQ(store.AddRecord(job, false, kPrintHistoryFileName), c.recorded);

        const std::string after = Raw(History("PrintHistory"));
        if (!c.recorded) {
            EXPECT_EQ(after, before) << "the previous job's record must stay as it was";
            ASSERT_EQ(Loaded(store).size(), 1u);
            EXPECT_EQ(Loaded(store).back().passCount, 1);
        } else {
            const Json::Value out = ReadWithPython("print", History("PrintHistory"), Exe("out.json"));
            ASSERT_EQ(out["records"].size(), 2u);
            EXPECT_EQ(out["records"][0]["passCount"].asInt(), 1);
            EXPECT_EQ(out["records"][1]["jobName"]["text"].asString(), c.name);
            EXPECT_EQ(out["records"][1]["area"].asDouble(), 3.0);
        }
    }
}

TEST_F(PrintHistoryStoreTest, ARewriteWithNoRecordInMemoryWritesNothing)
{
    PrintHistoryAdministration store;
    store.LoadRecords(kPrintHistoryFileName);
    // A rewrite needs a last record to replace. With none in memory it must return false and not
    // fall back to an append, which would create the file.
    EXPECT_FALSE(store.AddRecord(JobRecord("late", 1), false, kPrintHistoryFileName));
    EXPECT_FALSE(platform::IsFile(History("PrintHistory")));
    EXPECT_NE(DayLogs().find(": 4470 "), std::string::npos);
}

TEST_F(PrintHistoryStoreTest, AFailedWriteIsReportedAndLogged)
{
    // A folder in place of the file: it cannot be opened for writing, not even by root.
    ASSERT_TRUE(platform::MakeDirs(History("PrintHistory")));
    PrintHistoryAdministration store;
    store.LoadRecords(kPrintHistoryFileName);
    EXPECT_FALSE(store.AddRecord(JobRecord("job", 1), true, kPrintHistoryFileName));
    EXPECT_FALSE(store.AddRecord(JobRecord("job", 1), false, kPrintHistoryFileName));
    const std::string logs = DayLogs();
    // The log entry names the path and the offset of the attempted write, 0 here because no whole
    // record precedes it.
    EXPECT_NE(logs.find(": 4470 history record not written: " + History("PrintHistory") + " at 0"),
              std::string::npos)
        << logs;
}

// After loading, the first record in memory stands for file offset 392. The append then finds no
// file and goes to offset 0. A rewrite that still counted from the old start would land at 392 +
// 5000 * 392 = 1,960,392 and leave a gap, so it must use the place of the append.
TEST_F(PrintHistoryStoreTest, AJobAfterTheFileWasRemovedIsRewrittenWhereItWasAppended)
{
    PutRaw(History("PrintHistory"), JobFile(5001, 0));
    PrintHistoryAdministration store;
    store.LoadRecords(kPrintHistoryFileName); // loaded from offset 392
    ASSERT_TRUE(platform::RemoveFile(History("PrintHistory")));

    PrintHistoryRecord job = JobRecord("after removal", 7);
    ASSERT_TRUE(store.AddRecord(job, true, kPrintHistoryFileName));
    job.area = 2.0;
    ASSERT_TRUE(store.AddRecord(job, false, kPrintHistoryFileName));
    // The whole file is one record with the final area, so both calls wrote to offset 0.
    EXPECT_EQ(Raw(History("PrintHistory")), Bytes(job));
}

} // namespace
