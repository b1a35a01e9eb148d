/*
 * Polls the request flags in the shared MachineState and carries out the pause, resume or cancel
 * they ask for. The fetch-time and send-time checks do the machine work on the calling thread,
 * clear the requests they have served and return a result that tells the pass loop whether to go
 * on. Both resume paths end in HandOverResume, which either leaves the board restart to the pass
 * thread or does it in place. The paper check feeds the same flags by pressing pause or requesting
 * a cancel.
 */
#include "printjob/monitor/JobPauseChecks.h"
#include "common/FrameValue.h"

PauseCheckResult JobPauseChecks::HandOverResume()
{
    MachineState& s = window_.State();
    if (window_.HasFullFlag()) {
        // The pass thread has to clear resumeRequest when its step is done, as that is what ends
        // this wait.
        window_.RequestResumeOnPassThread();
        while (s.resumeRequest.load()) Sleep(1);
    } else {
        WaitBoardBufferEmpty();
    }
    return PauseCheckResult::Continue;
}

PauseCheckResult JobPauseChecks::FetchTimeCheck()
{
    MachineState& s = window_.State();
    if (s.cancelRequest.load() && s.paused.load()) {
        // Recorded before paused is cleared, because afterwards the state no longer shows that the
        // cancel came during a pause.
        s.cancelledWhilePaused = 1;
        window_.WriteLog(5569, "打印暂停后取消");
        s.paused = 0;
        s.pauseRequest = 0;
        window_.DisableToolbar();
        window_.SetJobStopped();
        return PauseCheckResult::EndFetch;
    }
    if (s.cancelRequest.load()) {
        window_.WriteLog(5580, "打印取消");
        window_.DisableToolbar();
        window_.SetJobStopped();
        return PauseCheckResult::EndFetch;
    }
    if (s.pauseRequest.load()) {
        window_.WriteLogText("打印暂停");
        s.paused = 1;
        Sleep(1000);
        // Motion gets one second to wind down and is then polled every millisecond. A lost link
        // leaves with pauseRequest still set, since the pause was not completed.
        while (window_.IsMotionBusy() == 1) {
            if (window_.IsLinkLost()) return PauseCheckResult::LinkFailure;
            Sleep(1);
        }
        window_.DisableToolbar();
        // The prompt is only asked when the move fails, and the job ends only if the operator also
        // answers No.
        if (!window_.MoveInkStackToOrigin(true) && !window_.InkStackPrompt()) return PauseCheckResult::EndJob;
        s.pauseRequest = 0;
        window_.RefreshToolbar();
    }
    if (s.resumeRequest.load()) {
        window_.WriteLogText("打印继续");
        // Unlike the send-time resume, a failed move is not put to the operator here but ends the
        // job at once.
        if (!window_.MoveInkStackToOrigin(true)) return PauseCheckResult::ResumeHomeFailed;
        if (!window_.IsInkStackAtOrigin() && !window_.InkStackPrompt()) return PauseCheckResult::EndJob;
        window_.SetPrintDryRequest();
        if (!window_.ResumeSpray(false)) return PauseCheckResult::LinkFailure;
        return HandOverResume();
    }
    return PauseCheckResult::Continue;
}

PauseCheckResult JobPauseChecks::SendTimeCheck()
{
    MachineState& s = window_.State();
    if (s.cancelRequest.load() && s.paused.load()) {
        s.cancelledWhilePaused = 1;
        window_.WriteLog(6013, "打印暂停后取消");
        window_.DisableToolbar();
        s.paused = 0;
        s.pauseRequest = 0;
        window_.SetJobStopped();
        window_.DisableToolbar();
        return PauseCheckResult::EndFetch;
    }
    // The pause comes before the plain cancel test, so a cancel that arrives during these waits is
    // taken right after them in the same call.
    if (s.pauseRequest.load()) {
        window_.WriteLog(6026, "打印暂停");
        s.paused = 1;
        Sleep(1000);
        // At send time pauseBusy must also have dropped before the ink stack may move.
        while (window_.IsMotionBusy() == 1 || s.pauseBusy.load()) {
            if (window_.IsLinkLost()) return PauseCheckResult::LinkFailure;
            Sleep(1);
        }
        window_.DisableToolbar();
        if (!window_.MoveInkStackToOrigin(true))
            window_.ShowMessage("墨栈回原点失败,请检查墨栈传感器和墨栈电机!",
                                "Ink stack back to the origin of failure, please check the ink sensors and ink stack machine!");
        s.pauseRequest = 0;
        window_.RefreshToolbar();
    }
    if (s.cancelRequest.load()) {
        window_.SetJobStopped();
        return PauseCheckResult::EndFetch;
    }
    if (s.resumeRequest.load()) {
        window_.ReturnCarriageToOrigin(true, true);
        window_.WriteLog(6053, "打印继续");
        if (!window_.MoveInkStackToOrigin(true) && !window_.InkStackPrompt()) return PauseCheckResult::EndJob;
        // A move that reported success, or a failure the operator accepted, can still leave the
        // stack away from its origin, so it is tried once more after a second.
        if (!window_.IsInkStackAtOrigin()) {
            window_.WriteLog(6074, "墨栈不在原点,墨栈回原点!");
            Sleep(1000);
            if (!window_.MoveInkStackToOrigin(true) && !window_.InkStackPrompt()) return PauseCheckResult::EndJob;
        }
        window_.ReleaseProtection();
        window_.SetPrintDryRequest();
        if (!window_.ResumeSpray(true)) return PauseCheckResult::LinkFailure;
        return HandOverResume();
    }
    return PauseCheckResult::Continue;
}

void JobPauseChecks::WaitBoardBufferEmpty()
{
    MachineState& s = window_.State();
    s.paused = 0;
    // Read before the stop commands go out, because the decision to wait for motion below depends
    // on the flag as it was before them.
    const int first = int(window_.BufferFlag());
    s.resumeRequest = 1;
    // Clears resumeRequest on each way out, including the early returns, so the next check does
    // not start the resume again.
    struct Clear {
        MachineState::Flag& flag;
        ~Clear() { flag = 0; }
    } clear{s.resumeRequest};
    for (int board = 0; board < window_.BoardCount(); ++board) window_.SendStopCommand(board, kFireResume);
    Sleep(1000);
    // If motion does not complete, the toolbar and the job clock are left as they are.
    if (first != 0 && !window_.WaitMotionComplete(0)) return;
    for (;;) {
        if (window_.BufferFlag() == 0.0) {
            Sleep(1000);
            s.paused = 0;
            window_.RefreshToolbar();
            window_.ResumeJobClock();
            return;
        }
        // The caller still returns Continue after this, so the cancel itself is taken by the next
        // check.
        if (window_.IsLinkLost() || s.cancelRequest.load()) return;
        Sleep(1);
    }
}

bool JobPauseChecks::CheckPaperDuringPrint()
{
    MachineState& s = window_.State();
    const bool pendulum = window_.IsStoragePendulumOverLimit();
    if (window_.IsPaperPresent() && !pendulum) return false;
    // While alarmPause is set the problem is still reported as true, but without pressing pause or
    // opening another box.
    if (s.alarmPause.load()) {
        Sleep(100);
        return true;
    }
    window_.ClickPauseButton();
    window_.SetProcedureBusy(true);
    struct Release {
        JobPauseServices& w;
        ~Release() { w.SetProcedureBusy(false); }
    } release{window_};
    // Taken before any box opens, because the job can end and another can start while the operator
    // reads it.
    const int sequence = window_.JobSequence();
    if (pendulum) {
        window_.ShowMessage("储纸摆杆超限位,请检查!", "Storage pendulum rod out of limit, please check!");
        return true;
    }
    window_.ShowMessage("缺纸,请检查纸张!", "Out of paper, please check the paper!");
    if (!window_.AskStopPrinting()) return true;
    // A late Yes must not cancel a different job, so the same job has to be printing still.
    if (!s.printing.load() || window_.JobSequence() != sequence) return true;
    window_.WriteLog(571, "缺纸,打印取消");
    if (s.printing.load()) s.cancelRequest = 1;
    window_.CancelPrintAsync();
    window_.ShowPauseButtonIdle();
    window_.StopRipQueue();
    window_.SetHistoryCancelMark('Y');
    window_.DisableToolbar();
    return true;
}

// The carriage goes home before the motor and the spray run. The result tells whether the motor
// stopped and the ink stack got home, and the spray's own return value does not enter into it.
bool JobPauseChecks::FlashSprayDuringPrint(unsigned value)
{
    window_.ReturnCarriageToOrigin(true, true);
    if (window_.IsMMotorUsed()) {
        window_.MoveMotor(1, FrameInt32Or(window_.SparyXMoveN(), 0), 1, 1200, 50, 0.4);
        if (!window_.WaitMotionComplete(0)) return false;
    }
    window_.FlashSpray(value, 0, 1, 1.0, true);
    return window_.MoveInkStackToOrigin(true);
}
