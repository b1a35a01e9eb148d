// The print command over a fake window: what it queues, when it starts the job thread, and the
// surplus-job rule with rows still posted for adding.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/StartPrint.h"

namespace {

// Replaces the window behind RunStartPrint with plain fields, so that a test sets a state, runs
// the command and reads the result. Queue entries are indices into the job list, and a row stands
// for the job of the same index. The fake also checks the locking: Lock must not be nested, and
// reading check boxes or appending to the queue must happen while it is held. No real thread
// starts; the call is counted and sets running, which a later run then sees.
class FakeWindow : public StartPrintServices {
public:
    std::vector<std::string> jobs;        // job list, by index
    std::vector<bool> checked;            // task-list rows' check boxes
    std::set<std::string> missingFiles;
    std::vector<int> queue;               // list indices
    // Entries before cursor count as already printed, and a selected of -1 means that no row is
    // selected.
    int cursor = 0, selected = -1, postedRows = 0, threadsStarted = 0, unselects = 0;
    double inkLow = 0;
    bool pattern = false, linkLost = false, running = false, locked = false;
    std::vector<std::string> messages, logs;

    void Lock() override { EXPECT_FALSE(locked); locked = true; }
    void Unlock() override { locked = false; }
    double InkLowSeconds() override { return inkLow; }
    int InkTimeoutSeconds() override { return 180; }
    void WriteLog(int code, const std::string& t) override { logs.push_back(std::to_string(code) + " " + t); }
    void ShowMessage(const std::string&, const std::string& en) override { messages.push_back(en); }
    bool IsPatternPrinting() override { return pattern; }
    void ClearPatternPrinting() override { pattern = false; }
    bool IsQueueEmpty() override { return queue.empty(); }
    bool IsLinkLost() override { return linkLost; }
    void PostListUnselectAll() override
    {
        ++unselects;
        std::fill(checked.begin(), checked.end(), false);
    }
    int JobCount() override { return int(jobs.size()); }
    int RowCount() override { return int(checked.size()); }
    int RowsQueuedForAdding() override { return postedRows; }
    void RemoveJob(int i) override
    {
        jobs.erase(jobs.begin() + i);
        // Removing a job moves the later ones down by one, so higher queue indices must follow:
        // with job 0 removed, an entry 2 becomes 1 and still names the same job.
        for (int& q : queue) q = q > i ? q - 1 : q;
    }
    bool IsJobRowChecked(int row) override { EXPECT_TRUE(locked); return checked[size_t(row)]; }
    int FindJobOfRow(int row) override { return row < int(jobs.size()) ? row : -1; }
    bool JobFileExists(int job) override { return !missingFiles.count(jobs[size_t(job)]); }
    bool IsQueuedFromCursor(int job) override
    {
        // The start is clamped to the queue's size, so a cursor beyond the end searches an empty
        // range instead of moving the iterator out of bounds.
        return std::find(queue.begin() + std::min<size_t>(size_t(cursor), queue.size()), queue.end(), job) != queue.end();
    }
    void AppendToQueue(int job) override { EXPECT_TRUE(locked); queue.push_back(job); }
    void ClearLastJobFlag() override {}
    void MarkJobWaiting(int) override {}
    int SelectedRow() override { return selected; }
    bool IsPrintJobRunning() override { return running; }
    void PrepareNewRun() override {}
    void StartPrintJobThread() override
    {
        ++threadsStarted;
        running = true;
    }

    std::vector<std::string> QueuedNames() const
    {
        std::vector<std::string> n;
        for (int q : queue) n.push_back(jobs[size_t(q)]);
        return n;
    }
};

TEST(StartPrint, TickedAndSelectedJobIsQueuedOnce)
{
    FakeWindow w;
    w.jobs = {"a", "b", "c"};
    w.checked = {false, true, true};
    // Row 1 is both ticked and selected, so "b" qualifies twice but must enter the queue once.
    w.selected = 1;
    RunStartPrint(w, true);
    EXPECT_EQ(w.QueuedNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(w.threadsStarted, 1);
    EXPECT_EQ(w.unselects, 1);
    EXPECT_FALSE(w.locked);
}

TEST(StartPrint, StartWhilePrintingQueuesAndStartsNoSecondThread)
{
    FakeWindow w;
    w.jobs = {"a", "b"};
    w.checked = {false, false};
    w.selected = 0;
    RunStartPrint(w, false);
    // The first run left running set, so this one adds its job for the existing thread and must
    // not start another.
    w.selected = 1;
    RunStartPrint(w, false);
    EXPECT_EQ(w.QueuedNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(w.threadsStarted, 1);
}

TEST(StartPrint, RefusalsQueueNothing)
{
    struct Case {
        const char* what;
        double inkLow;
        bool pattern, linkLost;
        int unselects;
        const char* message;
    } cases[] = {
        {"ink low too long", 181, false, false, 0, "Insufficient ink, please check the ink!"},
        {"pattern owns queue", 0, true, false, 0, nullptr},
        {"link lost", 0, false, true, 1, nullptr},
    };
    for (const Case& c : cases) {
        FakeWindow w;
        w.jobs = {"a", "b"};
        w.checked = {true, true};
        w.selected = 0;
        // 181 seconds is just over the limit of 180 that InkTimeoutSeconds returns.
        w.inkLow = c.inkLow;
        w.pattern = c.pattern;
        // A pattern print owns the queue through this entry; the refused start must leave it as
        // the single one.
        if (c.pattern) w.queue = {1};
        w.linkLost = c.linkLost;
        RunStartPrint(w, true);
        EXPECT_EQ(w.queue.size(), c.pattern ? 1u : 0u) << c.what;
        EXPECT_EQ(w.threadsStarted, 0) << c.what;
        // The refusals differ in how far they get: a lost link is noticed after the ticks are
        // cleared, the other two before.
        EXPECT_EQ(w.unselects, c.unselects) << c.what;
        EXPECT_EQ(w.messages.size(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_EQ(w.messages[0], c.message);
            ASSERT_EQ(w.logs.size(), 1u);
            // The fake joins the code and the text; the six decimals are how std::to_string prints
            // a double.
            EXPECT_EQ(w.logs[0], "17738 ink_acc.End()181.000000");
        }
    }
}

TEST(StartPrint, SurplusJobsGoButARowQueuedForAddingIsNoSurplus)
{
    FakeWindow w;
    w.jobs = {"orphan", "a", "b", "c"};
    w.checked = {true, false, false};  // three rows, four jobs
    // Four jobs against three rows make one surplus, taken from the front of the list. It must go
    // before the ticks are read, or the ticked row 0 would queue "orphan" instead of "a".
    RunStartPrint(w, true);
    EXPECT_EQ(w.jobs, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(w.QueuedNames(), (std::vector<std::string>{"a"}));

    FakeWindow h;  // a hot-folder job listed, its row still posted
    h.jobs = {"a", "b", "c", "hot"};
    h.checked = {true, false, false};
    // Three rows plus one still posted match the four jobs, so nothing is surplus and "hot" stays
    // listed.
    h.postedRows = 1;
    h.running = true;
    RunStartPrint(h, true);
    EXPECT_EQ(h.jobs.size(), 4u);
    EXPECT_EQ(h.QueuedNames(), (std::vector<std::string>{"a"}));
}

TEST(StartPrint, TickedJobWithoutFileIsSkippedAndQueuedAgainOnceCursorPassed)
{
    FakeWindow w;
    w.jobs = {"a", "gone"};
    w.checked = {true, true};
    w.missingFiles = {"gone"};
    w.queue = {0};
    // The queue still lists "a", but the search starts at the cursor, finds nothing and lets the
    // ticked job in a second time. "gone" is ticked too and stays out for want of a file.
    w.cursor = 1;  // "a" printed already
    w.running = true;
    RunStartPrint(w, true);
    EXPECT_EQ(w.QueuedNames(), (std::vector<std::string>{"a", "a"}));
}

TEST(StartPrint, SimulationWidthKeepsTheGrilleSpaceSigned)
{
    // |-2.54| mm at 720 dpi is 72 dots: 20000 - 2 x 1000 - 72 - 8 x 720, then less 4 x 720.
    EXPECT_EQ(SimulationPrintWidth({1.0, -2.54}, 720, 20000, 1000), 9288);
    // The kept value is signed, so a later 2.0 beats -2.54: 2 mm is 56.7 dots.
    EXPECT_EQ(SimulationPrintWidth({1.0, -2.54, 2.0}, 720, 20000, 1000), 9303);
    // Without values no grille space is taken off: 20000 - 2000 - 5760 - 2880 = 9360.
    EXPECT_EQ(SimulationPrintWidth({}, 720, 20000, 1000), 9360);
}

}  // namespace
