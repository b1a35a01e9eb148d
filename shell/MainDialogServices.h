#pragma once
// What the main dialog needs of the main window it hosts. CQuenloDialogServices gives it the
// real window; tests give it a scripted one.
#include <cstddef>
#include <string>
#include <vector>

class MessageSet;

class MainDialogServices {
public:
    virtual ~MainDialogServices() = default;

    // ---- start-up
    virtual int BoardCount() = 0;
    virtual bool AreAllBoardsOpen() = 0;
    virtual void StartReadConfigThread() = 0;
    // The configuration read's percentage, 0 to 100.
    virtual double ReadPercentage() = 0;
    virtual void SetUiReady() = 0;
    // The main window's own window inside the dialog.
    virtual void ShowMainWindow(bool show) = 0;
    // The title: printer type, working heads and the configuration summary.
    virtual std::string PrinterTypeText() = 0;
    virtual void HotkeyToggleYMove(int direction) = 0;

    // ---- progress and shut-down
    virtual size_t EepromQueueSize() = 0;
    virtual bool IsBlockWriteActive() = 0;
    virtual bool IsLinkLost() = 0;
    virtual bool IsNozzleCleaning() = 0;
    // A job is printing or paused, or a pattern prints (the print-job thread runs).
    virtual bool IsJobRunning() = 0;
    // Ends the running job as the cancel does, without asking; no queued job starts after it.
    virtual void CancelJobsForClose() = 0;
    virtual void ParkBeforeShutdown() = 0;
    virtual void DecodeEepromSettings(bool backup) = 0;
    virtual void WriteLogText(const std::string& text) = 0;
    // Today's log file made ready for the lines of the close.
    virtual void WriteDayLogFile() = 0;
    // The settings still waiting in the EEPROM write queue, one line each.
    virtual std::vector<std::string> PendingSettings() = 0;
    // The window's codec and messages, for the dialog's own parameter base; none in scripts.
    virtual MessageSet* Messages() { return nullptr; }
};
