#pragma once
// The print-job thread: walks the main window's print queue, records each job in the print
// history before and after it runs the job routine, and puts the machine back to idle at the end.
// One runs at a time; the start paths (start print, RIP job, hot folder, simulation) start it.
#include <cstdint>
#include <optional>
#include <string>

#include "boardlink/records/TaskInfo.h"
#include "history/PrintHistoryRecord.h"

constexpr const char* kClothWrinkleZh = "检测到布料起皱!";
constexpr const char* kClothWrinkleEn = "Cloth wrinkle detected!";

// Direction word of the pass commands by the selection of the print-direction control.
uint32_t PrintDirectionWord(int selection);

// (x dpi × y dpi, unsigned 32-bit) / (600 × x print resolution) × (pass setting + 1) / groups,
// truncated; 0 when a divisor is 0.
int32_t HistoryPassFigure(const PRN_HEADER& header, double xPrintResolution, int passSetting, int groupCount);

// What the thread needs of the main window. Flags are the window's own; UI changes are queued.
class PrintJobThreadServices {
public:
    virtual ~PrintJobThreadServices() = default;

    // ---- start (steps before the queue)
    virtual void InitThreadLanguage() = 0;
    virtual void CountThreadStart() = 0;
    virtual bool HotFolderJobRunning() = 0;
    virtual void SetHotFolderJobRunning(bool on) = 0;
    virtual void SetPrintJobRunning(bool on) = 0;
    virtual void EnableButton(const std::string& control, bool enable) = 0;
    virtual int PrintDirectionSelection() = 0;
    virtual void SetPrintDirectionWord(uint32_t word) = 0;
    virtual void HoldRipReceiver() = 0;
    virtual void SetStopRequest(bool on) = 0;
    virtual bool StopRequested() = 0;
    virtual void DisableToolbarForPrinting() = 0;
    virtual void SetClothWrinkle(bool on) = 0;
    // DAI printer with sensor 6 of the first board at 1.
    virtual bool IsClothWrinkled() = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;

    // ---- the queue: read anew for every index; an empty or gone entry gives nothing
    virtual int QueueSize() = 0;
    // Ends the walk after `walked` entries, under the start-print lock: false when the queue has
    // grown meanwhile (the walk goes on). Jobs queued after the end wait for StartQueuedRun.
    virtual bool EndQueueWalk(int walked) = 0;
    virtual std::optional<TaskInfo> QueuedJob(int index) = 0;
    // The job at the index becomes the current task (the queue cursor); -1 forgets it.
    virtual void SetCurrentTask(int index) = 0;
    virtual void ClearPauseFlags() = 0;
    virtual void ResetProgress() = 0;
    virtual double GetXPrintResolution() = 0;
    virtual int GetGroupCount() = 0;
    virtual void CheckJobRow(int row) = 0;
    virtual void SetRowStatusPrinting(int row) = 0;
    // "Completed" or "Incomplete" by the job's completed field.
    virtual void RefreshRowStatus(const TaskInfo& job) = 0;
    virtual void MakeJobStatisticsCurrent(const TaskInfo& job) = 0;

    // ---- history: the window's record (the job routine fills and rewrites it too)
    virtual PrintHistoryRecord& HistoryRecord() = 0;
    virtual bool AddHistoryRecord(const PrintHistoryRecord& record, bool append) = 0;

    // ---- one job
    virtual void RunPrintJob() = 0;
    virtual void ClearTestPrintMode() = 0;
    virtual void UpdatePlcStepRegisters() = 0;
    virtual void DeleteFile(const std::string& path) = 0;
    virtual void DisableToolbar() = 0;
    virtual void ClearVoltagePatternMark() = 0;
    virtual bool IsRemoveOverJob() = 0;
    virtual bool IsPatternPrinting() = 0;
    virtual bool JobCancelled() = 0;
    // Removes the job's row by name, the job from the job list and empties its queue place.
    virtual void RemoveFinishedJob(int queueIndex, const TaskInfo& job) = 0;
    virtual void ClearRipQueue() = 0;

    // ---- end steps, called in this order
    virtual void AutoCapHeads() = 0;
    virtual void NotifyPrinterTypeChanged() = 0;
    virtual void ClearRipJobActive() = 0;
    virtual void SavePrintStatistics() = 0;
    // Drops the entries the walk went through; those queued after its end stay.
    virtual void ClearPrintQueue() = 0;
    virtual void ResetRipQueueAfterJob() = 0;  // Clear and ResetAfterJob
    virtual bool InkStackAtOrigin() = 0;
    virtual void RestoreToolbarAfterJob() = 0;
    virtual void RefreshJobListRows() = 0;
    virtual void RemoveTemporaryJobs() = 0;
    virtual void ClearPreviewPrintingMark() = 0;
    virtual void StopPatternConversion() = 0;
    virtual void ClearSimulationAndPattern() = 0;
    virtual bool UsesMMotor() = 0;
    virtual void RefreshToolbar() = 0;
    virtual void ResetRipJobCopies() = 0;
    virtual void DeleteConverterTempFile() = 0;
    virtual void ClearPauseRequest() = 0;
    virtual void ClearPatternPassSteps() = 0;
    virtual void ResetQueueCursor() = 0;
    virtual void SaveJobList() = 0;
    virtual void SaveDailyInk() = 0;
    // After the thread's flags ended: jobs the print command queued during the end steps start
    // a run of their own.
    virtual void StartQueuedRun() = 0;
};

// The thread body; returns 0.
int RunPrintJobThread(PrintJobThreadServices& services);
