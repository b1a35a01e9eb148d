#pragma once
// What the machine procedures (MachineProcedures) need of the main window beyond the machine
// control: the board links, the cleaning table and machine, logs and messages, the link watchdog,
// the debounced sensors, the toolbar and panel, the print totals, the media and x-origin fields,
// and the question box. The main window implements it; operations/ never includes the window.
#include <cstdint>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanTable.h"

class CleanMachine;
class Cwinpcap;

class ProcedureHost {
public:
    virtual ~ProcedureHost() = default;

    // The used board links, board 0 first.
    virtual std::vector<Cwinpcap*> Boards() = 0;
    // The cleaning-step executor's machine.
    virtual CleanMachine& Cleaner() = 0;

    // A day-log line.
    virtual void WriteLog(int code, const std::string& text) = 0;
    // The message display (Chinese, English, board index or -1).
    virtual void ShowMessage(const std::string& chinese, const std::string& english, int board) = 0;
    virtual bool IsLinkLost() = 0;
    // Cycles in a row in which the link watchdog missed a board (0: all heard).
    virtual int GetMissedCycleCount() = 0;
    // Debounced sensor state (1 on).
    virtual uint8_t GetSensorState(int board, int sensor) = 0;
    // A job runs and does not stand paused.
    virtual bool IsPrintActive() = 0;
    // Seconds since the window was built (the flash-spray stopwatch).
    virtual double GetSecondsSinceStart() = 0;

    // Toolbar and status.
    virtual void DisableToolbar() = 0;
    virtual void RefreshToolbar() = 0;
    virtual bool RestoreToolbarAfterJob(bool enableStart) = 0;
    // Sets the cleaning state flag and shows "Clean" / "Ready".
    virtual void SetCleaningState(bool cleaning) = 0;

    // Cleaning table: read from the boards once, its steps passed their checks, the procedures,
    // a procedure's name in the current language.
    virtual bool IsCleaningConfigLoaded() = 0;
    virtual bool IsCleaningConfigValid() = 0;
    virtual CleanProcedureTable GetCleanProcedures() = 0;
    virtual std::string GetCleanProcedureName(int n) = 0;
    virtual double GetPrintAreaTotal() = 0;
    virtual double GetPrintLengthTotal() = 0;

    // Key-board panel display.
    virtual void SetPanelDisplayLine(uint16_t address, const std::string& text) = 0;
    virtual int GetPanelLineCount() = 0;

    // Media measurement.
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    // Puts the text into the x-origin field and tells the window it was left ("killfocus"), so it
    // is taken as if the operator had typed it; the text is in the field before the notification.
    virtual void CommitXOriginText(const std::string& text) = 0;
    // Queues the changed parameters of "EEPROM设置" for the boards.
    virtual void QueueSettingsWrite() = 0;

    // A topmost Yes/No box owned by the main window; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
};
