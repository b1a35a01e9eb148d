// The printer status monitor against a simulated board in process: the board reports the error
// fields and sensors, a fake clock stands in for time and every sleep of the monitor moves it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "common/LangText.h"
#include "printjob/transmit/PrintBusyGuard.h"
#include "printjob/transmit/PrintCommands.h"
#include "printjob/records/PrintJobServices.h"
#include "printjob/monitor/PrintPreChecks.h"
#include "printjob/monitor/PrinterStatusMonitor.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

// One box the monitor asked for. With async false the box is modal and holds the thread that
// opened it.
struct Shown {
    std::string english;
    int board;
    bool async;
};

// The main window as the monitor sees it: flags, the board's decoded status, recorded reactions.
class Window : public StatusMonitorServices, public PrintJobServices {
public:
    Cwinpcap* link = nullptr;
    const platform::FakeClock* clock = nullptr;
    // Indexed by the integer value of MonitorFlag, so those values must stay below 12. The entries
    // are atomic because the test, the monitor and its helper threads may use them at the same
    // time.
    std::atomic<uint8_t> flags[12] = {};
    std::atomic<uint8_t> alarmOn{0};
    int boards = 1;
    bool printedPose = false;
    bool coverOk = true;
    double userId = 0;
    double inkLow = 0;
    // The error-word rows depend on this list: bit 11 is in it and gets reported, bit 5 is not and
    // must be ignored.
    std::vector<int> fatalBits{2, 3, 4, 6, 11, 12};

    // Held while the callbacks change shown, pauses and toolTips, which helper threads can reach.
    // The tests read these fields directly only after JoinHelpers or Stop; before that they go
    // through Messages.
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<std::pair<uint32_t, uint64_t>> host;  // message and the clock when it was sent
    std::vector<std::string> toolTips = {};
    int pauses = 0, rechecks = 0, repairs = 0, inkAlarmChecks = 0, toolbarDisables = 0;

    bool TestFlag(MonitorFlag f) override { return flags[int(f)].load() != 0; }
    void SetFlag(MonitorFlag f, bool on) override { flags[int(f)] = on ? 1 : 0; }
    std::atomic<uint8_t>& AlarmOnFlag() override { return alarmOn; }
    PrintJobServices& GetPrintJobServices() override { return *this; }
    int BoardCount() override { return boards; }
    // Only board 0 has a link. In the two-board row BoardCount says 2, but board 1 gives a null
    // link and a status of 0.0 for every field.
    Cwinpcap* BoardLink(int board) override { return board == 0 ? link : nullptr; }
    double BoardStatus(int board, const std::string& field) override {
        return board == 0 ? link->GetParamValue("板卡状态", field) : 0.0;
    }
    bool linkLost = false;
    bool LinkLost() override { return linkLost; }
    int SilentPollCount() override { return 0; }
    int GoodPollCount() override { return 20; }
    int PeripheralFaultBoard() override { return -1; }
    double UserId() override { return userId; }
    std::vector<int> FatalErrorBits() override { return fatalBits; }
    bool SensorActiveFor(int, int, int) override { return false; }
    // Read from the decoded board status, so a script event on "Sensor6" reaches the monitor as
    // the door sensor. 0 means the door is open.
    uint8_t SensorState(int board, int sensor) override {
        return BoardStatus(board, "Sensor" + std::to_string(sensor)) != 0 ? 1 : 0;
    }
    bool CoverStateOk() override { return coverOk; }
    bool PaperReady() override { return false; }
    // Calls the real check on the link, so a scripted HB_crc_err takes the same path as in the
    // program.
    bool AnyHeadCrcError() override { return AnyBoardHeadCrcError({link}); }
    bool CombinedSupplyAlarmLampOn() override { return false; }
    bool PrintedPoseOn() override { return printedPose; }
    bool BoardErrorSettingOn() override { return false; }
    bool V5Machine() override { return false; }
    double InkLowSeconds() override { return inkLow; }
    // The ink rows sit on either side of this limit: 3.5 seconds only shows a box, while 181 also
    // pauses the job.
    int InkTimeoutSeconds() override { return 180; }
    void RecheckWaveforms() override { ++rechecks; }
    bool RepairHeadBoardCrc() override {
        ++repairs;
        return true;
    }
    void PausePrintAsync() override {
        std::lock_guard<std::mutex> hold(mutex);
        ++pauses;
    }
    void CheckInkAndSafetyAlarms() override { ++inkAlarmChecks; }
    void ShowMonitorMessage(const std::string&, const std::string& english, int board, bool async) override {
        std::lock_guard<std::mutex> hold(mutex);
        shown.push_back({english, board, async});
    }
    void WriteLog(int, const std::string&) override {}
    intptr_t SendHostMessage(uint32_t message, uintptr_t, intptr_t) override {
        // Stamped with the fake clock, so a row can check when the wait window was closed and not
        // only that it was.
        host.emplace_back(message, clock->SteadyMillis());
        return 0;
    }
    void DisableToolbarForPause() override { ++toolbarDisables; }
    void PostToolTip(const std::string& control, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex);
        toolTips.push_back(control + "=" + text);
    }
    void PostEnableControl(const std::string&, bool) override {}

    // PrintJobServices: the alarm guard's drive words.
    int GetBoardCount() override { return 0; }
    bool SetPeripheralDriveValue(uint64_t, bool, int, bool) override { return true; }
    void WriteErrorLog(int, const std::string&) override {}
    // There is no record object to return a reference to. The monitor should never ask for one,
    // and a call ends the test program at once instead of going on with a made-up object.
    PrintHistoryRecord& GetPrintHistoryRecord() override { std::abort(); }
    PrintHistoryAdministration& GetPrintHistory() override { std::abort(); }
    InkDayCounter& GetInkDayCounter() override { std::abort(); }
    double GetBigCountPerLitre() override { return 0; }
    PassCommandQueue& GetPassCommandQueue() override { std::abort(); }
    // Reads the flag the monitor sets when it cancels, so both interfaces see one cancel state.
    bool IsCancelRequested() override { return TestFlag(MonitorFlag::CancelRequest); }
    bool IsCancelProcedureRunning() override { return false; }

    // Returns a copy made under the lock, so a test can poll it while the monitor thread is still
    // adding boxes.
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<std::string> out;
        for (const Shown& s : shown) out.push_back(s.english);
        return out;
    }
    std::vector<uint32_t> HostMessages() const {
        std::vector<uint32_t> out;
        for (const auto& h : host) out.push_back(h.first);
        return out;
    }
};

// A field of the board's status set at a moment of the fake clock (ms).
struct Event {
    // Events must be listed in rising time order: FakeSleep stops at the first one that lies in
    // the future and would hold back an earlier one placed behind it.
    uint64_t at;
    const char* field;
    double value;
};

// One case: the state at the start, what the board does over time and what must come of it. The
// defaults describe an idle machine with nothing to report, so a row names only what differs. The
// rows use designated initializers, which must follow the order of declaration; moving a field
// here breaks the rows that name it.
struct Row {
    const char* name;
    bool printing = false;
    int boards = 1;
    bool printedPose = false;
    bool coverOk = true;
    double userId = 0;
    double inkLowSeconds = 0;
    std::vector<Event> script = {};
    int cycles = 1;
    int lostCycle = -1;    // the cycle that sees the link lost
    // Cycles count from 0. Failure and lost link both in cycle 1, after a good cycle, must end
    // with no message. Both in cycle 0, before the link was ever up, must give one message in the
    // next cycle.
    int failedBefore = -1;  // a pass command failed before this cycle
    uint32_t errorWord = 0;  // not 0: a print return with this word, then the error-word check
    // What must come of it.
    std::vector<std::string> messages = {};
    bool firstModal = false;  // the first box holds the monitor until it is closed
    std::vector<uint32_t> host = {};
    bool cancel = false;
    int pauses = 0;
    // Not implied by pauses: the ink time-out row expects one pause, yet this flag stays clear and
    // no tool tip is posted.
    bool monitorPaused = false;  // a pause thread of the monitor paused the job
    std::vector<std::string> toolTips = {};
    // The number of rechecks depends on how finely the monitor splits its waiting, so a row gives
    // a range. The lower bound of 2 proves that it checks again during the wait, and the default
    // of 0 to 0 forbids any recheck.
    int minRechecks = 0, maxRechecks = 0;
    // Shorter sleeps are polling steps and are left out, so a change of the polling interval does
    // not break the rows.
    std::vector<int> longSleeps = {};  // sleeps of a second or more, in order
    // For example, an E4 that never clears waits 2000 and then 6000 ms, opens the window at 8000
    // and closes it 5 seconds later, at 13000. If the error clears at 9000, the window closes
    // then.
    uint64_t waitClosedAt = 0;    // not 0: the wait window closes then (within 50 ms)
};

// Makes GoogleTest print the row's name in a failure; the generated test names hold only an index,
// since they may not contain spaces or punctuation.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class StatusMonitorTable : public simlink::BoardSimLinkTest, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
        // The language switch is global to the program, so the old value is kept and put back in
        // TearDown for the tests that follow.
        english_ = g_englishMode.load();
        g_englishMode = true;
        window_.link = &link_;
        window_.clock = &clock_;
        window_.SetFlag(MonitorFlag::UiReady, true);
    }
    void TearDown() override {
        // Stopped before the base class takes the board and link down, because the window the
        // monitor calls into points at that link.
        monitor_.Stop();
        g_englishMode = english_;
        BoardSimLinkTest::TearDown();
    }
    // The board reports the value and the link has decoded it.
    void Apply(const Event& e) {
        board_->SetStatusField(e.field, e.value);
        // The value travels through the simulated link in real time while the fake clock stands
        // still. Waiting for it here means that the monitor, on waking from its sleep, finds the
        // status that belongs to that moment.
        ASSERT_TRUE(simlink::Eventually([&] { return link_.GetParamValue("板卡状态", e.field) == e.value; }))
            << e.field;
    }
    // The monitor's sleeps: the fake clock moves and the board's script follows it.
    bool FakeSleep(int ms) {
        if (ms >= 1000) sleeps_.push_back(ms);
        // The clock moves first and then every event now due is applied. A sleep of 6000 ms from
        // 2000 therefore applies an event set for 2500 as well as one for 8000 before it returns.
        clock_.Advance(uint64_t(ms));
        while (next_ < script_.size() && script_[next_].at <= clock_.SteadyMillis()) Apply(script_[next_++]);
        return true;
    }

    platform::FakeClock clock_;
    Window window_;
    // Built from window_ and clock_, so it must be declared after them; it is then also destroyed
    // before them.
    PrinterStatusMonitor monitor_{window_, clock_};
    std::vector<Event> script_;
    size_t next_ = 0;
    std::vector<int> sleeps_;
    bool english_ = false;
};

TEST_P(StatusMonitorTable, ReactsToWhatTheBoardReports) {
    const Row& row = GetParam();
    window_.SetFlag(MonitorFlag::Printing, row.printing);
    window_.boards = row.boards;
    window_.printedPose = row.printedPose;
    window_.coverOk = row.coverOk;
    window_.userId = row.userId;
    window_.inkLow = row.inkLowSeconds;
    script_ = row.script;
    monitor_.SetSleep([this](int ms) { return FakeSleep(ms); });
    // Applies the events at time 0 without moving the clock, so the first cycle already sees them.
    // A sleep of 0 is not recorded.
    FakeSleep(0);  // the state at the start
    if (row.errorWord != 0) {
        PrintDataFaults faults;
        faults.errorMarkWord = row.errorWord;
        // The word must be set before the instruction is sent, as the board puts it into its print
        // return and the monitor reads it from there. These rows call the check directly and run
        // no monitor cycle.
        board_->SetPrintDataFaults(faults);
        ASSERT_TRUE(SendPrintInstruction(&link_, 1, 10, nullptr));
        monitor_.CheckErrorMarkWord(&link_);
    } else {
        for (int i = 0; i < row.cycles; ++i) {
            // Raised just before the chosen cycle, so earlier cycles run without a failure. The
            // link is lost for one cycle only, and the default of -1 matches none.
            if (i == row.failedBefore) window_.SetFlag(MonitorFlag::PassCommandFailed, true);
            window_.linkLost = i == row.lostCycle;
            monitor_.MonitorPrinterStatus();
        }
        // Whether the failure was told, dropped or never happened, the flag must be down at the
        // end. A flag left up would have the same failure told again.
        EXPECT_FALSE(window_.TestFlag(MonitorFlag::PassCommandFailed));
    }
    // Boxes and pauses may come from helper threads, so all of them must have finished before the
    // results are read.
    monitor_.JoinHelpers();

    EXPECT_EQ(window_.Messages(), row.messages);
    EXPECT_EQ(window_.HostMessages(), row.host);
    // Only the first box is checked for being modal; rows that expect no message skip this.
    if (!window_.shown.empty()) {
        EXPECT_EQ(window_.shown[0].async, !row.firstModal);
    }
    EXPECT_EQ(window_.TestFlag(MonitorFlag::CancelRequest), row.cancel);
    EXPECT_EQ(window_.pauses, row.pauses);
    EXPECT_EQ(window_.TestFlag(MonitorFlag::MonitorPaused), row.monitorPaused);
    EXPECT_EQ(window_.alarmOn.load(), 0);  // the take-up alarm output ends with its sleep
    EXPECT_EQ(window_.toolTips, row.toolTips);
    EXPECT_GE(window_.rechecks, row.minRechecks);
    EXPECT_LE(window_.rechecks, row.maxRechecks);
    EXPECT_EQ(sleeps_, row.longSleeps);
    if (row.waitClosedAt != 0) {
        // The closing message is the last one sent to the main window, so its time stamp is the
        // closing time. The 50 ms allow for the step in which the monitor polls.
        ASSERT_FALSE(window_.host.empty());
        EXPECT_NEAR(double(window_.host.back().second), double(row.waitClosedAt), 50.0);
        EXPECT_EQ(monitor_.WaitText(), u"Communication is interfered with, print repair!(Error code:E4) ");
        EXPECT_EQ(monitor_.WaitCaption(), u"Communication is interfered");
    }
}

const char* kE4Cancel = "Print canceled, please check the connection!(Error code:E4)";
const char* kDoor = "Door open，Please check!";

// Most rows come in pairs around a limit or a condition: an error that clears in time and one that
// stays, idle and printing, one board and two. Where a row runs two cycles with the fault still
// present, the boxes repeat but the pause does not. In the ink time-out row each cycle shows two
// boxes, giving four messages and four sleeps of 10 seconds, but still a single pause.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusMonitorTable,
    testing::Values(
        Row{.name = "connect_error_h flicker under 1 s opens nothing",
            .script = {{0, "connect_error_h", 1}, {600, "connect_error_h", 0}}},
        Row{.name = "connect_error_h that stays opens the status dialog, then sleeps",
            .script = {{0, "connect_error_h", 1}}, .host = {1229}, .longSleeps = {10000}},
        Row{.name = "HB_crc_err for 1.5 s rechecks waveforms and shows nothing", .printing = true,
            .script = {{0, "HB_crc_err", 1}, {1500, "HB_crc_err", 0}}, .minRechecks = 2, .maxRechecks = 1000},
        Row{.name = "HB_crc_err over 2 s while printing cancels", .printing = true, .script = {{0, "HB_crc_err", 1}},
            .messages = {"Waveform error!(Error code : E6)Print canceled!"}, .cancel = true, .minRechecks = 2,
            .maxRechecks = 2000, .longSleeps = {10000}},
        Row{.name = "HB_crc_err over 2 s when idle shows the plain text", .script = {{0, "HB_crc_err", 1}},
            .messages = {"Waveform error!(Error code : E6)"}, .minRechecks = 2, .maxRechecks = 2000,
            .longSleeps = {10000}},
        Row{.name = "HB_Freuuency_err never reports E2", .printing = true, .script = {{0, "HB_Freuuency_err", 1}}},
        Row{.name = "fatal error bit 11 with one board cancels", .printing = true, .errorWord = 1u << 11,
            .messages = {"b11:Re_Error_Bit11 Error,Cancel printing,Please restart the printer!(System1)"},
            .firstModal = true, .cancel = true},  // modal on a popup thread of its own
        Row{.name = "fatal error bit 11 with two boards is not reported", .printing = true, .boards = 2,
            .errorWord = 1u << 11},
        Row{.name = "error bit not in the fatal list is not reported", .printing = true, .errorWord = 1u << 5},
        Row{.name = "door open while idle shows the box and pauses nothing", .printedPose = true,
            .script = {{0, "Sensor6", 0}}, .messages = {kDoor}, .longSleeps = {10000}},
        Row{.name = "door open while printing pauses once", .printing = true, .printedPose = true,
            .script = {{0, "Sensor6", 0}}, .cycles = 2, .messages = {kDoor, kDoor}, .pauses = 1,
            .monitorPaused = true, .toolTips = {"Toolbar_Pause=Continue printing"}, .longSleeps = {10000, 10000}},
        Row{.name = "take-up fault of user 10050 shows one box and pauses", .printing = true, .coverOk = false,
            .userId = 10050, .messages = {"Receiving and feeding is not ready, printing is paused!"}, .pauses = 1,
            .monitorPaused = true, .toolTips = {"Toolbar_Pause=Continue printing"}, .longSleeps = {10000}},
        Row{.name = "ink low past 3 s waits in a box", .inkLowSeconds = 3.5,
            .messages = {"Insufficient ink, please check the ink!"}, .firstModal = true, .longSleeps = {10000}},
        Row{.name = "ink time-out while printing pauses once", .printing = true, .inkLowSeconds = 181, .cycles = 2,
            .messages = {"Insufficient ink, please check the ink!", "Insufficient ink, please check the ink!",
                         "Insufficient ink, please check the ink!", "Insufficient ink, please check the ink!"},
            .firstModal = true, .pauses = 1, .longSleeps = {10000, 10000, 10000, 10000}},
        Row{.name = "door closed shows nothing", .printing = true, .printedPose = true, .script = {{0, "Sensor6", 1}}},
        Row{.name = "a failed pass command is told once", .printing = true, .cycles = 2, .failedBefore = 0,
            .messages = {"Printing command failed to send, printing cancelled!"}},
        Row{.name = "a pass command failed as the link was lost is not told again once it is back", .printing = true,
            .cycles = 3, .lostCycle = 1, .failedBefore = 1, .longSleeps = {1000}},
        Row{.name = "a pass command failure found before the link was first up is told once it is", .printing = true,
            .cycles = 2, .lostCycle = 0, .failedBefore = 0,
            .messages = {"Printing command failed to send, printing cancelled!"}, .longSleeps = {1000}},
        Row{.name = "E4 clearing during the 2 s wait cancels and shows nothing", .printing = true,
            .script = {{0, "ConnectStatus", 0}, {1000, "ConnectStatus", 1}}, .longSleeps = {2000, 6000}},
        Row{.name = "E4 through the 6 s wait opens the wait window until it clears", .printing = true,
            .script = {{0, "ConnectStatus", 0}, {9000, "ConnectStatus", 1}}, .messages = {kE4Cancel},
            .host = {1196, 1198}, .cancel = true, .longSleeps = {2000, 6000}, .waitClosedAt = 9000},
        Row{.name = "E4 that persists closes the wait window after 5 s",
            .script = {{0, "ConnectStatus", 0}}, .host = {1196, 1198}, .longSleeps = {2000, 6000},
            .waitClosedAt = 13000}),
    [](const testing::TestParamInfo<Row>& info) { return "case" + std::to_string(info.index); });

class StatusMonitorThread : public simlink::BoardSimLinkTest {};

TEST_F(StatusMonitorThread, StopEndsTheLongSleepAndJoinsThePauseThreads) {
    StartBoard();
    platform::FakeClock clock;
    Window window;
    window.link = &link_;
    window.clock = &clock;
    window.printedPose = true;  // the door reads open: every cycle pauses, shows and sleeps 10 s
    window.SetFlag(MonitorFlag::UiReady, true);
    window.SetFlag(MonitorFlag::Printing, true);
    board_->SetStatusField("Sensor6", 0);
    ASSERT_TRUE(simlink::Eventually([&] { return link_.GetParamValue("板卡状态", "Sensor6") == 0; }));
    // SetSleep is not called here, so the monitor uses its own sleep, and nothing moves the fake
    // clock. Only Stop can be what ends the wait. Being declared last, the monitor is destroyed
    // before the window and clock it refers to.
    PrinterStatusMonitor monitor(window, clock);
    monitor.Start();
    // Once the first box is recorded, the cycle has passed its pause and is at or near the long
    // sleep, which is when Stop is called.
    ASSERT_TRUE(simlink::Eventually([&] { return !window.Messages().empty(); }));
    monitor.Stop();
    EXPECT_FALSE(monitor.Running());
    // A second cycle would show the door box again, so exactly one message proves that Stop ended
    // the loop and did not just wake it.
    EXPECT_EQ(window.pauses, 1);
    EXPECT_EQ(window.Messages().size(), 1u);
}

TEST(PrintPreChecks, PaperReadyNeedsTheSettingAndTheSensor) {
    EXPECT_TRUE(IsPaperReady(true, 1));
    EXPECT_FALSE(IsPaperReady(true, 0));
    EXPECT_FALSE(IsPaperReady(false, 1));
}

class PreCheckSim : public simlink::BoardSimLinkTest {};

TEST_F(PreCheckSim, HeadCrcErrorOfAnyBoard) {
    StartBoard();
    EXPECT_FALSE(AnyBoardHeadCrcError({&link_}));
    board_->SetStatusField("HB_crc_err", 1);
    ASSERT_TRUE(simlink::Eventually([&] { return AnyBoardHeadCrcError({&link_}); }));
    // A null link is skipped and must not hide the error of a board behind it in the list; an
    // empty list has no error.
    EXPECT_TRUE(AnyBoardHeadCrcError({nullptr, &link_}));
    EXPECT_FALSE(AnyBoardHeadCrcError({}));
}

}  // namespace
