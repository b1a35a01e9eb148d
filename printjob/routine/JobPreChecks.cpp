// Phase 1 of the job routine: the checks before anything is sent to the boards, then the drive
// word guard and the per-job resets, then the waveform checks.
#include <cstdio>

#include "boardlink/motion/MachineState.h"
#include "boardlink/records/TaskInfo.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/OptionFiles.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobMessages.h"
#include "printjob/routine/JobRoutine.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobWindowState.h"

namespace {

// Returns false in every case, so a check can show its message and end the phase in one statement.
bool Refuse(JobRoutineServices& s, const JobMessage& m)
{
    s.ShowMessage(m.chinese, m.english, -1, false);
    return false;
}

std::string Fixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

bool WaveformChecks(JobRoutineServices& s)
{
    JobWindowState& w = s.Window();
    // Runs for each job that gets here, unlike the wave block check below, which is skipped once
    // it has succeeded.
    if (!s.RepairHeadBoardCrc())
        return Refuse(s, jobmsg::kWfmCrc);
    if (!s.SmallCore8HCheckSPAndCH()) {
        s.WriteLog(3441, "SmallCore8HCheckSPAndCH()==false");
        return Refuse(s, jobmsg::kWaveCs);
    }
    if (!w.waveformsVerified) {
        if (!s.VerifyWaveBlock()) {
            // The message appears only if the CRC repair succeeds this time; the job is refused
            // either way. The verified flag stays false, so the next job checks the block again.
            if (s.RepairHeadBoardCrc())
                Refuse(s, jobmsg::kWaveReadBack);
            return false;
        }
        w.waveformsVerified = true;
    }
    if (w.waveformEditActive.load())
        return Refuse(s, jobmsg::kWaveEdit);
    return true;
}

}  // namespace

bool RunJobPreChecks(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    JobWindowState& w = s.Window();
    MachineState& machine = s.Machine();

    // Every way out writes the step pattern flag false, a refusal here too.
    job.stepPatternGuard.emplace(&w.stepPatternActive, w.stepPatternActive.load(), false);
    job.task = s.CurrentTask();
    job.pattern = w.patternPrint.load();
    // A width of 0 or less switches the check off. With a limit of 1600, a print of exactly 1600
    // mm passes.
    const int continueWidth = GetContinueWidth();
    if (continueWidth > 0 && job.task != nullptr && job.task->GetPrintWidthMm() > continueWidth)
        return Refuse(s, jobmsg::kPrintWidth);

    w.paperEndWarned = false;
    // Polls every half second. A cancel ends only the wait; the checks below still run.
    while (s.IsStartupCheckRunning()) {
        s.Sleep(500);
        s.WriteLog(3352, "CheckTime");
        if (s.IsCancelRequested())
            break;
    }
    w.labelRows = 0;
    w.labelNextRow = 0;

    // Up to 4 heads use the fixed limit; from 5 heads on it is read from the settings.
    job.printCacheLimit = store.GetTotalHeadCount() <= 4 ? 1000000000ull : ReadPrintCacheSize();
    s.LoadPrintDataTimeout();

    const double inkLow = s.InkLowSeconds();
    if (inkLow > s.InkTimeoutSeconds()) {
        s.WriteLog(3366, "ink_acc.End()" + Fixed(inkLow));
        return Refuse(s, jobmsg::kInkLow);
    }

    // The question is answered before the job goes on: No ends it here.
    if (w.printQueueIndex.load() == 0 && !s.ConfirmNozzleTemperature())
        return false;

    job.inkCounter = s.StartInkBaseline();
    if (!s.CheckBlockingMessage())
        return false;

    // Set up only now, so a refusal above leaves the drive words alone, while one in the waveform
    // checks below still resets them.
    job.driveGuard.emplace(s.JobServices());
    for (int k = 0; k < 8; ++k)
        machine.boardBusy[size_t(k)] = 0;
    job.dataBytes = 0;
    w.passCommandState = 0;
    w.extraPassPending = false;
    w.passCommandFailed = false;
    w.converterRunning = true;
    w.printedLengthMm = 0.0;

    // Comes last because it needs the guard and the cleared job state in place; a printer that
    // cannot upgrade waveforms skips it.
    if (store.CanUpgradeWaveforms() && !WaveformChecks(s))
        return false;
    return true;
}
