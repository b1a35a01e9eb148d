// The cleaning and spraying the job routine runs by itself between passes.
#include "printjob/routine/JobRun.h"
#include "common/FrameValue.h"

namespace {

// A printer without the M motor counts as moved, so callers need no test of their own. Continue
// means the move has finished, because the wait for motion comes before the return; a failed wait
// is reported as LinkFailure.
JobStep SprayMotorMove(JobRunServices& window, const JobRunSettings& settings)
{
    if (!window.IsMMotorUsed())
        return JobStep::Continue;
    window.MoveMotor(1, FrameInt32Or(settings.sparyXMoveN, 0), 1, 1200, 50, 0.4);
    return window.WaitMotionComplete(0) ? JobStep::Continue : JobStep::LinkFailure;
}

}  // namespace

// Acts only while passCounter is 0 and both cleaning settings are on. ReturnFalse means the ink
// stack did not get home, and the job clock is then left paused because the job ends.
JobStep CleanBeforePrinting(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    if (s.passCounter != 0 || !s.settings.autoClean || !s.settings.autoBeforeClean)
        return JobStep::Continue;
    window.DisableToolbar();
    window.PauseJobClock();
    window.WriteLog(5757, "打印前清洗喷头");
    window.RunCleaningProcedure(0);
    window.DisableToolbar();
    if (!InkStackHome(window, blocks, s))
        return JobStep::ReturnFalse;
    window.ResumeJobClock();
    return JobStep::Continue;
}

JobStep SprayBeforePrinting(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    if (s.passCounter != 0 || !s.settings.autoClean || !s.settings.autoSpay)
        return JobStep::Continue;
    window.StopAutoWetSpray();
    window.PauseJobClock();
    window.DisableToolbar();
    window.WriteLog(5788, "打印前自动闪喷");
    const JobStep moved = SprayMotorMove(window, s.settings);
    if (moved != JobStep::Continue)
        return moved;
    // A cancel or pause that arrived during the motor move skips the spray. Continue therefore
    // does not prove that a spray took place; the caller has to look at the requests itself.
    if (window.IsCancelRequested() || window.IsPauseRequested())
        return JobStep::Continue;
    // Going through int first drops a fraction and keeps a negative setting defined, which a
    // direct conversion from floating point to unsigned would not do.
    window.FlashSpray(static_cast<unsigned>(static_cast<int>(s.settings.autoSprayTime)),
                      static_cast<int>(s.settings.autoSpayMoveN), static_cast<int>(s.settings.autoSpayFrequency),
                      s.settings.autoSpayCount, true);
    window.WriteLog(5798, "打印前自动闪喷结束");
    if (!InkStackHome(window, blocks, s))
        return JobStep::ReturnFalse;
    window.SuckInk(s.settings.autoSpraySpan);
    return JobStep::Continue;
}

JobStep CleanDuringPrinting(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    if (window.IsCancelRequested() || window.IsPauseRequested() || s.inputs.pattern || !s.settings.autoClean ||
        !s.settings.autoPrintClean)
        return JobStep::Continue;
    // With a span of 10, passes 10 and 20 clean and pass 15 does not. Pass 0 also divides evenly,
    // but 0 / 10 is 0, so the second test keeps it out. The span must not be 0 here.
    if (s.passCounter % s.autoCleanPassSpan != 0 || s.passCounter / s.autoCleanPassSpan <= 0)
        return JobStep::Continue;
    if (!WaitBufferEmptyOrPending(window))
        return JobStep::LinkFailure;
    window.DisableToolbar();
    window.PauseJobClock();
    window.Sleep(1000);
    // The carriage may only be sent to its origin once the running motion has ended.
    if (!window.WaitMotionComplete(0))
        return JobStep::LinkFailure;
    window.ReturnCarriageToOrigin(true, true);
    window.WriteLog(5846, "打印中自动清洗");
    window.RunCleaningProcedure(0);
    window.DisableToolbar();
    if (!InkStackHome(window, blocks, s))
        return JobStep::ReturnFalse;
    window.ResumeJobClock();
    return JobStep::Continue;
}

JobStep SprayDuringPrinting(JobRunServices& window, PassLoopState& s)
{
    // Counted before any test, so passes also add up while spraying is off or held back. With a
    // span of 10, a tenth pass whose direction is not 1 leaves the count standing, and the next
    // pass in direction 1 sprays.
    const int since = ++window.PassesSinceClean();
    if (window.IsCancelRequested() || window.IsPauseRequested() || s.inputs.pattern || !s.settings.autoClean ||
        s.settings.autoCleanMode != 1 || since < s.autoCleanPassSpan || s.block->direction != 1)
        return JobStep::Continue;
    // Reset before the wait, so a cancel or pause found after it drops this spray and a full span
    // is counted again.
    window.PassesSinceClean() = 0;
    if (!window.WaitMotionComplete(0))
        return JobStep::LinkFailure;
    if (window.IsCancelRequested() || window.IsPauseRequested())
        return JobStep::Continue;
    window.ReturnCarriageToOrigin(true, true);
    window.WriteLog(6532, "打印中自动闪喷");
    window.FlashSprayDuringPrint(0);
    return JobStep::Continue;
}

bool ResumeSpray(JobRunServices& window, bool codeLogging)
{
    // Takes a fresh copy of the settings from the window, not the ones held in the pass loop
    // state. False comes back only when the motor move fails; spraying switched off counts as
    // success.
    const JobRunSettings s = window.Settings();
    if (!s.autoClean || !s.autoSpay)
        return true;
    auto note = [&](int code, const std::string& text) {
        if (codeLogging)
            window.WriteLog(code, text);
        else
            window.WriteLogText(text);
    };
    window.StopAutoWetSpray();
    window.DisableToolbar();
    note(6100, "打印前自动闪喷");
    if (SprayMotorMove(window, s) != JobStep::Continue)
        return false;
    window.FlashSpray(static_cast<unsigned>(static_cast<int>(s.autoSprayTime)), static_cast<int>(s.autoSpayMoveN),
                      static_cast<int>(s.autoSpayFrequency), s.autoSpayCount, true);
    note(6108, "打印前自动闪喷结束");
    if (!window.MoveInkStackToOrigin(true) || !window.IsInkStackAtOrigin()) {
        // No here ends the job at the next check: the boards get no further pass.
        if (!window.InkStackPrompt())
            window.RequestCancel();
    }
    // Reached after a No as well: the cancel is only requested above, and the caller still gets
    // true.
    window.SuckInk(s.autoSpraySpan);
    window.RefreshToolbar();
    return true;
}
