/*
 * Stops a running job by sending each board a stop command and waiting for motion to end. Pause
 * and cancel share one path: claim a busy flag, bring the ink stack home where needed, call
 * StopBoards, then FinalWait; scope guards release the flags on return. CheckWarningTime starts a
 * pause on a helper thread when a warning outlasts the timeout. The flags live in the shared
 * MachineState, where the pass loop reads them to hold or drop its queue.
 */
#include "operations/supervision/PauseCancel.h"

#include "common/LeadingNumber.h"

namespace {

// Clears the flag when the scope ends.
struct ClearOnExit {
    MachineState::Flag& flag;
    ~ClearOnExit() { flag = 0; }
};

const char kInkStackCaptionCn[] = "墨栈回原点失败";
const char kInkStackCaptionEn[] = "Ink stack back to the origin of failure";

}  // namespace

PauseCancel::PauseCancel(PauseCancelServices& window, MotionClock* clock)
    : window_(window), clock_(clock ? clock : &MotionClock::Real()), warningWatch_(clock_)
{
}

// A failed send does not end the loop, so the remaining boards still get their stop.
void PauseCancel::StopBoards(int32_t fire, bool logFailures)
{
    const int boards = window_.BoardCount();
    for (int board = 0; board < boards; ++board) {
        if (window_.SendStopCommand(board, fire) < 0 && logFailures)
            window_.WriteLog(502, "Send Pause Print Fail,Print Stop！");
    }
}

void PauseCancel::FinalWait(int code, const std::string& text)
{
    clock_->SleepMs(kSettleMs);
    // When the wait returns false, neither the origin check nor the closing log line happens.
    if (window_.WaitMotionComplete(0)) {
        window_.CheckCarriageAtOrigin();
        window_.WriteLog(code, text);
    }
}

void PauseCancel::PausePrintProcedure()
{
    MachineState& s = window_.State();
    // A losing caller returns before EndState exists and so cannot clear flags that belong to the
    // running pause.
    if (!MachineState::Claim(s.pauseBusy)) return;
    // Whatever the way out: no longer busy, the request taken, the job paused.
    struct EndState {
        MachineState& s;
        ~EndState()
        {
            // paused is raised before pauseBusy drops, so there is no moment between them at which
            // the job looks unpaused.
            s.pauseRequest = 0;
            s.paused = 1;
            s.pauseBusy = 0;
        }
    } end{s};

    window_.WriteLog(488, "打印暂停操作开始！");
    if (s.printJobRunning.load() && !window_.IsCarriageAtOrigin()) {
        window_.WriteLog(490, "开始打印暂停！");
        if (!window_.IsMMotorUsed() && !window_.IsInkStackAtOrigin() && !window_.MoveInkStackToOrigin() &&
            !window_.AskWithErrorAlarm("墨栈回原点失败,是否继续暂停打印?",
                                       "Ink stack back to the origin of failure,Do you want to continue pause print?",
                                       kInkStackCaptionCn, kInkStackCaptionEn))
            return;
        StopBoards(kFirePause, true);
        window_.WriteLog(505, "发送打印暂停命令！");
    }
    FinalWait(515, "打印暂停操作结束！");
}

void PauseCancel::CancelPrintProcedure()
{
    MachineState& s = window_.State();
    if (s.cleaningState.load()) return;
    if (!MachineState::Claim(s.cancelBusy)) return;
    ClearOnExit busy{s.cancelBusy};

    window_.WriteLog(524, "打印结束操作开始！");
    // Emptied before the boards are stopped, so the batches queued so far do not follow the stop
    // command.
    window_.ClearPassCommands();
    if (s.printJobRunning.load() && !window_.IsCarriageAtOrigin()) {
        if (!window_.MoveInkStackToOrigin() &&
            !window_.AskWithErrorAlarm("墨栈回原点失败,是否继续取消打印?",
                                       "Ink stack back to the origin of failure,Do you want to continue cancel print?",
                                       kInkStackCaptionCn, kInkStackCaptionEn))
            return;
        StopBoards(kFireCancel, false);
        window_.WriteLog(534, "发送打印取消命令！");
    }
    FinalWait(541, "打印结束操作结束！");
}

int PauseCancel::GetWarnPauseTimeout()
{
    int value = warnPauseTimeout_.load();
    // 0 marks the file as not read yet. It cannot be a cached result, since a value under 10, such
    // as 9, is stored as 180.
    if (value != 0) return value;
    value = LeadingInt(ReadSmallFile(window_.ProgramFolder(), "warn_pause_timeout.txt"));
    if (value < 10) value = kDefaultWarnPauseSeconds;
    warnPauseTimeout_ = value;
    return value;
}

void PauseCancel::CheckWarningTime()
{
    MachineState& s = window_.State();
    if (!s.ready.load()) return;
    const double t = warningWatch_.Seconds();
    if (t <= GetWarnPauseTimeout() || !s.printJobRunning.load()) return;
    // One warning pause per job: the operator pause stays set until the job's next start or a
    // continue, and only the caller that sets it starts the pause.
    if (!MachineState::Claim(s.operatorPause)) return;
    window_.DisableToolbar();
    // The message box holds up its thread, so it runs on a helper and the caller's status loop
    // goes on. The watch restarts only after the box returns.
    helpers_.Start([this] {
        MachineState& st = window_.State();
        window_.WarningTimePause();
        if (!st.messageBoxShown.load())
            window_.ShowMessage("警告时间过长,打印暂停!", "Warning time is too long, printing is paused!");
        warningWatch_.Restart();
    });
}
