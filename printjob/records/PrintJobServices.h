#pragma once
// What the print-job helpers (error log, job-end record, busy guard, pass command queue) need of
// the main window. The main window implements it; the helpers never include the window itself.
#include <cstdint>
#include <string>

class InkDayCounter;
class PassCommandQueue;
class PrintHistoryAdministration;
struct PrintHistoryRecord;

class PrintJobServices {
public:
    virtual ~PrintJobServices() = default;

    // --- drive word (PrintBusyGuard, BoardDriveReset) ---
    // Boards in use; drive words go to boards 0 .. count-1.
    virtual int GetBoardCount() = 0;
    // The window's SetPeripheralDriveValue (PeripheralDrive): adds the lamp bits of the window's
    // alarm and busy flags; false when the word was not sent.
    virtual bool SetPeripheralDriveValue(uint64_t value, bool unused, int board, bool keepLast) = 0;

    // --- error log ---
    // "error.txt" in Log/ beside the program: the window owns one ErrorLog (printjob/records/ErrorLog.h)
    // and forwards to ErrorLog::Write.
    virtual void WriteErrorLog(int code, const std::string& text) = 0;

    // --- job-end record (FinishPrintHistoryRecord) ---
    // The running record of the job being printed.
    virtual PrintHistoryRecord& GetPrintHistoryRecord() = 0;
    virtual PrintHistoryAdministration& GetPrintHistory() = 0;
    virtual InkDayCounter& GetInkDayCounter() = 0;
    // "m_big_count_per_L" of board 0's "板卡信息".
    virtual double GetBigCountPerLitre() = 0;

    // --- pending pass commands (QueuePassCommands) ---
    virtual PassCommandQueue& GetPassCommandQueue() = 0;
    // The job's cancel request (m_busyFlags[11], MachineState::cancelRequest).
    virtual bool IsCancelRequested() = 0;
    // The cancel procedure runs.
    virtual bool IsCancelProcedureRunning() = 0;
};
