// The print-job thread over a fake window and the real history store: the records another
// program reads, a stop before a job's turn, the cloth check, the hot-folder file and the order
// of the end steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryPaths.h"
#include "history/PrintHistoryAdministration.h"
#include "operations/supervision/PrintJobThread.h"
#include "tests/history/HistoryFixture.h"
#include "tests/history/PythonReader.h"

namespace {

// A queued job with the figures the history record is made from. 720 × 600 dpi and pass setting 3
// are chosen so that the pass figure comes out as a whole number with the fake window's resolution
// and group count. listIndex is the job's row in the list, which the thread uses when it checks or
// marks a row.
TaskInfo Job(const std::string& name, int listIndex, double cx = 1, double cy = 1)
{
    TaskInfo t;
    t.name = name;
    t.list_index = listIndex;
    t.copies_x = cx;
    t.copies_y = cy;
    t.header.xDpi = 720;
    t.header.yDpi = 600;
    t.pass_setting = 3;
    return t;
}

// The window as the print-job thread sees it. Calls whose order or presence matters are written to
// `calls` as short texts, flags are plain members, and the rest does nothing. History records go
// to the real store, so their file can be read back. No locking is needed, because the tests call
// RunPrintJobThread directly and it works on the test's own thread.
class FakeWindow : public PrintJobThreadServices {
public:
    explicit FakeWindow(PrintHistoryAdministration& store) : store_(store) {}

    // A removed job leaves an empty slot, so the indexes of the jobs after it stay valid while the
    // thread walks the queue.
    std::vector<std::optional<TaskInfo>> queue;
    std::vector<std::string> calls;
    std::vector<std::string> deleted;
    std::function<void(FakeWindow&)> onRun;  // what the job routine does
    // onWalkEnd runs once and is then cleared; onCap runs at each capping.
    std::function<void(FakeWindow&)> onWalkEnd, onCap;  // a print click at those moments
    bool wrinkled = false, hotFolder = false, removeOver = false, cancelled = false, stop = false;
    bool printJobRunning = false;
    // -1 until the thread chooses a job. RunPrintJob uses it as an index, so SetCurrentTask has to
    // come first.
    int current = -1;
    // Shared by the thread and the job routine: the thread fills it before the run, onRun changes
    // it as printing would, and the thread then writes it to the file again.
    PrintHistoryRecord record;

    void InitThreadLanguage() override { calls.push_back("language"); }
    void CountThreadStart() override {}
    bool HotFolderJobRunning() override { return hotFolder; }
    void SetHotFolderJobRunning(bool on) override { hotFolder = on; }
    void SetPrintJobRunning(bool on) override { printJobRunning = on; }
    void EnableButton(const std::string& c, bool e) override { calls.push_back("enable " + c + (e ? " 1" : " 0")); }
    int PrintDirectionSelection() override { return 1; }
    void SetPrintDirectionWord(uint32_t w) override { calls.push_back("direction " + std::to_string(w)); }
    void HoldRipReceiver() override {}
    void SetStopRequest(bool on) override { stop = on; }
    bool StopRequested() override { return stop; }
    void DisableToolbarForPrinting() override {}
    void SetClothWrinkle(bool on) override { calls.push_back(std::string("wrinkle ") + (on ? "1" : "0")); }
    bool IsClothWrinkled() override { return wrinkled; }
    // Only the English text is kept, so tests can look a message up by it.
    void ShowMessage(const std::string&, const std::string& en) override { calls.push_back("message " + en); }
    int QueueSize() override { return int(queue.size()); }
    // Decides whether the walk may end, given the number of jobs already walked. If the queue has
    // grown past that number the answer is false and the thread goes on with the new job. With 1
    // walked and a second job just added, 2 > 1 gives false; the next call, with 2 walked, gives
    // true. The hook runs before the comparison, so a job it adds is seen in the same call.
    bool EndQueueWalk(int walked) override
    {
        if (onWalkEnd) onWalkEnd(*this);
        // Cleared after one use: a hook that added a job at each call would keep the queue longer
        // than the walk, which would then never end.
        onWalkEnd = nullptr;
        if (int(queue.size()) > walked) return false;
        calls.push_back("walk ended at " + std::to_string(walked));
        return true;
    }
    std::optional<TaskInfo> QueuedJob(int i) override { return queue[size_t(i)]; }
    void SetCurrentTask(int i) override { current = i; }
    void ClearPauseFlags() override {}
    void ResetProgress() override {}
    double GetXPrintResolution() override { return 720; }
    // With the resolution of 720 above, this gives the divisor for the pass figure in the history
    // record.
    int GetGroupCount() override { return 2; }
    void CheckJobRow(int row) override { calls.push_back("check " + std::to_string(row)); }
    void SetRowStatusPrinting(int row) override { calls.push_back("printing " + std::to_string(row)); }
    void RefreshRowStatus(const TaskInfo& j) override { calls.push_back("status " + j.name); }
    void MakeJobStatisticsCurrent(const TaskInfo&) override {}
    PrintHistoryRecord& HistoryRecord() override { return record; }
    // An append adds a record before the run; a rewrite puts the finished figures in place of that
    // same record, so the file does not grow a second time for a job.
    bool AddHistoryRecord(const PrintHistoryRecord& r, bool append) override
    {
        calls.push_back(append ? "append" : "rewrite");
        return store_.AddRecord(r, append, kPrintHistoryFileName);
    }
    void RunPrintJob() override
    {
        // The slot must still hold its job here; a finished job is removed only after its run.
        calls.push_back("run " + queue[size_t(current)]->name);
        if (onRun) onRun(*this);
    }
    void ClearTestPrintMode() override {}
    void UpdatePlcStepRegisters() override { calls.push_back("plc"); }
    void DeleteFile(const std::string& path) override { deleted.push_back(path); }
    void DisableToolbar() override {}
    void ClearVoltagePatternMark() override {}
    bool IsRemoveOverJob() override { return removeOver; }
    bool IsPatternPrinting() override { return false; }
    bool JobCancelled() override { return cancelled; }
    void RemoveFinishedJob(int i, const TaskInfo& j) override
    {
        calls.push_back("remove " + j.name);
        // Empties the slot but does not erase it, as erasing would shift the later jobs to other
        // indexes in the middle of the walk.
        queue[size_t(i)].reset();
    }
    void ClearRipQueue() override {}
    void AutoCapHeads() override
    {
        calls.push_back("cap");
        // Runs in the middle of the end steps, when the walk is already over, so a job added here
        // can no longer join the run.
        if (onCap) onCap(*this);
    }
    void NotifyPrinterTypeChanged() override {}
    void ClearRipJobActive() override {}
    void SavePrintStatistics() override { calls.push_back("statistics"); }
    void ClearPrintQueue() override { calls.push_back("clear queue"); }
    void ResetRipQueueAfterJob() override {}
    bool InkStackAtOrigin() override { return true; }
    void RestoreToolbarAfterJob() override { calls.push_back("restore"); }
    void RefreshJobListRows() override {}
    void RemoveTemporaryJobs() override {}
    void ClearPreviewPrintingMark() override {}
    void StopPatternConversion() override {}
    void ClearSimulationAndPattern() override {}
    bool UsesMMotor() override { return false; }
    void RefreshToolbar() override {}
    void ResetRipJobCopies() override {}
    void DeleteConverterTempFile() override {}
    void ClearPauseRequest() override {}
    void ClearPatternPassSteps() override {}
    void ResetQueueCursor() override {}
    void SaveJobList() override { calls.push_back("save list"); }
    void SaveDailyInk() override { calls.push_back("save ink"); }
    // The text differs if the running flag is still on, so a run started too early shows up as a
    // wrong entry in `calls`.
    void StartQueuedRun() override { calls.push_back(printJobRunning ? "queued run while running" : "queued run"); }

    bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
    // The place of the first such call. A text that was never called gives calls.size(), which
    // lies behind all the others.
    size_t Index(const std::string& c) const { return size_t(std::find(calls.begin(), calls.end(), c) - calls.begin()); }

private:
    PrintHistoryAdministration& store_;
};

class PrintJobThreadTest : public HistoryTest {
protected:
    // Reads the history file back through the Python reader, not through the store that wrote it,
    // so the layout on disk is checked as another program sees it.
    Json::Value Read() { return ReadWithPython("print", History(kPrintHistoryFileName), Exe("out.json")); }
};

TEST_F(PrintJobThreadTest, TwoJobsAreRecordedBeforeAndAfterEachRun)
{
    PrintHistoryAdministration store;
    FakeWindow w(store);
    // 2 × 3 copies make the total of 6 expected in the first record.
    w.queue = {Job("first", 0, 2, 3), Job("second", 1)};
    int runs = 0;
    std::vector<int64_t> sizeAtRun;
    w.onRun = [&](FakeWindow& f) {
        // The start record is already on file when the routine runs.
        sizeAtRun.push_back(int64_t(Raw(History(kPrintHistoryFileName)).size()));
        // `runs` is raised further down, so the first run records 1.5 and the second 2.5.
        f.record.area = 1.5 + runs;
        f.record.copiesDone = f.record.copiesTotal;
        // The second run ends as cancelled, so the file must hold one record marked N and one
        // marked Y.
        if (++runs == 2) {
            f.record.cancelMark = 'Y';  // the cancel path marks the record
            f.cancelled = true;
        }
    };
    EXPECT_EQ(RunPrintJobThread(w), 0);

    // A record takes 392 bytes. The second run sees 784, two records, which shows that the rewrite
    // after the first run added nothing.
    EXPECT_EQ(sizeAtRun, (std::vector<int64_t>{392, 784}));
    const Json::Value out = Read();
    // Still 784 after the second rewrite: two jobs, two records.
    ASSERT_EQ(out["size"].asInt64(), 784);
    ASSERT_EQ(out["records"].size(), 2u);
    const Json::Value& a = out["records"][0];
    EXPECT_EQ(a["jobName"]["text"].asString(), "first");
    EXPECT_EQ(a["cancelMark"].asString(), "N");
    EXPECT_EQ(a["area"].asDouble(), 1.5);
    EXPECT_EQ(a["copiesTotal"].asDouble(), 6.0);
    EXPECT_EQ(a["copiesDone"].asDouble(), 6.0);
    // 720 × 600 / (600 × 720) × (3 + 1) / 2 groups.
    EXPECT_EQ(a["passCount"].asInt(), 2);
    const Json::Value& b = out["records"][1];
    EXPECT_EQ(b["jobName"]["text"].asString(), "second");
    EXPECT_EQ(b["cancelMark"].asString(), "Y");
    EXPECT_EQ(b["area"].asDouble(), 2.5);
    EXPECT_FALSE(w.printJobRunning);
    // The job's row is checked in the list before its routine starts.
    EXPECT_LT(w.Index("check 1"), w.Index("run second"));
    // The PLC step registers are refreshed after each run, before the record is rewritten.
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "plc"), 2);
    EXPECT_LT(w.Index("run first"), w.Index("plc"));
    EXPECT_LT(w.Index("plc"), w.Index("rewrite"));
}

TEST_F(PrintJobThreadTest, CalibrationPrintsWithoutARecord)
{
    PrintHistoryAdministration store;
    FakeWindow w(store);
    // The two jobs differ in name and row alone, so it is the name that keeps the first one out of
    // the history.
    w.queue = {Job("Calibration", 0), Job("job", 1)};
    RunPrintJobThread(w);
    EXPECT_TRUE(w.Called("run Calibration"));
    const Json::Value out = Read();
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_EQ(out["records"][0]["jobName"]["text"].asString(), "job");
}

TEST_F(PrintJobThreadTest, StopBeforeAJobsTurnSkipsItAndShowsTheLastRowAgain)
{
    PrintHistoryAdministration store;
    FakeWindow w(store);
    w.queue = {Job("a", 0), Job("b", 1), Job("c", 2)};
    // The request comes while "a" prints, so "a" still finishes and gets its record, while the
    // turns of "b" and "c" are skipped.
    w.onRun = [](FakeWindow& f) { f.stop = true; };  // cancelled while "a" prints
    RunPrintJobThread(w);
    EXPECT_TRUE(w.Called("run a"));
    EXPECT_FALSE(w.Called("run b"));
    EXPECT_FALSE(w.Called("run c"));
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "status a"), 3);  // its own end, then b's and c's turns
    // A skipped job leaves no start record behind.
    EXPECT_EQ(Read()["records"].size(), 1u);
    EXPECT_FALSE(w.stop);  // the end steps clear it
}

TEST_F(PrintJobThreadTest, ClothWrinkleShowsTheBoxAndRunsOnlyTheEndSteps)
{
    PrintHistoryAdministration store;
    FakeWindow w(store);
    w.queue = {Job("a", 0)};
    // Set before the thread starts, so the check fails before any job has had its turn.
    w.wrinkled = true;
    RunPrintJobThread(w);
    EXPECT_TRUE(w.Called("message Cloth wrinkle detected!"));
    EXPECT_TRUE(w.Called("wrinkle 1"));
    EXPECT_FALSE(w.Called("run a"));
    EXPECT_FALSE(w.Called("append"));
    // The end steps in the order they must come. Steps of the fake that write nothing to `calls`
    // are not covered by this list.
    const std::vector<std::string> end = {"cap", "statistics", "clear queue", "enable Toolbar_MAC 1",
                                          "enable Toolbar_CancelJob 0", "save list", "save ink"};
    // Starts at 1 because each entry is compared with the one before it; the neighbouring pairs
    // together fix the whole order.
    for (size_t i = 1; i < end.size(); ++i)
        EXPECT_LT(w.Index(end[i - 1]), w.Index(end[i])) << end[i];
    // The end steps end with the ink; then only the check for jobs queued meanwhile.
    ASSERT_GE(w.calls.size(), 2u);
    EXPECT_EQ(w.calls[w.calls.size() - 2], "save ink");
    EXPECT_EQ(w.calls.back(), "queued run");
}

TEST_F(PrintJobThreadTest, EmptyQueueRunsTheEndStepsOnce)
{
    PrintHistoryAdministration store;
    FakeWindow w(store);
    RunPrintJobThread(w);
    // With no job to walk, the thread must still go through the end steps, and must not repeat
    // them.
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "save list"), 1);
    EXPECT_FALSE(w.Called("append"));
}

TEST_F(PrintJobThreadTest, HotFolderJobDeletesExactlyItsOwnFile)
{
    PrintHistoryAdministration store;
    FakeWindow w(store);
    TaskInfo hot = Job("Hot fold print", 0);
    hot.hot_folder_job = 1;
    // The $2$ is part of the file's real name and has to reach DeleteFile unchanged, or another
    // file would be named.
    hot.file_path = "/hot/job$2$.prn";
    TaskInfo plain = Job("plain", 1);
    plain.file_path = "/jobs/plain.prn";
    w.queue = {hot, plain};
    // The flag is on from the start, as when the hot folder has begun the job; the thread has to
    // clear it.
    w.hotFolder = true;
    RunPrintJobThread(w);
    // One entry: the file of the plain job, which was not marked as a hot-folder job, stays.
    EXPECT_EQ(w.deleted, (std::vector<std::string>{"/hot/job$2$.prn"}));
    EXPECT_FALSE(w.hotFolder);
}

TEST_F(PrintJobThreadTest, FinishedJobsAreRemovedUnlessCancelled)
{
    struct Case {
        // Removal needs the remove-over setting and a job that was not cancelled; a cancelled job
        // stays in the queue even with the setting on.
        bool removeOver, cancelled, removed;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        // A new store and window for each case, so that no flag or call from the case before
        // counts.
        PrintHistoryAdministration store;
        FakeWindow w(store);
        w.queue = {Job("a", 0)};
        w.removeOver = c.removeOver;
        w.cancelled = c.cancelled;
        RunPrintJobThread(w);
        EXPECT_EQ(w.Called("remove a"), c.removed) << c.removeOver << c.cancelled;
    }
}

TEST(PrintJobThreadValues, DirectionWordsAndPassFigure)
{
    // The three selections do not map to their own numbers: 0 gives the word with the top bit and
    // the lowest bit set, 1 gives 1, and 2 gives 0.
    EXPECT_EQ(PrintDirectionWord(0), 0x80000001u);
    EXPECT_EQ(PrintDirectionWord(1), 1u);
    EXPECT_EQ(PrintDirectionWord(2), 0u);
    PRN_HEADER h;
    h.xDpi = 100000;
    h.yDpi = 100000;  // the product wraps in 32 bits, as the record keeps it
    // 100000 × 100000 is 10,000,000,000, which wraps to 1,410,065,408 in 32 bits. Divided by 600 ×
    // 720 = 432,000 this is 3264.04, cut to 3264. A 64-bit product would give 23148, and the
    // record would no longer match.
    EXPECT_EQ(HistoryPassFigure(h, 720, 0, 1), int32_t(uint32_t(1410065408u) / 432000.0));
    // A resolution of 0 would make the divisor zero, so the figure is given as 0.
    EXPECT_EQ(HistoryPassFigure(h, 0, 0, 1), 0);
}

// A print click while the thread ends: just before its walk ends the job joins this run; during
// the end steps (parking the heads) it waits, and the thread hands it a run of its own once its
// running flag has ended.
TEST_F(PrintJobThreadTest, AJobQueuedAsTheRunEndsIsPrintedNotLost)
{
    PrintHistoryAdministration store;
    {
        FakeWindow w(store);
        w.queue = {Job("first", 0)};
        // Adds the job at the last moment at which it can still join: inside the call that decides
        // whether the walk is over.
        w.onWalkEnd = [](FakeWindow& f) { f.queue.push_back(Job("clicked", 1)); };
        RunPrintJobThread(w);
        EXPECT_TRUE(w.Called("run clicked"));
        // 2, not 1: the first try to end the walk was refused because of the added job.
        EXPECT_TRUE(w.Called("walk ended at 2"));
        EXPECT_LT(w.Index("run clicked"), w.Index("cap"));
    }
    {
        FakeWindow w(store);
        w.queue = {Job("first", 0)};
        // Here the walk has already ended, at 1, so the job stays in the queue until a run of its
        // own.
        w.onCap = [](FakeWindow& f) { f.queue.push_back(Job("clicked", 1)); };
        RunPrintJobThread(w);
        EXPECT_FALSE(w.Called("run clicked"));
        EXPECT_TRUE(w.Called("walk ended at 1"));
        ASSERT_TRUE(w.Called("queued run")) << "the run of the clicked job was not started after the flags ended";
        // The exact text matters: it is written only if the running flag was already off, and as
        // the last call it shows that the end steps were finished before the next run was started.
        EXPECT_EQ(w.calls.back(), "queued run");
    }
}

}  // namespace
