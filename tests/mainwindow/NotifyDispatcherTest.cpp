// The main window's notification dispatcher: order, gates and the timer work, with the handlers
// of other parts recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "KitWindowFixture.h"
#include "mainwindow/NotifyDispatcher.h"

namespace kittest {
namespace {

// Builds a NotifyDispatcher over FieldEvents, StatusLights and SettingsEcho objects, and replaces
// the services with lambdas. Those that stand for work done elsewhere append to calls, logs or
// started; those that answer a question read a member such as linkLost or ripRows, so a test
// closes a gate by assigning a member and then calling Send.
class DispatcherTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        // Most tests need the gate open from the start: with ready at 0 a toolbar click gets no
        // further than closing the menu, as OrderOfAClickAndReadyGate shows.
        state.ready = 1;
        FieldEvents::Services f;
        f.codec = defs.get();
        f.settings = [this] { return settings; };
        f.queueWrite = [this](_Message*) { ++writes; };
        f.english = [] { return true; };
        f.programFolder = [this] { return Exe(); };
        f.adapterIndex = [] { return 0; };
        // Message numbers are recorded relative to 0x400, so message 0x400 + 104 appears in calls
        // as "host 104".
        f.sendHost = [this](uint32_t m, uintptr_t, intptr_t) { return Call("host " + std::to_string(m - 0x400)); };
        f.sendKitWindow = [this](uint32_t, uintptr_t) { Call("kit"); };
        f.askRestart = [](const std::string&, const std::string&) { return 1; };
        f.showSelectedTask = [this] { Call("showSelectedTask"); };
        f.showTaskPreviewImage = [] {};
        f.reloadPrintSettings = [] {};
        f.saveColumnWidths = [] {};
        f.clearJobSelection = [] {};
        f.printerTypeDai = [] { return false; };
        f.clothSensorOn = [] { return false; };
        f.clothAlreadyReported = [] { return false; };
        f.writeLog = [](int, const std::string&) {};
        f.pausePrintAsync = [] {};
        f.disableToolbar = [] {};
        f.showMessage = [](const std::string&, const std::string&) {};
        // f is passed without a move because its sendHost is used again for the dispatcher's own
        // services.
        fields = std::make_unique<FieldEvents>(*queue, state, f);
        lights = std::make_unique<StatusLights>(
            *queue, state,
            StatusLights::Services{[] { return 1; }, [](int) { return 0; }, [this] { return linkLost; },
                                   [] { return true; }, [](int, const std::string&) {}, [] {}, [] {}, [] {}, {}, {}});
        echo = std::make_unique<SettingsEcho>(*queue, SettingsEcho::Services{defs.get(), [this] { return settings; },
                                                                             [](_Message*) {}, [] {}, {}, {}});
        NotifyDispatcher::Services s;
        s.linkLost = [this] { return linkLost; };
        s.hasBoardFault = [this] { return boardFault; };
        s.anyMbConnectStatus = [] { return false; };
        s.english = [] { return true; };
        s.uptimeSeconds = [this] { return uptime; };
        s.headTemperature = [] { return 31.5; };
        s.writeLog = [this](int code, const std::string& text) { logs.push_back(std::to_string(code) + " " + text); };
        s.writeLogText = [this](const std::string& text) { logs.push_back(text); };
        s.debugOutput = [](const std::string&) {};
        s.showSelectedTask = [this] { Call("showSelectedTask"); };
        s.selectedJobIsPrinting = [] { return false; };
        // The dispatcher and FieldEvents share this recorder, so a "host" entry in calls doesn't
        // tell which of the two sent the message.
        s.sendHost = f.sendHost;
        s.closeMenuAndCancel = [this](const platform::ui::UiNotify&) { Call("closeMenuAndCancel"); };
        // The sender's name goes into the entry, so a test can tell which menu button asked for
        // its popup.
        s.openPopupMenu = [this](const platform::ui::UiNotify& n) {
            Call("popup " + platform::Utf16ToUtf8(n.sender->GetName()));
        };
        s.menuItem = [this](const platform::ui::UiNotify&) { Call("menuItem"); };
        s.jogButtonEvent = [this](const platform::ui::UiNotify& n) { Call("jog " + n.type); };
        s.toolbarClick = [this](const platform::ui::UiNotify&) { Call("toolbarClick"); };
        s.updatePreviewLayout = [this] { Call("updatePreviewLayout"); };
        s.showParameterTexts = [this] { Call("showParameterTexts"); };
        s.updatePositionStatusText = [] {};
        s.printProgress = [] { return 0.25; };
        s.showPrintProgress = [this](double f) { progress = f; };
        s.printSeconds = [] { return 3725.0; };
        s.printStopwatchPaused = [] { return false; };
        s.stepFineTuneKey = [this] { return stepKey; };
        s.settingValue = [this](const std::string& key) { return Setting(key); };
        // The rename is carried out on the fixture's window, so tests can look the control up
        // under its new name. A name that isn't found is skipped.
        s.renameControl = [this](const std::string& from, const std::string& to) {
            if (auto* c = Control(from)) window->RenameControl(c, platform::Utf8ToUtf16(to));
        };
        s.stopXJogOnRelease = [this] { Call("stopXJog"); };
        s.stopYJogOnRelease = [] {};
        s.takeBindFailure = [] { return false; };
        s.findHotFolderJob = [this] { return hotFile; };
        s.ripRowsWaiting = [this] { return ripRows > 0; };
        s.ripJobActive = [this] { return ripActive; };
        s.setRipJobActive = [this](bool on) { ripActive = on; };
        s.startRipJob = [this](const NotifyDispatcher::RipJob& job) { started.push_back(job); };
        s.startHotFolderPrint = [this](const std::string& file) { Call("hotFolder " + file); };
        s.takeStreamBroken = [] { return false; };
        s.disableToolbar = [] {};
        s.ripStop = [] {};
        s.takeHeaderError = [] { return false; };
        s.clearHeaderError = [] {};
        s.showMessage = [](const std::string&, const std::string&) {};
        s.runQueuedUiCommands = [this] { queue->RunQueuedUiCommands(); };
        dispatcher = std::make_unique<NotifyDispatcher>(*queue, state, *fields, *lights, *echo, s);
    }
    // Returns 0 so that the sendHost lambda can record and give its result in one expression.
    intptr_t Call(const std::string& what)
    {
        calls.push_back(what);
        return 0;
    }
    // Calls Notify directly on the test's thread, so whatever the handlers record during the call
    // can be checked as soon as Send returns. The default control serves events such as "timer",
    // where the tests care only about the type.
    void Send(const std::string& type, const std::string& control = "Toolbar_StartPrint")
    {
        platform::ui::UiNotify n;
        n.type = type;
        n.sender = Control(control);
        dispatcher->Notify(n);
    }
    // Matches a whole entry anywhere since calls was last cleared; it says nothing about order or
    // number. Tests that need those compare the vector or use std::count.
    bool Called(const std::string& what) const
    {
        return std::find(calls.begin(), calls.end(), what) != calls.end();
    }

    // ripActive starts as true, which keeps timer events from starting a job until a test sets it
    // to false.
    bool linkLost = false, boardFault = false, ripActive = true;
    double uptime = 0;
    int ripRows = 0;
    // The stub printProgress gives 0.25, so -1 means that no progress has been shown yet.
    double progress = -1;
    std::string stepKey, hotFile;
    std::vector<std::string> calls, logs;
    std::vector<NotifyDispatcher::RipJob> started;
    std::unique_ptr<FieldEvents> fields;
    std::unique_ptr<StatusLights> lights;
    std::unique_ptr<SettingsEcho> echo;
    // Declared after the three objects it is built on, so it is destroyed before them.
    std::unique_ptr<NotifyDispatcher> dispatcher;
};

// The three clicks cover a window button, a toolbar button and a menu button. The last click
// repeats the first with motionWait cleared, which shows that the flag alone held it back: maxbtn
// hides itself once its click is handled.
TEST_F(DispatcherTest, ClickWhileMotorsAreAwaitedDoesNothing)
{
    state.motionWait = 1;
    Send("click", "maxbtn");
    Send("click", "Toolbar_StartPrint");
    Send("click", "tool_menu");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Visible("maxbtn"));
    state.motionWait = 0;
    Send("click", "maxbtn");
    EXPECT_FALSE(Visible("maxbtn"));
}

TEST_F(DispatcherTest, BoardFaultLeavesOnlyTheFirstHalfAndSystemEvents)
{
    boardFault = true;
    ripActive = false;
    ripRows = 5;
    // A running print gives the first half of the timer work something visible to do, namely to
    // show the progress.
    state.printJobRunning = 1;
    Send("timer");
    EXPECT_EQ(progress, 0.25);           // first half ran
    EXPECT_FALSE(Called("stopXJog"));    // second half did not
    // Rows are waiting, no rip job is active and now nothing prints, so the fault is the one thing
    // left that keeps this timer event from starting a job.
    state.printJobRunning = 0;
    Send("timer");
    EXPECT_TRUE(started.empty());
    // These three controls still get their events through during the fault, while the toolbar and
    // menu clicks after them are dropped.
    Send("dbclick", "task_list");
    EXPECT_TRUE(Called("host 104"));
    Send("click", "wendu_config");
    EXPECT_TRUE(Called("host 211"));
    Send("click", "maxbtn");
    EXPECT_TRUE(Called("kit"));
    Send("click", "Toolbar_StartPrint");
    Send("click", "tool_menu");
    EXPECT_FALSE(Called("toolbarClick"));
    EXPECT_FALSE(Called("closeMenuAndCancel"));
    EXPECT_FALSE(Called("popup tool_menu"));

    linkLost = true;  // offline lets events through
    Send("click", "tool_menu");
    EXPECT_TRUE(Called("popup tool_menu"));
    EXPECT_TRUE(Called("toolbarClick"));
}

// A jog's release is never dropped: a stale board status, a board's connect status or a read in
// progress drop the press, but the release of a jog already running stops it, once.
TEST_F(DispatcherTest, AJogReleaseGetsThroughEveryGateThatDropsItsPress)
{
    struct Gate {
        const char* name;
        std::function<void(bool)> set;
    };
    // set(true) closes a gate in both entries; for the read in progress that means ready goes to
    // 0, the reverse of the argument.
    const Gate gates[] = {
        {"stale or faulty board status", [this](bool on) { boardFault = on; }},
        {"a read in progress", [this](bool on) { state.ready = on ? 0 : 1; }},
    };
    for (const Gate& gate : gates) {
        SCOPED_TRACE(gate.name);
        calls.clear();
        gate.set(true);
        Send("mousedown", "Toolbar_MoveLeft");
        EXPECT_FALSE(Called("jog mousedown"));
        // The press before it was dropped, yet the release must still reach the jog handler.
        Send("mouseup", "Toolbar_MoveLeft");
        // Counted rather than looked up, since a release that was passed on early and then again
        // by the ordinary path would show up as 2.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "jog mouseup"), 1);
        gate.set(false);
        calls.clear();
        // With the gate open the same pair must give one press and one release, so letting
        // releases through early must not double them here.
        Send("mousedown", "Toolbar_MoveLeft");
        Send("mouseup", "Toolbar_MoveLeft");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "jog mousedown"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "jog mouseup"), 1);
    }
}

// A waiting row is taken up only when no rip job is active and no print is running; the test lifts
// these two conditions one at a time, with a timer event after each.
TEST_F(DispatcherTest, RipRowsStartOnlyAfterTheRunningJobCleared)
{
    ripRows = 3;
    state.printJobRunning = 1;
    Send("timer");
    EXPECT_TRUE(started.empty());  // active since start
    ripActive = false;             // the job thread ends its run
    Send("timer");
    EXPECT_TRUE(started.empty());  // still printing
    state.printJobRunning = 0;
    Send("timer");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].name, "RIP Print");
    EXPECT_TRUE(ripActive);
    // ripRows is still 3, but the dispatcher set ripActive through setRipJobActive when it started
    // the job, so no second one starts.
    Send("timer");
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(logs.back(), "11245 边RIP边打印开始");
}

TEST_F(DispatcherTest, CalibrationTakesItsCopiesOnce)
{
    ripActive = false;
    ripRows = 1;
    // With patternJob set, the waiting row starts as "Calibration" with the copies set here,
    // instead of as "RIP Print".
    state.patternJob = 1;
    dispatcher->SetCalibrationCopies(3);
    Send("timer");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].name, "Calibration");
    EXPECT_EQ(started[0].copiesX, 3);
    EXPECT_TRUE(started[0].calibration);
    // Starting the job puts the copies back to 1, which is why the second calibration below gets
    // copiesX 1 and not 3.
    EXPECT_EQ(dispatcher->GetCalibrationCopies(), 1);
    // Plays the end of the first job; the dispatcher had set the flag on starting it.
    ripActive = false;
    Send("timer");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].copiesX, 1);
    EXPECT_EQ(logs.back(), "11247 校准打印开始");
}

// Marks fall on multiples of 15 s, giving 1530 / 15 = 102. The temperature comes with the first
// mark and again with the 101st, at 101 * 15 = 1515 s, so the run has to go past 1515 to see two
// of them.
TEST_F(DispatcherTest, HeartbeatEveryFifteenSecondsTemperatureEveryHundredth)
{
    for (int s = 1; s <= 1530; ++s) {
        uptime = s;
        Send("timer");
        Send("timer");  // the same second twice logs once
    }
    std::vector<std::string> temperature;
    int marks = 0;
    for (const std::string& line : logs) {
        if (line == "15S") ++marks;
        // rfind with position 0 tests for a prefix: it can match only at the start of the line.
        if (line.rfind("喷头温度：", 0) == 0) temperature.push_back(line);
    }
    EXPECT_EQ(marks, 1530 / 15);
    ASSERT_EQ(temperature.size(), 2u);
    EXPECT_EQ(temperature[0], "喷头温度：31.500000");
    // The temperature takes index 0, so marks 1 to 100 sit at their own index, with the mark of
    // 1500 s at logs[100]. The second temperature follows at logs[101], just before mark 101.
    EXPECT_EQ(logs[0], temperature[0]);   // at 15 s, before its mark
    EXPECT_EQ(logs[1], "15S");
    EXPECT_EQ(logs[2], "15S");            // 30 s
    EXPECT_EQ(logs[101], temperature[1]); // 1515 s
}

// Offline the mark is still written but the temperature is left out; comparing the whole vector
// proves that nothing else was logged.
TEST_F(DispatcherTest, NoHeartbeatTemperatureOffline)
{
    linkLost = true;
    uptime = 15;
    Send("timer");
    EXPECT_EQ(logs, std::vector<std::string>{"15S"});
}

// The step field carries the current fine-tune key as its control name. The first timer event
// renames it from "step_fine_turn", the next from the previous key, so the old name must no longer
// be found each time. The values show without trailing zeros: 2.0 becomes "2".
TEST_F(DispatcherTest, StepFieldFollowsTheFineTuneKey)
{
    defs->setValue(settings, "m_step_fine_turn03", 1.25);
    stepKey = "m_step_fine_turn03";
    Send("timer");
    EXPECT_EQ(Text("m_step_fine_turn03"), u"1.25");
    EXPECT_EQ(Control("step_fine_turn"), nullptr);
    defs->setValue(settings, "m_step_fine_turn05", 2.0);
    stepKey = "m_step_fine_turn05";
    Send("timer");
    EXPECT_EQ(Control("m_step_fine_turn03"), nullptr);
    EXPECT_EQ(Text("m_step_fine_turn05"), u"2");
}

TEST_F(DispatcherTest, OrderOfAClickAndReadyGate)
{
    Send("click", "Toolbar_StartPrint");
    // The whole vector is compared because order matters: the open menu is closed first, then the
    // jog handler sees the click, then the toolbar.
    EXPECT_EQ(calls, (std::vector<std::string>{"closeMenuAndCancel", "jog click", "toolbarClick"}));
    calls.clear();
    // Closing the menu comes before the ready gate, so it still happens; the jog and toolbar steps
    // come after it and are dropped.
    state.ready = 0;
    Send("click", "Toolbar_StartPrint");
    EXPECT_EQ(calls, (std::vector<std::string>{"closeMenuAndCancel"}));
    calls.clear();
    Send("windowinit", "root");
    EXPECT_TRUE(calls.empty());
    state.ready = 1;
    Send("windowinit", "root");
    EXPECT_TRUE(Called("showParameterTexts"));
    Send("windowsize", "root");
    EXPECT_TRUE(Called("updatePreviewLayout"));
}

TEST_F(DispatcherTest, HotFolderStartsWhenNothingElseRuns)
{
    ripActive = false;
    hotFile = "/hot/a.prn";
    // The flag says that a hot folder print has already been started, so the file that was found
    // must wait.
    state.hotFolderStarted = 1;
    Send("timer");
    EXPECT_FALSE(Called("hotFolder /hot/a.prn"));
    state.hotFolderStarted = 0;
    Send("timer");
    EXPECT_TRUE(Called("hotFolder /hot/a.prn"));
    // The startHotFolderPrint stub only records the call, so it is the dispatcher that raises the
    // flag again, which holds back a second start.
    EXPECT_EQ(state.hotFolderStarted.load(), 1);
}

}  // namespace
}  // namespace kittest
