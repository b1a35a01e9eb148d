/*
 * Joins the code that starts and runs print jobs to the main window. One adapter implements five
 * service interfaces, most of its short methods reading or setting a flag of the window or calling
 * it, so the job thread, the start command, the toolbar, the menus and the hot folder all see the
 * same state. What only the start paths share lives in a separate struct owned through the window,
 * partly atomic and partly under its own locks. Run, stop and pause requests travel as flags: one
 * side raises them and the other polls or clears them.
 */
#pragma once
// The main window's side of starting jobs: the state the start paths share and the adapter that
// gives the print-job thread, the print command, the toolbar dispatcher, the menu items and the
// hot-folder body their window. Private to CQuenloPrintJobThread.cpp and CQuenloStartPrint.cpp.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mainwindow/CQuenlo.h"
#include "mainwindow/MenuCommands.h"
#include "mainwindow/StartPrint.h"
#include "mainwindow/ToolbarClicks.h"
#include "operations/intake/HotFolder.h"
#include "operations/supervision/PrintJobThread.h"
#include "platform/ui/UiList.h"

// Holds no job data itself, only the thread, its bookkeeping and marks. The adapters keep a
// reference to it, so it has to outlive each of them.
struct CQuenlo::StartJobParts {
    explicit StartJobParts(CQuenlo& window) : w(window) {}
    // Asks a running job to stop and waits for its thread.
    ~StartJobParts();
    // Copying is ruled out because the struct owns a running thread and the locks around it; a
    // second owner could not join the same thread.
    StartJobParts(const StartJobParts&) = delete;
    StartJobParts& operator=(const StartJobParts&) = delete;

    CQuenlo& w;
    // Guards the thread handle together with the closing flag, so checking that starts are still
    // allowed and replacing the handle can be one step. The pattern pass steps share it too.
    std::mutex threadLock;
    std::thread jobThread;  // under threadLock
    std::atomic<int> threadStarts{0};
    // Threads started that wait for the one before: its end must not clear the running flag.
    std::atomic<int> waitingThreads{0};
    // These three marks are atomic because they are read and set without threadLock; each stands
    // alone, so reading two of them gives no common snapshot.
    std::atomic<bool> clothWrinkle{false};
    std::atomic<bool> patternPrinting{false};
    std::atomic<bool> voltagePatternMark{false};
    // Entries of the print queue the running thread's walk went through, once it ended (-1 while
    // it walks or none runs): a print click then queues for the next run. Under the job list's lock.
    int walkEnd = -1;
    // Has to be tested under the same hold of threadLock that stores a new thread, otherwise a
    // start could slip in after closing began.
    bool closing = false;  // under threadLock: no thread is started any more
    // Starts as all zeros; valid indexes are 0 to 999, and the array does no check of its own with
    // [].
    std::array<uint64_t, 1000> patternPassSteps{};  // under threadLock
    // Rows the start paths posted; one without a parent is still queued for adding.
    std::mutex rowsLock;
    // Shared ownership keeps a posted row alive while its add command is still waiting, even if
    // nothing else refers to it yet. Use it under rowsLock.
    std::vector<std::shared_ptr<platform::ui::UiListRow>> postedRows;
};

// Where several of the interfaces declare the same function, the single override here answers for
// all of them, so a change made for one caller also reaches the others. The class adds no state
// beyond its two references, so separate instances on one window act alike.
class QuenloStartJobs final : public PrintJobThreadServices,
                              public StartPrintServices,
                              public ToolbarServices,
                              public MenuCommandServices,
                              public HotFolderServices {
public:
    // Dereferences the window's startJobParts_ at once, so the parts must exist before the first
    // adapter is made.
    explicit QuenloStartJobs(CQuenlo& window) : w(window), p(*window.startJobParts_) {}

    // ---- shared
    void WriteLog(int code, const std::string& text) override;
    void ShowMessage(const std::string& chinese, const std::string& english) override;
    void EnableButton(const std::string& control, bool enable) override;
    void DisableToolbar() override { w.DisableToolbar(); }
    // Either source is enough: the mark kept by the start paths or the window's own drawing state.
    // Clearing only one of them can therefore still leave the answer true.
    bool IsPatternPrinting() override { return p.patternPrinting.load() || w.IsPatternDrawing(); }
    intptr_t SendHost(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool AnyJobRowChecked() override { return w.AnyJobRowChecked(); }
    bool HasSelectedJob() override;
    void StartPrint(bool useCheckedRows) override { w.StartPrint(useCheckedRows); }
    void AddPrintJobs() override { w.AddPrintJobs(); }
    int RowCount() override;
    bool IsJobRowChecked(int row) override { return w.IsJobRowChecked(row); }
    int SelectedRow() override;
    void PostListUnselectAll() override { w.uiQueue_.PostListUnselectAll(); }
    double InkLowSeconds() override { return w.InkLowSeconds(); }
    int InkTimeoutSeconds() override { return w.GetInkTimeoutSeconds(); }

    // ---- PrintJobThreadServices (CQuenloPrintJobThread.cpp)
    void InitThreadLanguage() override { w.language_.initThreadLanguage(); }
    void CountThreadStart() override { ++p.threadStarts; }
    bool HotFolderJobRunning() override { return w.state_.hotFolderJobRunning.load() != 0; }
    // The window's state flags are numbers, not bools: the setters here write 1 or 0, and the
    // readers count anything but 0 as set.
    void SetHotFolderJobRunning(bool on) override { w.state_.hotFolderJobRunning = on ? 1 : 0; }
    void SetPrintJobRunning(bool on) override
    {
        // Switching on is unconditional, switching off only happens when no started thread is
        // waiting for this one. Example: run A ends while run B waits, waitingThreads is 1, so A's
        // call with false is skipped and the flag stays 1 for B; when B ends with nobody waiting,
        // the count is 0 and the flag becomes 0. Without the test, the window would look idle
        // between the two runs.
        if (on || p.waitingThreads.load() == 0)
            w.state_.printJobRunning = on ? 1 : 0;
    }
    int PrintDirectionSelection() override;
    void SetPrintDirectionWord(uint32_t word) override { w.jobWindow_.directionWord = word; }
    void HoldRipReceiver() override { w.ripQueue_.HoldReceiver(); }
    // Works on the same cancelRequest as the toolbar's overload without a parameter, but can also
    // take the request back. Clearing it during a run would lose a stop the operator has just
    // asked for.
    void SetStopRequest(bool on) override { w.state_.cancelRequest = on ? 1 : 0; }
    bool StopRequested() override { return w.state_.cancelRequest.load() != 0; }
    void DisableToolbarForPrinting() override { w.DisableToolbarForPrinting(); }
    void SetClothWrinkle(bool on) override { p.clothWrinkle = on; }
    bool IsClothWrinkled() override;
    int QueueSize() override;
    bool EndQueueWalk(int walked) override;
    std::optional<TaskInfo> QueuedJob(int index) override;
    void SetCurrentTask(int index) override;
    void ClearPauseFlags() override;
    void ResetProgress() override { w.progress_.ResetForJob(); }
    double GetXPrintResolution() override { return w.GetXPrintResolution(); }
    int GetGroupCount() override { return w.store_.GetGroupCount(); }
    void CheckJobRow(int row) override { w.CheckJobRow(row); }
    void SetRowStatusPrinting(int row) override { w.SetJobRowPrinting(row); }
    // Only the job's list_index is used, so a stale copy of the other fields does no harm here;
    // the index itself must still match the list.
    void RefreshRowStatus(const TaskInfo& job) override { w.UpdateJobRowStatus(job.list_index); }
    void MakeJobStatisticsCurrent(const TaskInfo& job) override;
    PrintHistoryRecord& HistoryRecord() override { return w.historyRecord_; }
    bool AddHistoryRecord(const PrintHistoryRecord& record, bool append) override;
    void RunPrintJob() override;
    void ClearTestPrintMode() override { w.store_.SetTestPrintMode(false); }
    void UpdatePlcStepRegisters() override;
    void DeleteFile(const std::string& path) override;
    void ClearVoltagePatternMark() override { p.voltagePatternMark = false; }
    // The setting is a number and is on only at exactly 1.0; 0, 2 or 0.5 all leave finished jobs
    // in place.
    bool IsRemoveOverJob() override { return w.store_.GetValue("m_remove_over_job") == 1.0; }
    // Reads a flag of its own, apart from the stop request above: a stop that was asked for and a
    // job that was cancelled are told apart.
    bool JobCancelled() override { return w.state_.jobCancelled.load() != 0; }
    void RemoveFinishedJob(int queueIndex, const TaskInfo& job) override;
    void ClearRipQueue() override { w.ripQueue_.Clear(); }
    void AutoCapHeads() override { w.AutoCapHeads(); }
    void NotifyPrinterTypeChanged() override { w.NotifyPrinterTypeChanged(); }
    void ClearRipJobActive() override { w.config_.SetRipCacheJob(false); }
    void SavePrintStatistics() override { w.SavePrintStatistics(); }
    void ClearPrintQueue() override;
    void ResetRipQueueAfterJob() override;
    // Turns the window's negative question round, so true here means the stack is at its origin.
    bool InkStackAtOrigin() override { return !w.IsInkStackNotAtOrigin(); }
    void RestoreToolbarAfterJob() override { w.RestoreToolbarAfterJob(true); }
    void RefreshJobListRows() override { w.RefreshJobListRows(); }
    void RemoveTemporaryJobs() override { w.RemoveTemporaryJobs(); }
    void ClearPreviewPrintingMark() override;
    // Only raises the flag; nothing in this adapter lowers it, so a later conversion depends on it
    // being reset elsewhere.
    void StopPatternConversion() override { w.jobWindow_.convertStop = true; }
    void ClearSimulationAndPattern() override;
    bool UsesMMotor() override { return w.store_.GetIsUseMMotor() == 1.0; }
    void RefreshToolbar() override { w.RefreshToolbar(); }
    void ResetRipJobCopies() override;
    void DeleteConverterTempFile() override;
    // Counterpart of SetPauseRequest below; the resume request and the operator's pause are
    // separate flags and keep their values.
    void ClearPauseRequest() override { w.state_.pauseRequest = 0; }
    void ClearPatternPassSteps() override;
    // Puts the cursor back to the first entry. Positions are counted from it, so this belongs with
    // emptying or restarting the queue, not in the middle of a walk.
    void ResetQueueCursor() override { w.printQueueCursor_ = 0; }
    void SaveJobList() override { w.SaveJobListNow(); }
    void SaveDailyInk() override { w.ink_.Save(); }
    void StartQueuedRun() override;

    // ---- HotFolderServices (CQuenloPrintJobThread.cpp)
    bool Sleep(int ms) override;
    bool ReadJobHeader(const std::string& path, PRN_HEADER& header, uint32_t& headerSize) override;
    bool IsPrinterTestEnabled() override;
    void PrintNozzleCheck() override { w.PrintNozzleCheck(); }
    bool StartHotFolderJob(const TaskInfo& job) override;

    // ---- StartPrintServices (CQuenloStartPrint.cpp)
    void Lock() override { w.startPrintLock_.lock(); }
    void Unlock() override { w.startPrintLock_.unlock(); }
    void ClearPatternPrinting() override { w.SetPatternPending(false); }
    bool IsQueueEmpty() override;
    bool IsLinkLost() override { return w.IsLinkLost(); }
    int JobCount() override { return w.jobList_.GetCount(); }
    int RowsQueuedForAdding() override;
    // Takes an index into the job list, not a row of the display; FindJobOfRow gives the one for
    // the other. Removing an entry may shift the indexes behind it, so look them up again
    // afterwards.
    void RemoveJob(int index) override { w.jobList_.RemoveTask(index); }
    int FindJobOfRow(int row) override;
    bool JobFileExists(int jobIndex) override;
    bool IsQueuedFromCursor(int jobIndex) override;
    void AppendToQueue(int jobIndex) override;
    void ClearLastJobFlag() override { w.ClearLastJobFlag(); }
    void MarkJobWaiting(int row) override { w.MarkJobWaiting(row); }
    bool IsPrintJobRunning() override { return w.state_.printJobRunning.load() != 0; }
    void PrepareNewRun() override;
    void StartPrintJobThread() override { w.StartPrintJobThread(); }

    // ---- ToolbarServices (CQuenloStartPrint.cpp)
    bool AskYesNo(const std::string& chinese, const std::string& english) override;
    bool IsEnabled(const std::string& control) override;
    void SetPauseTooltip(bool paused) override;
    void RunDetached(std::function<void(ToolbarServices&)> body) override;
    bool CleaningState() override { return w.state_.cleaningState.load() != 0; }
    bool PassLoopActive() override { return w.state_.passLoopActive.load() != 0; }
    bool PauseBusy() override { return w.state_.pauseBusy.load() != 0; }
    bool PauseRequested() override { return w.state_.pauseRequest.load() != 0; }
    bool ResumeRequested() override { return w.state_.resumeRequest.load() != 0; }
    bool OperatorPause() override { return w.state_.operatorPause.load() != 0; }
    // Kept apart from the pause and resume requests below: this records the operator's choice,
    // while those two ask the running job to act.
    void SetOperatorPause(bool on) override { w.state_.operatorPause = on ? 1 : 0; }
    void SetPauseRequest() override { w.state_.pauseRequest = 1; }
    void SetResumeRequest() override { w.state_.resumeRequest = 1; }
    // Shares the flag of the start command's query, so the toolbar and a print click agree on
    // whether a job runs, also while one run hands over to the next.
    bool PrintJobRunning() override { return IsPrintJobRunning(); }
    // Can only raise the request; the bool overload is the one that lowers it.
    void SetStopRequest() override { w.state_.cancelRequest = 1; }
    void RemoveSelectedJobs() override { w.RemoveSelectedJobs(); }
    void SetToolbarOperationPending() override { w.state_.toolbarProcedureRunning = 1; }
    void StartCarriageHome() override;
    void StartYOrigin() override;
    void StartYEnd() override;
    void StartPaperWidthTest() override { w.StartPaperWidthTest(); }
    void StopMotor(int motor) override { w.StopMotor(motor); }
    void RunYStepMove() override;
    void ResetPrintProgress() override { w.progress_.ResetForJob(); }
    void SendMouseWheel(const std::string& control, bool up) override;
    std::string TrimControlName() override;
    std::string TwoWayControlName() override;
    void StartCleaningThread(int procedure) override { w.StartCleaningThread(procedure); }
    double BoardPose() override { return w.BoardStatus(0, "Pose"); }
    double XResolution() override { return w.store_.GetXResolution(); }
    double XDeviation() override { return w.store_.GetXDeviation(); }
    void CommitXOrigin(const std::string& text) override;
    bool IsCoverStateOk() override { return w.IsCoverStateOk(); }
    bool CheckBlockingMessage() override { return w.CheckBlockingMessage(); }
    // Same test as the job thread's IsClothWrinkled, so toolbar and job cannot judge the cloth
    // differently.
    bool ClothWrinkleNow() override { return IsClothWrinkled(); }
    bool IsPaperPresent() override { return w.IsPaperPresent(); }
    bool IsStoragePendulumOverLimit() override { return w.IsStoragePendulumOverLimit(); }
    void PauseStopwatch() override;
    void PausePrintAsync() override { w.PausePrintAsync(); }
    void CancelPrintAsync() override { w.CancelPrintAsync(); }
    void StopRipQueue() override { w.ripQueue_.Stop(); }
    void ResetLedDisplay() override { w.ResetLedDisplay(); }
    // Answers true whether or not a menu was open, so the result says nothing about what was
    // closed.
    bool ClosePopupMenu() override
    {
        w.ClosePopupMenu();
        return true;
    }
    std::vector<int> QueueEntries() override;
    // A snapshot: the cursor may move on as soon as it is read, so compare it with queue entries
    // only as far as that allows.
    int QueueCursor() override { return w.printQueueCursor_.load(); }
    void RemoveQueueEntry(int position) override;
    void ClearQueue() override;
    void UpdateJobRowStatus(int listIndex) override { w.UpdateJobRowStatus(listIndex); }
    int CurrentPrintListIndex() override;
    int JobListIndexOfRow(int row) override { return FindJobOfRow(row); }

private:
    // Both are references, so an adapter handed to another thread is valid only as long as the
    // window and its parts exist.
    CQuenlo& w;
    CQuenlo::StartJobParts& p;
};
