// A writer killed at any moment, and a disk that kept only part of the last write, still leave
// a file the store loads and appends to on the 392-byte grid.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "HistoryFixture.h"
#include "history/HistoryPaths.h"
#include "history/PrintHistoryAdministration.h"

// The child below starts the store's loader thread. Under ThreadSanitizer the parent counts as
// multi-threaded (the sanitizer's own helper thread), and threads started after such a fork
// would end the child; the parent itself starts none while the child runs.
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

using HistoryCrashTest = HistoryTest;

// Jobs as the print thread and the job routine write them: a start, then progress rewrites.
[[noreturn]] void WriteJobsForever(int round)
{
    PrintHistoryAdministration store;
    for (int job = 0;; ++job) {
        PrintHistoryRecord r = JobRecord("child " + std::to_string(round) + "/" + std::to_string(job), job);
        if (!store.AddRecord(r, true, kPrintHistoryFileName))
            _exit(3);
        for (int step = 1; step <= 3; ++step) {
            r.area = step * 0.5;
            r.length = step * 0.3;
            if (!store.AddRecord(r, false, kPrintHistoryFileName))
                _exit(4);
        }
    }
}

TEST_F(HistoryCrashTest, KilledWritersLeaveLoadableRecordsAndTheNextJobOnTheGrid)
{
    const std::string file = History("PrintHistory");
    ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
    std::mt19937 random(20240501);
    int cut = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int64_t before = platform::FileSize(file);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            WriteJobsForever(round);
        // The kills are to hit a writer at work: wait for its first two records (a loaded machine may
        // otherwise kill most children before they write).
        for (int wait = 0; wait < 10000 && platform::FileSize(file) < std::max<int64_t>(before, 0) + 2 * 392; ++wait)
            ::usleep(1000);
        ::usleep(std::uniform_int_distribution<unsigned>(0, 12000)(random));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";

        // Every third round the disk keeps only part of the last record written.
        const int64_t size = platform::FileSize(file);
        if (round % 3 == 0 && size >= 392) {
            const int64_t keep = size - std::uniform_int_distribution<int64_t>(1, 391)(random);
            ASSERT_EQ(::truncate(file.c_str(), keep), 0);
            ++cut;
        }

        PrintHistoryAdministration store;
        store.LoadRecords(kPrintHistoryFileName);
        std::vector<PrintHistoryRecord> records;
        store.CopyRecords(records);
        for (size_t i = 0; i < records.size(); ++i)
            ASSERT_TRUE(IsTimeText(records[i].time)) << "record " << i << " is off the grid";

        const PrintHistoryRecord next = JobRecord("parent " + std::to_string(round), -round);
        ASSERT_TRUE(store.AddRecord(next, true, kPrintHistoryFileName));
        const std::string bytes = Raw(file);
        ASSERT_EQ(bytes.size() % 392, 0u) << "the next job did not land on a multiple of 392";
        EXPECT_EQ(bytes.substr(bytes.size() - 392), Bytes(next));
    }
    EXPECT_GT(cut, 50);
    // The kills must have hit writers at work, not only children still starting.
    const std::string bytes = Raw(file);
    int childJobs = 0;
    for (size_t at = 0; at < bytes.size(); at += 392)
        childJobs += bytes.compare(at + 20, 6, "child ") == 0;
    EXPECT_GT(childJobs, 200);
}

} // namespace
