/*
 * Prints the queued jobs one after another and keeps history, job list and toolbar in step.
 * RunQueue raises the running flags, walks the queue by index and, for each job found, fills the
 * history record, prints, then refreshes the row or removes the job. EndSteps tidies up after the
 * walk, also when wrinkled cloth kept anything from printing. Shared state sits behind the
 * services object; the walk itself carries only the last printed job.
 */
#include "operations/supervision/PrintJobThread.h"

namespace {

// Holds a window flag for the thread's life.
class ScopedServiceFlag {
public:
    // The setter comes as a member pointer, so one guard class serves several flags. The
    // destructor sets false whatever value was set here.
    ScopedServiceFlag(PrintJobThreadServices& s, void (PrintJobThreadServices::*set)(bool), bool on)
        : s_(s), set_(set)
    {
        (s_.*set_)(on);
    }
    ~ScopedServiceFlag() { (s_.*set_)(false); }
    ScopedServiceFlag(const ScopedServiceFlag&) = delete;
    ScopedServiceFlag& operator=(const ScopedServiceFlag&) = delete;

private:
    PrintJobThreadServices& s_;
    void (PrintJobThreadServices::*set_)(bool);
};

void StartRecord(PrintHistoryRecord& r, const TaskInfo& job, int32_t passFigure)
{
    // Assigning a fresh record first keeps values of the previous job out of this one.
    r = PrintHistoryRecord();
    r.StampTime();
    r.SetJobName(job.name);
    r.passCount = passFigure;
    r.cancelMark = 'N';
    r.copiesTotal = job.copies_x * job.copies_y;
}

void EndSteps(PrintJobThreadServices& s)
{
    s.AutoCapHeads();
    s.NotifyPrinterTypeChanged();
    s.ClearRipJobActive();
    s.SavePrintStatistics();
    s.ClearPrintQueue();
    s.ResetRipQueueAfterJob();
    if (!s.InkStackAtOrigin())
        s.RestoreToolbarAfterJob();
    s.RefreshJobListRows();
    s.RemoveTemporaryJobs();
    s.ClearPreviewPrintingMark();
    s.StopPatternConversion();
    s.ClearSimulationAndPattern();
    // Here the running flag falls before the toolbar refresh, earlier than the guard in RunQueue
    // would clear it.
    if (s.UsesMMotor()) {
        s.SetPrintJobRunning(false);
        s.RefreshToolbar();
    }
    s.ResetRipJobCopies();
    s.SetCurrentTask(-1);
    s.DeleteConverterTempFile();
    s.EnableButton("Toolbar_MAC", true);
    s.ClearPauseRequest();
    s.SetStopRequest(false);
    s.RefreshToolbar();
    s.ClearPatternPassSteps();
    s.EnableButton("Toolbar_CancelJob", false);
    s.ResetQueueCursor();
    s.SaveJobList();
    s.SaveDailyInk();
}

}  // namespace

uint32_t PrintDirectionWord(int selection)
{
    switch (selection) {
    case 0: return 0x80000001u;
    case 1: return 1u;
    default: return 0u;
    }
}

int32_t HistoryPassFigure(const PRN_HEADER& header, double xPrintResolution, int passSetting, int groupCount)
{
    const uint32_t dots = header.xDpi * header.yDpi;  // unsigned 32-bit product, as recorded
    const double base = 600.0 * xPrintResolution;
    if (base == 0 || groupCount == 0)
        return 0;
    // The cast truncates: 720 x 600 dpi is 432000, over a base of 600 * 600 = 360000 gives 1.2,
    // times (3 + 1) / 2 gives 2.4, returned as 2.
    return static_cast<int32_t>(double(dots) / base * double(passSetting + 1) / double(groupCount));
}

namespace {

void RunQueue(PrintJobThreadServices& s)
{
    s.InitThreadLanguage();
    s.CountThreadStart();
    ScopedServiceFlag hotFolder(s, &PrintJobThreadServices::SetHotFolderJobRunning, s.HotFolderJobRunning());
    s.EnableButton("Toolbar_CancelJob", true);
    s.EnableButton("Toolbar_MAC", false);
    ScopedServiceFlag running(s, &PrintJobThreadServices::SetPrintJobRunning, true);
    s.SetPrintDirectionWord(PrintDirectionWord(s.PrintDirectionSelection()));
    s.HoldRipReceiver();
    // A stop request left set would make the loop below skip every job.
    s.SetStopRequest(false);
    s.DisableToolbarForPrinting();
    s.SetCurrentTask(-1);
    s.SetClothWrinkle(false);

    if (s.IsClothWrinkled()) {
        s.SetClothWrinkle(true);
        s.ShowMessage(kClothWrinkleZh, kClothWrinkleEn);
        // Nothing is printed; the walk is only brought to its end, so that EndSteps follows as
        // usual.
        while (!s.EndQueueWalk(s.QueueSize())) {
        }
    } else {
        std::optional<TaskInfo> last;  // the job that printed last in this run
        // The size is read again each round, so jobs added during printing are reached.
        // EndQueueWalk is asked only when i is past the last place.
        for (int i = 0; i < s.QueueSize() || !s.EndQueueWalk(i); ++i) {
            s.ClearPauseFlags();
            if (s.StopRequested()) {
                if (last)
                    s.RefreshRowStatus(*last);
                // Continuing instead of breaking skips the remaining jobs while the walk still
                // ends through EndQueueWalk.
                continue;
            }
            std::optional<TaskInfo> job = s.QueuedJob(i);
            if (!job)
                continue;  // a removed job leaves an empty place
            s.ResetProgress();
            s.SetCurrentTask(i);
            PrintHistoryRecord& record = s.HistoryRecord();
            StartRecord(record, *job,
                        HistoryPassFigure(job->header, s.GetXPrintResolution(), job->pass_setting, s.GetGroupCount()));
            s.CheckJobRow(job->list_index);
            s.SetRowStatusPrinting(job->list_index);
            s.MakeJobStatisticsCurrent(*job);
            // Handed over with true before printing and again with false afterwards, when the
            // cancel mark is settled.
            s.AddHistoryRecord(record, true);

            s.RunPrintJob();

            s.ClearTestPrintMode();
            s.UpdatePlcStepRegisters();
            // Only the job's own file: the timer may have found a newer one meanwhile.
            if (s.HotFolderJobRunning() && job->hot_folder_job == 1 && !job->file_path.empty())
                s.DeleteFile(job->file_path);
            s.DisableToolbar();
            // Whichever way it was cancelled (button, panel, lost link, paper), the record says so.
            if (s.StopRequested())
                s.HistoryRecord().cancelMark = 'Y';
            s.AddHistoryRecord(s.HistoryRecord(), false);

            // The routine marks the job list's record completed; read it back.
            if (std::optional<TaskInfo> after = s.QueuedJob(i))
                job = after;
            s.RefreshRowStatus(*job);
            last = job;
            s.ClearVoltagePatternMark();
            // A cancelled job or a pattern print stays in the list even with removal switched on.
            if (s.IsRemoveOverJob() && !s.IsPatternPrinting() && !s.JobCancelled()) {
                s.RemoveFinishedJob(i, *job);
                last.reset();  // its row is gone
            }
            s.ClearRipQueue();
        }
    }
    EndSteps(s);
}

}  // namespace

int RunPrintJobThread(PrintJobThreadServices& s)
{
    // The guards inside drop the running and hot folder flags on return, so both are lowered
    // before StartQueuedRun is called.
    RunQueue(s);
    s.StartQueuedRun();
    return 0;
}
