/*
 * Adapts the main window class to the MainDialogServices interface, so the dialog can drive the
 * window without including its header. Calls are passed on to the window given at construction,
 * while showing and hiding go to a separate callback.
 */
#pragma once
// The main window as the main dialog sees it.
#include <functional>

#include "shell/MainDialogServices.h"

class CQuenlo;

class CQuenloDialogServices : public MainDialogServices {
public:
    // show: shows or hides the window's display (the display backend's kit window); none headless.
    explicit CQuenloDialogServices(CQuenlo& window, std::function<void(bool)> show = {})
        : window_(window), show_(std::move(show))
    {
    }

    int BoardCount() override;
    MessageSet* Messages() override;
    bool AreAllBoardsOpen() override;
    void StartReadConfigThread() override;
    double ReadPercentage() override;
    void SetUiReady() override;
    void ShowMainWindow(bool show) override;
    std::string PrinterTypeText() override;
    void HotkeyToggleYMove(int direction) override;
    size_t EepromQueueSize() override;
    bool IsBlockWriteActive() override;
    bool IsLinkLost() override;
    bool IsNozzleCleaning() override;
    bool IsJobRunning() override;
    void CancelJobsForClose() override;
    void ParkBeforeShutdown() override;
    void DecodeEepromSettings(bool backup) override;
    void WriteLogText(const std::string& text) override;
    void WriteDayLogFile() override;
    std::vector<std::string> PendingSettings() override;

private:
    // Borrowed: the window must outlive this object. A reference cannot be rebound, so one adapter
    // serves the same window for its whole life.
    CQuenlo& window_;
    std::function<void(bool)> show_;
};
