// The end of job, and phases 5 to 7 in their order with what every way out resets.
#include "printjob/routine/JobRun.h"
#include "common/FrameValue.h"

#include "printjob/transmit/PassCommand.h"

namespace {

bool MessageOnlyFailure(JobRunServices& window)
{
    window.ShowMessage("网络连接失败，打印取消!", "Network connection failed, print canceled!");
    return false;
}

// m_jobRunning and m_printDryRequest written back to 0 on every way out of the phases.
class JobRunningGuard {
public:
    explicit JobRunningGuard(JobRunServices& window) : window_(window) {}
    ~JobRunningGuard()
    {
        window_.SetPrintDryRequest(false);
        window_.SetJobRunning(false);
    }
    JobRunningGuard(const JobRunningGuard&) = delete;
    JobRunningGuard& operator=(const JobRunningGuard&) = delete;

private:
    JobRunServices& window_;
};

}  // namespace

bool RunJobEnd(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    if (window.HasFullFlag())
        window.EnableControl("Toolbar_Pause", false);
    while (window.PendingCommandCount() != 0) {
        // A lost link sends nothing more, an ended pass thread takes nothing more: the queue
        // would never drain.
        if (window.IsLinkLost() || !window.PassCommandsDrain()) {
            window.ClearPendingCommands();
            break;
        }
        window.Sleep(1);
    }
    window.Sleep(500);
    window.DisableToolbar();
    window.Sleep(50);
    WaitBoardsIdle(window);
    blocks.Close();
    s.block = nullptr;
    if (!window.WaitMotionComplete(0))
        return MessageOnlyFailure(window);
    if (!window.IsCancelledWhilePaused())
        window.MoveInkStackToOrigin(true);
    window.MarkJobInList(s.jobFinished);
    if (!window.IsJobStopped()) {
        window.Sleep(500);
        if (!window.WaitMotionComplete(0))
            return MessageOnlyFailure(window);
        for (;;) {
            if (window.Board0Status("BufferFlag") == 0)
                break;
            if (window.IsCancelRequested()) {
                window.SetJobStopped(true);
                return true;
            }
            if (window.IsLinkLost())
                return MessageOnlyFailure(window);
            window.Sleep(1);
        }
        window.FinishHistoryRecord();
        const int boards = static_cast<int>(window.Boards().size());
        for (int k = 0; k < boards; ++k)
            window.SendPassCommand(k, 0, 2, 255, 0, kFireStop, static_cast<int32_t>(s.inputs.printSpeedHz * s.fireFactor),
                                   0, 1, -1);
        window.CheckCarriageAtOrigin();
    }
    window.Sleep(500);
    const bool endStep = s.settings.endStep || s.settings.continuePrint;
    const double endJobSpace = s.settings.continuePrint ? 0.0 : s.settings.endJobSpaceMm;
    if (s.jobFinished && !s.inputs.pattern && endStep && s.stepFactor > 0) {
        const double distance = (s.endFeedRows * 25.4 / 600.0 + endJobSpace) / s.stepFactor;
        window.WaitYMotorStopped(0);
        window.MoveMotor(2, FrameInt32Or(distance, 0), 1, FrameInt32Or(s.settings.manualStepSpeed, 0), 50, 0.4);
        window.WaitYMotorStopped(500);
    }
    if (!window.WaitMotionComplete(0))
        return MessageOnlyFailure(window);
    window.WriteLog(6680, "打印结束");
    if (!window.IsCancelledWhilePaused())
        window.MoveInkStackToOrigin(true);
    if (window.IsCancelRequested())
        window.SetEndPose(0xFFFF);
    return true;
}

bool RunJobPhases(JobRunServices& window, PassBlockSource& blocks, const JobRunInputs& inputs)
{
    PassLoopState s;
    s.settings = window.Settings();
    s.inputs = inputs;
    if (inputs.pattern)
        s.settings.skipBlankX = 0;
    s.headCounts = inputs.boardHeads;
    // m_jobRunning is raised inside the job start; the guard drops it on every way out.
    JobRunningGuard running(window);
    // Commands left by an earlier job never go out with this one, and none of this job's outlives
    // it: a board that comes back after a link failure would fire the passes of an ended job.
    window.ClearPendingCommands();
    struct ClearOnEnd {
        JobRunServices& w;
        ~ClearOnEnd() { w.ClearPendingCommands(); }
    } clearOnEnd{window};
    JobStep step = RunJobStart(window, blocks, s);
    if (step == JobStep::Continue)
        step = RunPassLoop(window, blocks, s);
    switch (step) {
    case JobStep::LinkFailure:
        window.ClearPendingCommands();
        return LinkFailureExit(window, blocks, s);
    case JobStep::ReturnFalse:
        // The engine job is closed on every way out, the senders first.
        window.ClearPendingCommands();
        s.block = nullptr;
        WaitBoardsIdle(window);
        blocks.Close();
        return false;
    case JobStep::Continue:
    case JobStep::LeaveLoop:
        break;
    }
    return RunJobEnd(window, blocks, s);
}
