#pragma once
// What the message display (MessageDisplay) needs of the main window. The main window
// implements it; operations/ never includes the window itself.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/ui/UiLoop.h"

class PrintJobServices;
class StopWatch;
namespace platform::ui {
class UiPrompts;
}

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // The print-job side of the same window (busy guard, error log).
    virtual PrintJobServices& GetPrintJobServices() = 0;

    // --- flags ---
    // m_messageBoxShown: set while a box of the message display is open.
    virtual std::atomic<uint8_t>& MessageBoxShownFlag() = 0;
    // m_errorAlarm: while set the drive word carries the error lamp (MachineState::alarm, the
    // alarm lamp of PeripheralDrive).
    virtual std::atomic<uint8_t>& ErrorAlarmFlag() = 0;
    // m_warningAlarm: while set the drive word carries the warning lamp (MachineState::busy, the
    // busy lamp of PeripheralDrive).
    virtual std::atomic<uint8_t>& WarningAlarmFlag() = 0;

    // --- board link watchdog (BoardLinkSet) ---
    // Cycles in a row in which some board was silent (100 at start, 0 once all answered).
    virtual int GetMissedCycleCount() = 0;
    // Index of the last board found silent.
    virtual int GetSilentBoardIndex() = 0;
    // The window's IsLinkLost (it may restart the link stopwatch).
    virtual bool IsLinkLost() = 0;
    // Some board's link is down as its senders find it (BoardLinkSet::IsAnyLinkDown): what
    // fails now fails for the lost link.
    virtual bool IsAnyBoardLinkDown() = 0;

    // --- logs ---
    // A day-log line (BoardLinkSet::WriteLog, under the log lock).
    virtual void WriteLog(int code, const std::string& text) = 0;

    // --- UI ---
    // The prompt service: boxes show on the UI thread, the caller waits.
    virtual platform::ui::UiPrompts& Prompts() = 0;
    // Owner of the boxes (0 for none).
    virtual platform::ui::WindowHandle GetMainWindowHandle() = 0;
    // The UI thread's loop (a message from the UI thread keeps it running while it waits).
    virtual platform::ui::UiLoop& GetUiLoop() = 0;

    // Restarted when an alarm box closes (the status monitor's repeat interval).
    virtual StopWatch& AlarmRepeatWatch() = 0;
};
