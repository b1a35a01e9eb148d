#pragma once
// The printer status monitor: one cycle of checks every 100 ms on a thread of its own (sensors,
// head-board and connection errors, the ink stack, the peripheral board, the board links, ink
// time-out), and the pause and popup threads it and the print commands start. Reactions are
// followed by long sleeps of the monitor thread, its only rate limit.
//
// Time comes from an injected clock and every sleep from an injected sleep (tests drive both);
// by default the system clock and a sleep that ends early on the stop request. The thread, and
// the pause and popup threads, are joined by Stop (the owner's), so none outlives the window.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/Clock.h"
#include "platform/os/WideString.h"
#include "printjob/monitor/StatusMonitorServices.h"

class Cwinpcap;

class PrinterStatusMonitor {
public:
    // False when the stop request came during the sleep.
    using SleepFn = std::function<bool(int ms)>;

    static constexpr int kCyclePauseMs = 100;
    static constexpr int kReportSleepMs = 10000;
    // Window messages to the host dialog.
    static constexpr uint32_t kWmShowWaitWindow = 1196;    // wParam: text, lParam: caption (CString*)
    static constexpr uint32_t kWmCloseWaitWindow = 1198;
    static constexpr uint32_t kWmShowPrinterStatus = 1229;

    explicit PrinterStatusMonitor(StatusMonitorServices& window, const platform::Clock& clock = platform::SystemClock());
    ~PrinterStatusMonitor();
    PrinterStatusMonitor(const PrinterStatusMonitor&) = delete;
    PrinterStatusMonitor& operator=(const PrinterStatusMonitor&) = delete;

    // Replaces the sleeps (tests: a sleep that moves a fake clock). Before Start.
    void SetSleep(SleepFn sleep) { sleep_ = std::move(sleep); }

    // The monitor thread: a cycle, then 100 ms, until Stop. A second Start does nothing.
    void Start();
    // Asks the thread to end, joins it, then joins the pause and popup threads.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // One cycle (MonitorPrinterStatus).
    void MonitorPrinterStatus();

    // A pause for a monitored condition: when a job prints and the monitor has not paused it yet,
    // disables the toolbar and runs PauseForAlarm on a thread of its own. True when started.
    bool StartPauseForAlarm(int code, const std::string& text);
    // The pause thread's body: log, the pause flags, the pause procedure, the toolbar texts.
    void PauseForAlarm(int code, const std::string& text);
    // "ConnectStatus" of the board reads 0 while board 0 has "InitStatus" 1.
    bool IsBoardLinkFault(int board);
    // The error bits of the board's last "打印返回": a fatal one cancels the job and is shown.
    void CheckErrorMarkWord(Cwinpcap* board);
    // The popups, each on a thread of its own; a box already open drops the alarm.
    void ShowAlarmOnThread(const std::string& chinese, const std::string& english);
    void ShowPaperMovementAlarm();
    // Joins the pause and popup threads started so far (tests; Stop does it too).
    void JoinHelpers();

    // The texts of the last wait window (m_waitText, m_waitCaption).
    CString WaitText() const;
    CString WaitCaption() const;

private:
    bool Sleep(int ms);
    uint64_t Now() const { return clock_.SteadyMillis(); }
    void Launch(std::function<void()> body);
    void Pause(int code, const std::string& text) { StartPauseForAlarm(code, text); }
    void Cancel();

    // Steps of the cycle; false: the cycle ends here.
    bool CheckConditions();
    bool ScanConnectionErrors(bool& marked);
    bool ScanHeadBoardErrors(bool& marked);
    bool CheckPeripheralBoard();
    bool CheckBoardLinks();
    void RunWaitWindow(const std::string& longChinese, const std::string& longEnglish, const std::string& shortChinese,
                       const std::string& shortEnglish, int board, bool closeFirst, const std::function<bool()>& holds);

    StatusMonitorServices& window_;
    const platform::Clock& clock_;
    SleepFn sleep_;
    bool linkSeenUp_ = false;  // a cycle found the link up; the monitor's own

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // under mutex_
    std::thread thread_;

    struct Helper {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex helperLock_;
    std::list<Helper> helpers_;  // under helperLock_

    mutable std::mutex waitTextLock_;
    CString waitText_;     // under waitTextLock_
    CString waitCaption_;  // under waitTextLock_
};
