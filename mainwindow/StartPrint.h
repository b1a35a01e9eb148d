#pragma once
// The print command of the main window: queues the jobs the operator chose (ticked rows and the
// selected row) and starts the print-job thread when none runs; a running thread takes the new
// queue entries itself. Also the small thread bodies for print-state changes.
#include <string>
#include <vector>

constexpr int kStartPrintInkLogCode = 17738;
constexpr int kWarningTimePauseLogCode = 16519;
constexpr const char* kInkLowZh = "缺墨,请检查墨水!";
constexpr const char* kInkLowEn = "Insufficient ink, please check the ink!";
constexpr const char* kWarningTimePauseText = "警告时间过长,打印暂停!";

// What the print command needs of the window. Queue entries are compared by list index and only
// from the print-queue cursor on.
class StartPrintServices {
public:
    virtual ~StartPrintServices() = default;
    virtual void Lock() = 0;    // the start-print lock
    virtual void Unlock() = 0;
    virtual double InkLowSeconds() = 0;
    virtual int InkTimeoutSeconds() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
    virtual bool IsPatternPrinting() = 0;
    virtual void ClearPatternPrinting() = 0;
    virtual bool IsQueueEmpty() = 0;
    virtual bool IsLinkLost() = 0;
    virtual void PostListUnselectAll() = 0;
    virtual int JobCount() = 0;
    // Rows of the task list, and rows posted to it that the UI thread has not added yet.
    virtual int RowCount() = 0;
    virtual int RowsQueuedForAdding() = 0;
    virtual void RemoveJob(int index) = 0;
    virtual bool IsJobRowChecked(int row) = 0;
    // The list index of the job named like the row's job; -1 when none.
    virtual int FindJobOfRow(int row) = 0;
    virtual bool JobFileExists(int jobIndex) = 0;
    virtual bool IsQueuedFromCursor(int jobIndex) = 0;
    virtual void AppendToQueue(int jobIndex) = 0;
    virtual void ClearLastJobFlag() = 0;
    virtual void MarkJobWaiting(int row) = 0;
    virtual int SelectedRow() = 0;  // -1 when none
    virtual bool IsPrintJobRunning() = 0;
    // The reset of a new run: start button off, panel cancel question, progress, pause flags.
    virtual void PrepareNewRun() = 0;
    // Marks the print-job thread running and starts it.
    virtual void StartPrintJobThread() = 0;
};

void RunStartPrint(StartPrintServices& services, bool useCheckedRows);
// A new run of the queue as the print command starts one: an ordinary run, reset, thread started.
void StartNewRun(StartPrintServices& services);

// The warning-time pause body: what it changes on the window.
class WarningPauseServices {
public:
    virtual ~WarningPauseServices() = default;
    virtual void WriteDayLog(int code, const std::string& text) = 0;
    virtual void ClearAlarmLamps() = 0;  // m_warningAlarm and m_errorAlarm
    virtual void SetPauseRequest() = 0;
    virtual void PausePrintAsync() = 0;
    virtual void SetPauseTooltip(bool paused) = 0;
    virtual void EnableButton(const std::string& control, bool enable) = 0;
};
void RunWarningTimePause(WarningPauseServices& services);

// Width in dots of the simulation print's band: the carriage's travel less twice the
// acceleration distance, the left grille space kept over the heads (a value whose magnitude
// exceeds the kept signed value replaces it) and 12 x the resolution.
int SimulationPrintWidth(const std::vector<double>& grilleSpaceLeftMm, double xResolution, double terminalPosition,
                         double accDistance);
