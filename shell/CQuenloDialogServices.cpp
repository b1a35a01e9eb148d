/*
 * Answers the main dialog's questions and requests by forwarding them to the main window, either
 * directly or through its links, configuration, write-back, write queue and state. Showing the
 * window is the exception and runs the callback given at construction. Nothing is cached here, so
 * an answer is asked of the window anew at every call.
 */
#include "shell/CQuenloDialogServices.h"

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "mainwindow/CQuenlo.h"
#include "shell/ConfigSummary.h"

int CQuenloDialogServices::BoardCount() { return window_.Links().GetBoardCount(); }

bool CQuenloDialogServices::AreAllBoardsOpen() { return window_.AreAllBoardsOpen(); }

void CQuenloDialogServices::StartReadConfigThread() { window_.StartReadConfigThread(nullptr); }

// Passed on unscaled: the dialog reads it as a percentage and takes anything above 99 as complete.
double CQuenloDialogServices::ReadPercentage() { return window_.Config().GetProgress(); }

void CQuenloDialogServices::SetUiReady() { window_.SetUiReady(); }

void CQuenloDialogServices::ShowMainWindow(bool show)
{
    // Calling an empty std::function throws std::bad_function_call; with the test, a run without a
    // display does nothing here.
    if (show_) show_(show);
}

std::string CQuenloDialogServices::PrinterTypeText() { return BuildPrinterTypeText(window_); }

void CQuenloDialogServices::HotkeyToggleYMove(int direction) { window_.HotkeyToggleYMove(direction); }

size_t CQuenloDialogServices::EepromQueueSize() { return window_.GetEepromQueueSize(); }

bool CQuenloDialogServices::IsBlockWriteActive() { return window_.IsBlockWriteActive(); }

bool CQuenloDialogServices::IsLinkLost() { return window_.IsLinkLost(); }

bool CQuenloDialogServices::IsNozzleCleaning() { return window_.State().cleaningRunning.load() != 0; }

bool CQuenloDialogServices::IsJobRunning() { return window_.State().printJobRunning.load() != 0; }

// The toolbar's cancel without its question: its stop request also keeps the print-job thread
// from taking the next queued job.
void CQuenloDialogServices::CancelJobsForClose() { window_.CancelPrint(); }

void CQuenloDialogServices::ParkBeforeShutdown() { window_.ParkBeforeShutdown(); }

void CQuenloDialogServices::DecodeEepromSettings(bool backup)
{
    window_.WriteBack().DecodeEepromSettings(backup, window_.Store());
}

void CQuenloDialogServices::WriteLogText(const std::string& text) { window_.WriteLogText(text); }

void CQuenloDialogServices::WriteDayLogFile() { window_.WriteDayLogFile(); }

std::vector<std::string> CQuenloDialogServices::PendingSettings()
{
    std::vector<std::string> lines;
    // Works on a snapshot and keeps its order. A request for board 1 at address 64 gives a line
    // beginning "board 1: EEPROM 64 = "; an empty queue gives an empty list.
    for (const EepromWriteRequest& r : window_.WriteQueue().Snapshot())
        lines.push_back("board " + std::to_string(r.boardIndex) + ": EEPROM " + std::to_string(r.address) + " = " +
                        std::to_string(r.value));
    return lines;
}

MessageSet* CQuenloDialogServices::Messages() { return &window_.Messages(); }
