// The job start: the machine brought into printing condition between the opened engine and the
// first pass, and the exits the later phases share.
#include "printjob/routine/JobRun.h"

#include "printjob/transmit/PassCommand.h"

namespace {

constexpr int kLinkIdleWaitMs = 10000;  // the senders end on the cancel request well before

}  // namespace

void WaitBoardsIdle(JobRunServices& window)
{
    const int boards = static_cast<int>(window.Boards().size());
    for (;;) {
        uint8_t busy = 0;
        for (int k = 0; k < boards; ++k)
            busy |= window.BusyFlag(k).load();
        if (busy == 0)
            break;
        window.Sleep(1);
    }
    window.JoinBandSenders();
}

bool LinkFailureExit(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    // A sender ends only on a whole band or the cancel request: without the request a lost link
    // would hold the job thread for ever.
    window.RequestCancel();
    const int boards = static_cast<int>(window.Boards().size());
    for (int waited = 0; waited < kLinkIdleWaitMs; ++waited) {
        uint8_t busy = 0;
        for (int k = 0; k < boards; ++k)
            busy |= window.BusyFlag(k).load();
        if (busy == 0)
            break;
        window.Sleep(1);
    }
    window.JoinBandSenders();
    blocks.Close();
    s.block = nullptr;
    window.ShowMessage("网络连接失败，打印取消!", "Network connection failed, print canceled!");
    return false;
}

bool InkStackPromptOrEnd(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    if (window.InkStackPrompt())
        return true;
    s.block = nullptr;
    WaitBoardsIdle(window);
    blocks.Close();
    return false;
}

bool InkStackHome(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    if (window.MoveInkStackToOrigin(true))
        return true;
    return InkStackPromptOrEnd(window, blocks, s);
}

JobStep RunJobStart(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    s.block = nullptr;
    window.SetWaitStep(s.inputs.printWidthMm);
    window.DisableToolbar();
    window.ApplyWaveformToAllBoards();
    if (!InkStackHome(window, blocks, s))
        return JobStep::ReturnFalse;
    if (!window.IsInkStackAtOrigin()) {
        window.WriteLog(5514, "墨栈不在原点,墨栈回原点!");
        window.Sleep(1000);
        if (!InkStackHome(window, blocks, s))
            return JobStep::ReturnFalse;
    }
    const int boards = static_cast<int>(window.Boards().size());
    for (int k = 0; k < boards; ++k)
        window.SendPassCommand(k, 0, 2, 255, 0, kFireStop, 0, 0, 1, -1);
    window.SetJobRunning(true);
    window.SetPrintDryRequest(false);
    window.Sleep(500);
    if (!window.WaitMotionComplete(0))
        return JobStep::LinkFailure;
    int span = s.settings.autoCleanPassSpan;
    span -= span % 2;
    s.autoCleanPassSpan = span == 0 ? 10000 : span;
    for (int k = 0; k < boards; ++k) {
        window.SendStartCheck(k);
        window.SendStartPrint(k);
    }
    window.Sleep(100);
    window.DecideFullFlagMode();
    window.RestartJobClock();
    window.ResetPeripheralOutputs();
    s.passSeconds = window.NowSeconds();
    s.logSeconds = s.passSeconds;
    s.passCounter = 0;
    return JobStep::Continue;
}
