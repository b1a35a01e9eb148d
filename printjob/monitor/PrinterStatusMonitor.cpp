// The monitor's cycle: the condition table, the error scans and the reports after them.
#include "printjob/monitor/PrinterStatusMonitor.h"


#include "boardlink/writeback/SettingsWriteBack.h"
#include "printjob/transmit/PrintBusyGuard.h"
#include "printjob/records/PrintJobServices.h"

namespace {

constexpr int kPaperEndSensor = 22;
constexpr int kCombinedSupplySensor = 9;
constexpr int kAntiCollisionSensor = 8;
constexpr int kDoorSensor = 6;
constexpr int kMaterialSensor = 13;

// The head-board error fields with their texts; row 1 (E2) is never acted on.
struct HeadBoardError {
    const char* field;
    const char* english;
    const char* chinese;
};
// The row order is part of the logic: the head-board scan skips index 1, gives kCrcRow its own
// treatment and runs to a fixed count of four, so adding or moving a row means changing those too.
constexpr HeadBoardError kHeadBoardErrors[] = {
    {"HB_Power_error", "42V power supply abnormal!(Error code:E1)", "42V电源异常(错误代码:E1)!"},
    {"HB_Freuuency_err", "Printer over frequency!(Error code:E2)", "超频(错误代码:E2)!"},
    {"HB_key_err", "Header board initialization is abnormal!(Error code:E3)", "小车板初始化异常!(错误代码:E3)!"},
    {"HB_crc_err", "Waveform error!(Error code : E6)", "波形错误,重启打印机!(错误代码:E6)!"},
};
constexpr int kCrcRow = 3;

// Prefix of the two log lines for peripheral-board and board-link faults.
const std::string kDollars(43, '$');

}  // namespace

// Does nothing on an idle printer, so an alarm between jobs leaves no cancel request behind.
void PrinterStatusMonitor::Cancel()
{
    if (window_.TestFlag(MonitorFlag::Printing)) window_.SetFlag(MonitorFlag::CancelRequest, true);
}

// One pass through the numbered steps, in order. A step that reports something sleeps afterwards,
// and a false from that sleep ends the cycle, so the later steps are not reached. Each helper that
// returns false does the same.
void PrinterStatusMonitor::MonitorPrinterStatus()
{
    // 1. Nothing before start-up has finished; a lost link only waits.
    if (!window_.TestFlag(MonitorFlag::UiReady)) return;
    if (window_.LinkLost()) {
        // A pass command that failed as the link was lost is the link's failure, which the job's
        // network failure message tells: no box of its own once the link is back. (Before the
        // link was first up it counts as lost too; that is no loss.)
        if (linkSeenUp_) window_.SetFlag(MonitorFlag::PassCommandFailed, false);
        Sleep(1000);
        return;
    }
    linkSeenUp_ = true;
    // 2. A head-board CRC error outside a waveform change or the start-up check: check again.
    if (!window_.TestFlag(MonitorFlag::WaveformApplying) && !window_.TestFlag(MonitorFlag::StartupCheckRunning) &&
        window_.AnyHeadCrcError())
        window_.RecheckWaveforms();
    // 3. The condition table.
    if (!CheckConditions()) return;
    // 4.
    window_.RepairHeadBoardCrc();
    // 5, 6. The error scans.
    bool marked = false;
    // Both scans share the marked flag, so however many errors they report, the cycle sleeps only
    // once for them in step 8.
    if (!ScanConnectionErrors(marked)) return;
    if (!ScanHeadBoardErrors(marked)) return;
    // 7.
    if (window_.TestFlag(MonitorFlag::PassCommandFailed)) {
        // Cleared before the message goes out, so one failure gives one message and a failure that
        // follows is kept for the next cycle.
        window_.SetFlag(MonitorFlag::PassCommandFailed, false);
        window_.ShowMonitorMessage("打印命令发送失败，打印取消!", "Printing command failed to send, printing cancelled!", -1,
                                   true);
    }
    // 8.
    if (marked && !Sleep(kReportSleepMs)) return;
    // 9. Ink stack.
    if (!window_.TestFlag(MonitorFlag::Board0Initialising) && window_.BoardStatus(0, "InitStatus") != 0 &&
        window_.BoardErrorSettingOn()) {
        // Affects a running job only, while the message below is shown on an idle printer as well.
        Cancel();
        window_.ShowMonitorMessage("墨栈上升异常，请断电重启打印机!", "The ink stack is abnormal, please check the power off!",
                                   -1, true);
        if (!Sleep(kReportSleepMs)) return;
    }
    // 10, 11. Peripheral board and board links.
    if (!CheckPeripheralBoard()) return;
    if (!CheckBoardLinks()) return;
    // 12. Material collection and release.
    if (window_.SensorActiveFor(kMaterialSensor, 5, 0) && window_.V5Machine()) {
        // With a box already open no second one is added, but the sleep still applies.
        if (!window_.TestFlag(MonitorFlag::MessageBoxOpen))
            window_.ShowMonitorMessage("收放料异常,请重启打印机!",
                                       "Abnormal material collection and release, please restart the printer. If the Y "
                                       "motor is abnormal, please restart the printer!",
                                       -1, true);
        if (!Sleep(kReportSleepMs)) return;
    }
    // 13. Ink time-out.
    const double inkLow = window_.InkLowSeconds();
    // The second stage of the ink alarm. The condition table has already told the operator after 3
    // seconds; only past the configured time is the job paused too. With a time-out of 60, a value
    // of 10 gives the first message alone and 61 gives both and the pause. The value is read anew
    // because the steps in between may have taken long.
    if (inkLow > double(window_.InkTimeoutSeconds())) {
        window_.WriteLog(2645, "ink_acc.End()" + DoubleToFixedString(inkLow));
        if (window_.TestFlag(MonitorFlag::Printing) && !window_.TestFlag(MonitorFlag::PauseRequest) &&
            !window_.TestFlag(MonitorFlag::Paused)) {
            // Set before the asynchronous pause is launched, so the next cycle finds the request
            // and does not launch another.
            window_.SetFlag(MonitorFlag::PauseRequest, true);
            window_.PausePrintAsync();
        }
        window_.ShowMonitorMessage("缺墨,请检查墨水!", "Insufficient ink, please check the ink!", -1, true);
        if (!Sleep(kReportSleepMs)) return;
    }
    // 14.
    window_.CheckInkAndSafetyAlarms();
}

// Tests each condition in turn and does not stop at the first hit, so one cycle can report
// several. False means that a sleep was cut short, not that a condition was found.
bool PrinterStatusMonitor::CheckConditions()
{
    // This snapshot serves the paper-end test only. The later conditions read the flag again,
    // since the job can end during the sleeps in between.
    const bool printing = window_.TestFlag(MonitorFlag::Printing);
    // 3a. Paper end, once per job.
    if (!window_.TestFlag(MonitorFlag::PaperEndWarned) && window_.SensorActiveFor(kPaperEndSensor, 5, 0) && printing &&
        !window_.TestFlag(MonitorFlag::MonitorPaused)) {
        // Marked before the pause and the message, so later cycles do not report the same paper
        // end again.
        window_.SetFlag(MonitorFlag::PaperEndWarned, true);
        Pause(2206, "打印暂停,纸张耗尽!");
        window_.ShowMonitorMessage("纸张即将用完，请检查!", "Paper is about to run out, please check!", -1, true);
        if (!Sleep(kReportSleepMs)) return false;
    }
    // 3b. Take-up: the alarm output stays on until the sleep has ended.
    if (window_.TestFlag(MonitorFlag::Printing) && !window_.CoverStateOk()) {
        Pause(2233, "由于收纸自动关闭,打印暂停!");
        // The guard has to live in this block's scope: in a narrower one the alarm output would
        // drop before the sleep is over. It is released on the early return as well.
        PrintBusyGuard alarm(window_.GetPrintJobServices(), window_.AlarmOnFlag(), 1);
        const double user = window_.UserId();
        // The user id only selects the wording; the pause and the alarm are the same for each.
        if (user == 10050)
            window_.ShowMonitorMessage("收送料未就绪,打印暂停!", "Receiving and feeding is not ready, printing is paused!", -1,
                                       true);
        else if (user == 10010)
            window_.ShowMonitorMessage("由于收纸自动关闭,打印暂停!",
                                       "Printing paused due to automatic closing of paper receiving!", -1, true);
        else
            window_.ShowMonitorMessage("走纸异常,打印暂停!", "Abnormal paper feeding, printing paused", -1, true);
        if (!Sleep(kReportSleepMs)) return false;
    }
    // 3c. Combined supply.
    if (window_.CombinedSupplyAlarmLampOn() && window_.SensorActiveFor(kCombinedSupplySensor, 1, 0)) {
        Pause(2268, "联供系统异常，请检查!");
        window_.ShowMonitorMessage("联供系统异常，请检查!", "The cogeneration system is abnormal, please check!", -1, true);
        if (!Sleep(kReportSleepMs)) return false;
    }
    // 3d. Anti-collision.
    if (window_.SensorActiveFor(kAntiCollisionSensor, 1, 0)) {
        // A collision cancels the job, where most conditions of this table pause it.
        Cancel();
        window_.ShowMonitorMessage("防撞触发,请检查防撞传感器!(错误代码:E5)",
                                   "Anti-collision trigger, please check the anti-collision sensor!(Error code:E5)", -1,
                                   true);
        if (!Sleep(kReportSleepMs)) return false;
    }
    // 3e. Ink low: the monitor waits in the box.
    const double inkLow = window_.InkLowSeconds();
    // Nothing is paused here. The limit is strict, so exactly 3.0 seconds does not report yet.
    if (inkLow > 3.0) {
        window_.WriteLog(2327, "ink_acc.End()" + DoubleToFixedString(inkLow));
        window_.ShowMonitorMessage("缺墨,请检查墨水!", "Insufficient ink, please check the ink!", -1, false);
        if (!Sleep(kReportSleepMs)) return false;
    }
    // 3f. Door.
    if (window_.PrintedPoseOn() && window_.SensorState(0, kDoorSensor) == 0) {
        Pause(2369, "外壳打开,打印取消!");
        if (!window_.TestFlag(MonitorFlag::MessageBoxOpen))
            window_.ShowMonitorMessage("外壳打开，请检查!", "Door open，Please check!", -1, true);
        if (!Sleep(kReportSleepMs)) return false;
    }
    // 3g. Paper not ready.
    if (window_.PaperReady() && window_.TestFlag(MonitorFlag::Printing)) {
        // Reached when PaperReady() is true, which is the blocking state although the name reads
        // the other way.
        Pause(2398, "纸张没有就绪,打印暂停!");
        window_.ShowMonitorMessage("纸张没有就绪,打印暂停!(错误代码:E5)", "Paper not ready, printing paused!(Error code : E5)",
                                   -1, true);
        if (!Sleep(kReportSleepMs)) return false;
    }
    return true;
}

// Gives each board in turn up to one second to clear its connection error. An error that goes away
// after 400 ms is passed over, while one still set after more than 1000 ms counts as found and
// ends the walk, so the dialog appears once however many boards are affected.
bool PrinterStatusMonitor::ScanConnectionErrors(bool& marked)
{
    bool found = false;
    for (int board = 0; board < window_.BoardCount() && !found; ++board) {
        const uint64_t start = Now();
        while (window_.BoardStatus(board, "connect_error_h") != 0) {
            // Returns without setting marked, and the false ends the whole cycle, leaving the lost
            // link to the test at its start.
            if (window_.LinkLost()) return false;  // a board that went silent is not reported
            if (Now() - start > 1000) {
                found = true;
                break;
            }
            if (!Sleep(1)) return false;
        }
    }
    if (found) {
        // The host's printer status dialog; the send returns when the operator closes it.
        window_.SendHostMessage(kWmShowPrinterStatus, 0, 0);
        marked = true;
    }
    return true;
}

// Watches one error field of one board at a time and reports it only after it has read 1 for more
// than two seconds. The waits add up: two boards with one lasting error each hold the scan for
// over four seconds.
bool PrinterStatusMonitor::ScanHeadBoardErrors(bool& marked)
{
    for (int board = 0; board < window_.BoardCount(); ++board) {
        for (int row = 0; row < 4; ++row) {
            if (row == 1) continue;
            const HeadBoardError& error = kHeadBoardErrors[row];
            const uint64_t start = Now();
            // A single silent poll ends the watch without a report. The start time is local, so
            // the next cycle counts from zero again.
            while (window_.BoardStatus(board, error.field) == 1 && window_.SilentPollCount() == 0) {
                const uint64_t elapsed = Now() - start;
                if (elapsed > 2000) {
                    if (window_.LinkLost()) return false;
                    // Only the first error of a job cancels it and says so. A second one found in
                    // the same scan sees CancelRequest already set and shows its plain text.
                    if (window_.TestFlag(MonitorFlag::Printing) && !window_.TestFlag(MonitorFlag::CancelRequest)) {
                        window_.SetFlag(MonitorFlag::CancelRequest, true);
                        window_.ShowMonitorMessage(std::string(error.chinese) + "打印取消!",
                                                   std::string(error.english) + "Print canceled!", board, true);
                    } else {
                        window_.ShowMonitorMessage(error.chinese, error.english, board, true);
                    }
                    marked = true;
                    // Leaves only the wait for this field; the board's other rows and the
                    // remaining boards are still scanned.
                    break;
                }
                // Between one and two seconds a waveform error is rechecked on each turn. If that
                // clears the field, the loop ends and nothing is reported.
                if (row == kCrcRow && elapsed > 1000) {
                    if (window_.LinkLost()) return false;
                    window_.RecheckWaveforms();
                }
                if (!Sleep(1)) return false;
            }
        }
    }
    return true;
}

// Reports a peripheral-board fault only if it is there now and again six seconds later, so a short
// disturbance leaves just a log line. The same condition is then handed to the wait window.
bool PrinterStatusMonitor::CheckPeripheralBoard()
{
    int board = -1;
    // Each call also refreshes board, so the window names the board found by the latest test, not
    // by the first. More than ten good polls are required, so the eleventh is the first that lets
    // a fault count.
    auto holds = [&] {
        board = window_.PeripheralFaultBoard();
        return board >= 0 && window_.GoodPollCount() > 10 && !window_.LinkLost();
    };
    if (!holds()) return true;
    window_.WriteLog(2519, kDollars + "外设板连接异常!");
    if (!Sleep(6000)) return false;
    if (holds())
        RunWaitWindow("外设板通信受到干扰,等待修复中!(错误代码:E7)",
                      "Peripheral board communication is interfered with, print repair!(Error code : E7) ",
                      "外设板通信受到干扰", "Peripheral board communication is interfered", board, true, holds);
    return true;
}

// Handles a faulty link in two stages per board. A fault that still holds after two seconds
// cancels a running job, and one that holds after six more opens the wait window, so the window
// comes eight seconds after the first sight at the earliest. An idle printer skips the cancel but
// can still get the window.
bool PrinterStatusMonitor::CheckBoardLinks()
{
    for (int board = 0; board < window_.BoardCount(); ++board) {
        auto holds = [&] { return IsBoardLinkFault(board) && window_.GoodPollCount() > 10 && !window_.LinkLost(); };
        if (!holds()) continue;
        if (!Sleep(2000)) return false;
        // The fault is tested again after the sleep, so a link that recovered within two seconds
        // does not cost the job.
        if (holds() && window_.TestFlag(MonitorFlag::Printing)) {
            window_.SetFlag(MonitorFlag::CancelRequest, true);
            window_.ShowMonitorMessage("打印取消,请检查连接!(错误代码:E4)",
                                       "Print canceled, please check the connection!(Error code:E4)", board, true);
        }
        window_.WriteLog(2580, kDollars + "光纤连接异常!");
        if (!Sleep(6000)) return false;
        if (holds())
            RunWaitWindow("通信受到干扰,等待修复中!(错误代码:E4)",
                          "Communication is interfered with, print repair!(Error code:E4) ", "通信受到干扰",
                          "Communication is interfered", board, false, holds);
    }
    return true;
}
