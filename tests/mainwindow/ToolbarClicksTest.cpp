// The toolbar click dispatcher and the menu items over a fake window: the gates, the pause
// button's refusals, set as origin, the cancels and the exact menu names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/MenuCommands.h"
#include "mainwindow/ToolbarClicks.h"

namespace {

// Stands in for the whole window in the tests of toolbar clicks, cancels and menu commands.
// Questions from the code under test are answered from public fields, and many actions are
// appended to one list of text entries in call order. Others change a field instead: the pause,
// resume and stop requests, the operator pause and the queue. Tests set the fields, run a command
// and then look for entries, their order or the changed fields. Work handed to RunDetached runs
// inline, so it is done when the command returns.
class FakeWindow : public ToolbarServices, public MenuCommandServices {
public:
    std::vector<std::string> calls;
    // Holds only the names switched off; a control not listed here counts as enabled. EnableButton
    // just logs and does not change this set.
    std::set<std::string> disabled;
    // The setters can only raise the two request flags, so a request stands until the test itself
    // clears it.
    bool cleaning = false, passLoop = false, pauseBusy = false, pauseRequest = false, resumeRequest = false;
    bool operatorPause = false, printing = false, stop = false, answer = true, cover = true, checked = false;
    bool selected = false;
    double inkLow = 0;
    std::vector<int> queue;
    int cursor = 0, selectedRow = -1, currentPrint = -1;
    // Parallel to rowChecked: the index is the table row, the value its place in the job list.
    // Both need the same length, because RowCount comes from rowJobs and the row lookups are not
    // bounds checked.
    std::vector<int> rowJobs;
    std::vector<bool> rowChecked;

    void Call(const std::string& c) { calls.push_back(c); }
    bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
    // Gives the position of the first matching entry, or calls.size() when there is none, which is
    // larger than the position of any entry.
    size_t Index(const std::string& c) const { return size_t(std::find(calls.begin(), calls.end(), c) - calls.begin()); }

    void WriteLog(int code, const std::string& t) override { Call("log " + std::to_string(code) + " " + t); }
    intptr_t SendHost(uint32_t m, uintptr_t w, intptr_t) override
    {
        Call("host " + std::to_string(m) + " " + std::to_string(w));
        return 0;
    }
    // Records only the English text, then returns the preset answer, so one field decides every
    // yes/no question of a test.
    bool AskYesNo(const std::string&, const std::string& en) override
    {
        Call("ask " + en);
        return answer;
    }
    void ShowMessage(const std::string&, const std::string& en) override { Call("message " + en); }
    bool IsEnabled(const std::string& c) override { return !disabled.count(c); }
    void EnableButton(const std::string& c, bool e) override { Call("enable " + c + (e ? " 1" : " 0")); }
    void SetPauseTooltip(bool p) override { Call(p ? "tooltip continue" : "tooltip pause"); }
    void DisableToolbar() override { Call("disable toolbar"); }
    // Runs the body at once on the caller's thread with this same fake, so its calls land in order
    // and need no waiting.
    void RunDetached(std::function<void(ToolbarServices&)> body) override { body(*this); }
    bool CleaningState() override { return cleaning; }
    bool PassLoopActive() override { return passLoop; }
    bool PauseBusy() override { return pauseBusy; }
    bool PauseRequested() override { return pauseRequest; }
    bool ResumeRequested() override { return resumeRequest; }
    bool OperatorPause() override { return operatorPause; }
    void SetOperatorPause(bool on) override { operatorPause = on; }
    void SetPauseRequest() override { pauseRequest = true; }
    void SetResumeRequest() override { resumeRequest = true; }
    bool PrintJobRunning() override { return printing; }
    void SetStopRequest() override { stop = true; }
    void AddPrintJobs() override { Call("add jobs"); }
    void RemoveSelectedJobs() override { Call("remove selected"); }
    void SetToolbarOperationPending() override { Call("pending"); }
    void StartCarriageHome() override { Call("home x"); }
    void StartYOrigin() override { Call("origin y"); }
    void StartYEnd() override { Call("end y"); }
    void StartPaperWidthTest() override { Call("paper width"); }
    void StopMotor(int m) override { Call("stop motor " + std::to_string(m)); }
    void RunYStepMove() override { Call("y step move"); }
    void ResetPrintProgress() override {}
    void PrintNozzleCheck() override { Call("nozzle check"); }
    void SendMouseWheel(const std::string& c, bool up) override { Call("wheel " + c + (up ? " up" : " down")); }
    std::string TrimControlName() override { return "trim3"; }
    std::string TwoWayControlName() override { return "adjusted_two_way1"; }
    void StartCleaningThread(int p) override { Call("clean " + std::to_string(p)); }
    // With this and the next two values, 7200 / 720 * 25.4 - 2 gives 252.00, the text expected in
    // the set as origin test.
    double BoardPose() override { return 7200; }
    double XResolution() override { return 720; }
    double XDeviation() override { return 2; }
    void CommitXOrigin(const std::string& t) override { Call("x_orgin " + t); }
    bool IsCoverStateOk() override { return cover; }
    bool AnyJobRowChecked() override { return checked; }
    bool HasSelectedJob() override { return selected; }
    void StartPrint(bool useChecked) override { Call(std::string("start print ") + (useChecked ? "1" : "0")); }
    double InkLowSeconds() override { return inkLow; }
    int InkTimeoutSeconds() override { return 180; }
    bool CheckBlockingMessage() override { return true; }
    bool ClothWrinkleNow() override { return false; }
    bool IsPaperPresent() override { return true; }
    bool IsStoragePendulumOverLimit() override { return false; }
    void PauseStopwatch() override {}
    void PausePrintAsync() override { Call("pause async"); }
    void CancelPrintAsync() override { Call("cancel async"); }
    void StopRipQueue() override { Call("rip stop"); }
    void ResetLedDisplay() override { Call("reset leds"); }
    bool ClosePopupMenu() override { return false; }
    std::vector<int> QueueEntries() override { return queue; }
    int QueueCursor() override { return cursor; }
    // Later entries move down one place, so a caller removing several must allow for the shift.
    void RemoveQueueEntry(int p) override { queue.erase(queue.begin() + p); }
    void ClearQueue() override { queue.clear(); }
    void UpdateJobRowStatus(int i) override { Call("row status " + std::to_string(i)); }
    int SelectedRow() override { return selectedRow; }
    int CurrentPrintListIndex() override { return currentPrint; }
    int RowCount() override { return int(rowJobs.size()); }
    bool IsJobRowChecked(int r) override { return rowChecked[size_t(r)]; }
    int JobListIndexOfRow(int r) override { return rowJobs[size_t(r)]; }
    void PostListUnselectAll() override { Call("unselect all"); }
};

// Passes the name to the cancel handler first and then to the dispatcher; both see every click,
// whichever button it is.
void Click(FakeWindow& w, const std::string& name)
{
    CancelAllJobs(w, {name});
    OnToolbarClick(w, {name});
}

TEST(ToolbarClicks, CleaningStateLetsAddJobThroughButNotStartPrint)
{
    FakeWindow w;
    w.cleaning = true;
    // Gives the start button a job to print, so only the cleaning state can account for the
    // missing start.
    w.selected = true;
    Click(w, "Toolbar_AddJob");
    Click(w, "toolbar_startprint");  // names compare ignoring case
    EXPECT_TRUE(w.Called("add jobs"));
    EXPECT_FALSE(w.Called("start print 0"));
    w.cleaning = false;
    Click(w, "toolbar_startprint");
    EXPECT_TRUE(w.Called("start print 0"));
    EXPECT_TRUE(w.Called("log 17904 toolbar_startprint"));
}

TEST(ToolbarClicks, PauseThenPressWhileRequestStandsDoesNothing)
{
    FakeWindow w;
    Click(w, "Toolbar_Pause");
    EXPECT_TRUE(w.operatorPause);
    EXPECT_TRUE(w.pauseRequest);
    EXPECT_TRUE(w.Called("tooltip continue"));
    EXPECT_TRUE(w.Called("enable Toolbar_Clean2 1"));
    // Comparing the number of entries catches any extra action of the second press, not just a
    // resume.
    const size_t before = w.calls.size();
    Click(w, "Toolbar_Pause");  // the pause procedure has not finished
    EXPECT_EQ(w.calls.size(), before + 2);  // only the two click log lines
    EXPECT_FALSE(w.resumeRequest);
}

TEST(ToolbarClicks, ContinueRefusedWhileInkLowTooLong)
{
    FakeWindow w;
    w.operatorPause = true;
    // Above the fake's ink timeout of 180 seconds.
    w.inkLow = 200.5;
    Click(w, "Toolbar_Pause");
    EXPECT_TRUE(w.Called("message Insufficient ink, please check the ink!"));
    EXPECT_TRUE(w.Called("log 18175 ink_acc.End()200.500000"));
    EXPECT_TRUE(w.operatorPause);
    EXPECT_FALSE(w.resumeRequest);
    // Once the ink is back the same press goes through, so a refusal leaves nothing behind that
    // blocks it.
    w.inkLow = 0;
    Click(w, "Toolbar_Pause");
    EXPECT_FALSE(w.operatorPause);
    EXPECT_TRUE(w.resumeRequest);
    EXPECT_TRUE(w.Called("tooltip pause"));
}

TEST(ToolbarClicks, YMoveStopDuringPassSectionStopsNothing)
{
    FakeWindow w;
    w.passLoop = true;
    Click(w, "y_move_stop_btn");
    EXPECT_FALSE(w.Called("stop motor 2"));
    w.passLoop = false;
    Click(w, "y_move_stop_btn");
    EXPECT_TRUE(w.Called("stop motor 2"));
}

TEST(ToolbarClicks, SetAsOriginCommitsBeforeHoming)
{
    FakeWindow w;
    Click(w, "Toolbar_SetAsOrigin_X");
    ASSERT_TRUE(w.Called("x_orgin 252.00"));
    EXPECT_LT(w.Index("x_orgin 252.00"), w.Index("home x"));
    EXPECT_LT(w.Index("pending"), w.Index("home x"));
    FakeWindow off;
    off.disabled = {"Toolbar_SetAsOrigin_X"};
    Click(off, "Toolbar_SetAsOrigin_X");
    EXPECT_FALSE(off.Called("home x"));
}

TEST(ToolbarClicks, CancelSelectedRemovesWaitingJobsEntriesOnly)
{
    FakeWindow w;
    w.printing = true;
    w.currentPrint = 0;
    // Job 2 waits twice, at positions 1 and 3. No row is ticked, so the highlighted row 2 is used;
    // both entries go, the queue becomes 0, 1, and the row is refreshed twice. Job 0 is printing
    // but not chosen, so no stop is requested.
    w.queue = {0, 2, 1, 2};
    w.cursor = 1;
    w.selectedRow = 2;
    w.rowJobs = {0, 1, 2};
    w.rowChecked = {false, false, false};
    CancelSelectedJobs(w);
    EXPECT_EQ(w.queue, (std::vector<int>{0, 1}));
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "row status 2"), 2);
    EXPECT_FALSE(w.stop);
    EXPECT_TRUE(w.Called("unselect all"));

    // The printing job ticked: asked, then cancelled.
    w.selectedRow = -1;
    // Row 0 stands for job 0, which equals currentPrint, so cancelling it needs the operator's
    // consent; answer is still true.
    w.rowChecked = {true, false, false};
    CancelSelectedJobs(w);
    EXPECT_TRUE(w.Called("ask Whether to cancle current printing operations ?           "));
    EXPECT_TRUE(w.stop);
    EXPECT_TRUE(w.Called("rip stop"));
}

TEST(ToolbarClicks, CancelAllAsksThenEmptiesTheQueue)
{
    FakeWindow w;
    w.printing = true;
    w.queue = {0, -1, 3};
    w.answer = false;
    Click(w, "Toolbar_CancelJob");
    EXPECT_EQ(w.queue.size(), 3u);
    w.answer = true;
    Click(w, "Toolbar_CancelJob");
    EXPECT_TRUE(w.queue.empty());
    EXPECT_TRUE(w.stop);
    EXPECT_TRUE(w.Called("row status 3"));
    EXPECT_TRUE(w.Called("log 18275 CancelTask,取消打印"));
    EXPECT_TRUE(w.Called("enable Toolbar_Pause 0"));
}

TEST(ToolbarClicks, CancelFromPanelLeavesTheButtonsAndResetsTheLeds)
{
    FakeWindow w;
    w.printing = true;
    CancelFromPanel(w);
    EXPECT_TRUE(w.stop);
    EXPECT_FALSE(w.Called("enable Toolbar_CancelJob 0"));
    EXPECT_FALSE(w.Called("disable toolbar"));
    // Reads the newest entry, so the LED reset has to be the last recorded step of the cancel.
    EXPECT_EQ(w.calls.back(), "reset leds");
}

TEST(MenuCommands, ItemsCompareExactly)
{
    FakeWindow w;
    // Makes AnyJobRowChecked true, which is why the start below carries 1 rather than 0.
    w.checked = true;
    EXPECT_FALSE(RunMenuCommand(w, "Print_operation", MenuSource::ItemClick));
    EXPECT_TRUE(w.calls.empty());
    EXPECT_TRUE(RunMenuCommand(w, "print_operation", MenuSource::ItemClick));
    EXPECT_EQ(w.calls, (std::vector<std::string>{"start print 1"}));

    FakeWindow h;
    // The same name is refused as an item click and accepted as a menu message, so the source is
    // part of the match.
    EXPECT_FALSE(RunMenuCommand(h, "Clean_History", MenuSource::ItemClick));
    EXPECT_TRUE(h.calls.empty());
    EXPECT_TRUE(RunMenuCommand(h, "Clean_History", MenuSource::MenuMessage));
    EXPECT_TRUE(RunMenuCommand(h, "cancel_operation", MenuSource::ItemClick));
    EXPECT_TRUE(RunMenuCommand(h, "print_operation", MenuSource::ItemClick));  // nothing chosen
    // Two entries for three accepted commands: the print command returns true with nothing ticked
    // or selected, but starts nothing. Each entry holds the message number and its first parameter
    // in decimal.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"host 273 32848", "host 273 32820"}));
}

}  // namespace
