// Job supervision of the window: the print pass thread, the pause and cancel procedures, the board
// status loop with the initialisation watch, the machine monitors, the ink and safety alarms and
// the job side of pause and resume, over the window's parts.
#include <cstring>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/HeadBoardChecks.h"
#include "boardlink/store/OptionFiles.h"
#include "boardlink/store/StepFactor.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/CQuenloJobRun.h"
#include "operations/supervision/BoardStatusLoop.h"
#include "operations/supervision/InkSafetyAlarms.h"
#include "operations/settings/MachineGetters.h"
#include "operations/supervision/MachineMonitors.h"
#include "operations/supervision/PassCommandLoop.h"
#include "operations/supervision/PauseCancel.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"
#include "printjob/monitor/JobPauseChecks.h"
#include "printjob/routine/JobRun.h"
#include "printjob/routine/JobRunServices.h"
#include "printjob/transmit/PassCommand.h"
#include "printjob/transmit/PrintBusyGuard.h"

// Gives the supervision loops, the pause and cancel code and the alarms one object that answers
// their questions and carries out their orders on the window. It implements six service
// interfaces, mostly as thin forwards to w, and owns the parts that call them, so control runs
// from a part through an override here to the motion, store, display or board links.
// MakeSupervision builds it and hooks its procedures into the motion control;
// StartSupervisionThreads comes after that, and StopThreads ends the threads. Many calls that move
// the machine check Stopping first, and the replaceable functions sit behind seamLock.
struct CQuenlo::Supervision : PassLoopServices, PauseCancelServices, BoardStatusServices, InkAlarmServices,
                              MonitorServices, JobPauseServices {
    explicit Supervision(CQuenlo& window) : w(window) {}
    // The destructor body runs while the members still exist, so the threads end before the parts
    // and locks they use are torn down. StopSupervisionThreads may already have done the same, so
    // stopping and joining have to bear a second call.
    ~Supervision() override { StopThreads(); }

    // The three loops stop before the helpers are joined. The pass loop and the status loop both
    // call into pauseCancel, so joining its helpers first would leave room for a loop to call it
    // again afterwards.
    void StopThreads()
    {
        passLoop.Stop();
        statusLoop.Stop();
        monitors.Stop();
        pauseCancel.JoinHelpers();
        alarms.JoinHelpers();
    }

    CQuenlo& w;
    std::mutex seamLock;
    CQuenlo::PassCommandSender passCommandSender;  // under seamLock
    CQuenlo::JobRoutineSeams jobSeams;              // under seamLock
    StepFactorState stepFactor;                     // under seamLock
    std::mutex repeatLock;
    // True until the first alarm message is started, and again after SetAlarmRepeatFromStart. It
    // selects which clock AlarmRepeatSeconds reads.
    bool repeatFromStart = true;  // under repeatLock
    std::atomic<int> warnSpan{0};
    std::atomic<bool> started{false};  // the threads were started
    std::mutex procedureBusyLock;
    std::unique_ptr<PrintBusyGuard> procedureBusy;  // under procedureBusyLock

    // The declaration order counts. The parts stand after the locks and state their callbacks use,
    // so they are destroyed before them, and alarms takes the warning watch of pauseCancel in its
    // initialiser, so pauseCancel has to come first. Each part receives *this while later members
    // do not exist yet, so a part's constructor should keep the reference and not call back
    // through it.
    PassCommandLoop passLoop{*this};
    PauseCancel pauseCancel{*this};
    BoardStatusLoop statusLoop{*this};
    InkSafetyAlarms alarms{*this, pauseCancel.WarningWatch()};
    MachineMonitors monitors{*this};
    JobPauseChecks jobChecks{*this};

    // ---- shared
    MachineState& State() override { return w.State(); }
    void WriteLog(int code, const std::string& text) override { w.WriteLog(code, text); }
    double BoardStatus(int board, const std::string& field) override { return w.BoardStatus(board, field); }
    int IsMotionBusy() override { return w.IsMotionBusy(); }
    // Once the window stops its threads, these threads start no machine action any more: they end
    // with the window right after, and the parts they would wait for no longer run.
    bool Stopping() const { return w.threadsStopped_.load(); }
    // Once the window is stopping the answer is false without any wait, so a caller has to take
    // false as "do not go on" and not as a finished move.
    bool WaitMotionComplete(int delayMs) override { return !Stopping() && w.WaitMotionComplete(delayMs); }
    void ReturnCarriageToOrigin(bool stop, bool confirm) override
    {
        if (!Stopping()) w.ReturnCarriageToOrigin(stop, confirm);
    }
    int BoardCount() override { return w.GetBoardCount(); }
    bool IsLinkLost() override { return w.IsLinkLost(); }
    uint8_t SensorState(int board, int sensor) override { return w.Sensors().GetSensorState(board, sensor); }
    bool IsInkStackAtOrigin() override { return w.Motion().IsInkStackAtOrigin(); }
    bool IsCarriageAtOrigin() override { return w.Motion().IsCarriageAtOrigin(); }
    bool IsMMotorUsed() override { return w.Motion().IsMMotorUsed(); }
    void DisableToolbar() override { w.DisableToolbar(); }
    void PausePrintAsync() override { w.PausePrintAsync(); }
    void WarningTimePause() override { w.WarningTimePauseThread(); }
    void ShowMessage(const std::string& chinese, const std::string& english) override
    {
        w.ShowMessage(chinese, english, -1, false);
    }
    void ShowPausedToolbar() override
    {
        w.PostToolTip("Toolbar_Pause", PickLangString("继续打印", "Continue printing"));
        w.PostEnableControl("Toolbar_Clean", true);
        w.PostEnableControl("Toolbar_Clean2", true);
    }
    std::string ProgramFolder() override { return w.GetProgramFolder(); }
    // Builds the command by position: fire is the fifth argument and board the ninth. It takes the
    // same way out as a pass, through SendPassCommand, so it too comes back as kPassCommandNotSent
    // when no sender is set, the board has no link or the window is stopping.
    int32_t SendStopCommand(int board, int32_t fire) override
    {
        PRINTCMDINFO command(0, 2, 255, 0, fire, 0, 0, 1, board, -1, 0, 0, 0);
        return SendPassCommand(command, 0);
    }

    // ---- pass loop
    PassCommandQueue& Queue() override { return w.GetPassCommandQueue(); }
    bool FlashSprayDuringPrint(unsigned value) override { return jobChecks.FlashSprayDuringPrint(value); }
    double JobSeconds() override { return w.GetJobSeconds(); }
    // The sender is copied under seamLock and called after the lock is released. A slow send
    // therefore does not hold up SetPassCommandSender or the step factor, which use the same lock,
    // and a sender replaced meanwhile still finishes the call it began.
    int32_t SendPassCommand(const PRINTCMDINFO& command, int32_t step) override
    {
        CQuenlo::PassCommandSender send;
        {
            std::lock_guard<std::mutex> hold(seamLock);
            send = passCommandSender;
        }
        Cwinpcap* board = w.Links().Board(command.boardIndex);
        if (!send || board == nullptr || Stopping()) return kPassCommandNotSent;
        return send(board, command, step);
    }
    void SetPassCommandFailed() override { w.NotePassCommandFailed(); }
    void SetPrintedArea(double area) override { w.SetPrintedArea(area); }
    void PausePrintProcedure() override { pauseCancel.PausePrintProcedure(); }
    void CancelPrintProcedure() override { pauseCancel.CancelPrintProcedure(); }
    void WaitBoardBufferEmpty() override { jobChecks.WaitBoardBufferEmpty(); }
    bool AutoClean() override { return w.Store().GetAutoClean(); }
    bool AutoCleanMode() override { return w.Store().GetAutoCleanMode(); }
    int PassWait() override { return w.Store().GetPassWait(); }
    // The computation works on the stepFactor state kept between calls, so seamLock is held from
    // the calculation until the results have been noted in the window. The mutex is not recursive:
    // nothing called from here, the log callback included, may come back to SendPassCommand or
    // Seams. With nozzles at 0 the factor is still computed and noted, but the selected entry is
    // left as it was.
    double StepFactorForNozzles(double nozzles) override
    {
        std::lock_guard<std::mutex> hold(seamLock);
        const double factor =
            GetStepFactorForNozzles(w.Store(), nozzles, stepFactor, [this](int c, const std::string& t) { w.WriteLog(c, t); });
        w.NoteStepComputation(stepFactor);
        if (nozzles != 0) w.NoteStepEntry(stepFactor.selectedEntry);
        return factor;
    }
    void NoteStepEntry(int entry) override { w.NoteStepEntry(entry); }
    bool ColorStripStep() override { return w.Store().GetColorStripStep(); }
    bool ColorStripNotOverlap() override { return w.Store().IsColorStripNotOverlap(); }
    void ClearColorStripNotOverlap() override { StoreSetting("color_strip_not_overlap", 0); }
    double StepDistance() override { return w.Store().GetValue("m_step_distance"); }
    double StepNozzleNumber(int entry) override { return w.Store().GetStepNozzleNumber(entry); }
    double StepFineTune(int entry) override { return w.Store().GetStepFineTune(entry); }
    std::string StepFineTuneKey(int entry) override
    {
        // The returned value is dropped on purpose. GetStepFineTuneKey takes no entry, so the
        // lookup for this entry has to come first for the key to belong to it.
        w.Store().GetStepFineTune(entry);
        return w.Store().GetStepFineTuneKey();
    }
    double ActiveTrim() override { return w.Store().GetActiveTrim(); }
    double ManualStepSpeed() override { return w.Store().GetManualStepSpeed(); }
    void StoreStepFineTune(const std::string& key, double value) override { StoreSetting(key, value); }
    // Writes one setting and passes on what the write reports as changed. SetParam collects the
    // changes in the vector and ApplyChangedSettings lets the window act on them; a direct write
    // to the store would skip that second half.
    void StoreSetting(const std::string& key, double value)
    {
        std::vector<std::string> changes;
        w.Store().SetParam(key, value, changes);
        w.ApplyChangedSettings(changes);
    }

    // ---- pause and cancel
    bool MoveInkStackToOrigin() override { return !Stopping() && w.Motion().MoveInkStackToOrigin(); }
    bool AskWithErrorAlarm(const std::string& chinese, const std::string& english, const std::string& captionChinese,
                           const std::string& captionEnglish) override
    {
        // The guard lives until the function returns, so the alarm state is held for as long as
        // the question is on the screen. Any answer other than Yes comes back as false.
        PrintBusyGuard alarm(w, w.State().alarm, 1);
        const bool english_ = g_englishMode.load();
        return w.Prompts().MessageBox(platform::Utf8ToUtf16(english_ ? english : chinese),
                                      platform::Utf8ToUtf16(english_ ? captionEnglish : captionChinese),
                                      platform::ui::MB_YESNO | platform::ui::MB_TOPMOST,
                                      w.GetMainWindowHandle()) == platform::ui::IDYES;
    }
    void CheckCarriageAtOrigin() override { w.Motion().CheckCarriageAtOrigin(); }
    void ClearPassCommands() override { w.ClearBandBitmaps(); }

    // ---- board status loop
    void CheckWarningTime() override
    {
        if (!Stopping()) pauseCancel.CheckWarningTime();
    }
    bool IsAnyMBConnectStatusSet() override { return w.Motion().IsAnyMBConnectStatusSet(); }
    bool HasBoardFault() override { return w.Motion().HasBoardFault(); }
    int AutoWetType() override { return w.Store().GetAutoWetType(); }
    bool IsInkStackHoming() override { return w.Motion().IsInkStackHoming(); }
    bool IsJogKeyHeld() override { return w.State().yUpMoveActive.load() || w.State().yDownMoveActive.load(); }
    double OriginPosition() override { return w.Store().GetOriginPosition(); }
    double XResolution() override { return w.Store().GetXResolution(); }
    bool IsPrintActive() override { return w.IsPrintActive(); }
    void AutoCapHeads() override
    {
        if (!Stopping()) w.AutoCapHeads();
    }
    void WatchInitStatusStep() override { w.Motion().WatchInitStatusStep(); }
    int WaveType() override { return w.Store().GetWaveType(); }

    // ---- ink and safety alarms
    bool SensorActiveFor(int sensor, int seconds, int board) override { return w.IsSensorActiveFor(sensor, seconds, board); }
    bool WasteInkAlarmLamp() override { return w.Store().GetWasteInkAlarmLamp(); }
    bool CombinedSupplyAlarmLamp() override { return w.Store().GetCombinedSupplyAlarmLamp(); }
    bool IsV5() override { return w.Store().IsV5(); }
    // The span of the previous call goes into GetWarnSpan as its starting value, and the result is
    // kept for the next call, so the value carries over from one alarm check to the next.
    int WarnSpan() override
    {
        int member = warnSpan.load();
        const int span = GetWarnSpan(member);
        warnSpan = span;
        return span;
    }
    bool EnglishMode() override { return g_englishMode.load(); }
    // Before any alarm message the tick count itself serves as the elapsed time: 7,200,000 ticks
    // give 7200.0 seconds, so a wait between two alarms does not normally hold back the first one.
    // After StartAlarmMessage the time comes from the repeat watch instead.
    double AlarmRepeatSeconds() override
    {
        std::lock_guard<std::mutex> hold(repeatLock);
        if (repeatFromStart) return double(platform::TickCount64()) / 1000.0;
        return w.AlarmRepeatWatch().Elapsed();
    }
    void SetAlarmRepeatFromStart() override
    {
        std::lock_guard<std::mutex> hold(repeatLock);
        repeatFromStart = true;
    }
    void StartAlarmMessage(const std::string& text) override
    {
        {
            // Flag and watch change under one lock, the same one AlarmRepeatSeconds takes.
            // Otherwise a reader could see the flag cleared while the watch still holds its old
            // time. The inner scope ends before the display call, so the message thread is not
            // started with the lock held.
            std::lock_guard<std::mutex> hold(repeatLock);
            repeatFromStart = false;
            // Counted from the box's start until it closes, so the next cycle does not open a second.
            w.AlarmRepeatWatch().Start();
        }
        w.Display().StartAlarmMessageThread(text);
    }

    // ---- machine monitors
    void SendDriveWord(int board, bool keepLast) override
    {
        if (!Stopping()) w.SetPeripheralDriveValue(0, false, board, keepLast);
    }
    // The seventh field of the V5 light index; the other layouts name no suction output (their
    // unset slots flip with each load), and 0 or below keeps the suction logic off.
    int SuctionOutputIndex() override { return w.Store().IsV5() ? w.Lamps().Get(LampSlots::kSuction) : 0; }
    bool IsHeadTemperatureBelowTarget() override { return ::IsHeadTemperatureBelowTarget(w.Links().Boards(), w.Store()); }
    bool HasHeating() override { return w.Store().HasHeating(); }
    double AutoSprayTime() override { return w.Store().GetAutoSprayTime(); }
    int DryMode() override { return GetDryMode(w.Store()); }
    int DryLevelValue() override { return GetDryLevelMask(w.Store()); }
    int DryFanValue() override { return GetDryAirVolumeMask(w.Store()); }
    void SetVr(const std::string& name, int value) override { w.SetVr(name, value); }
    int InkSensorType() override { return w.Store().GetInkSensorType(1); }
    std::string InkSensorName() override { return w.Store().GetInkSensorName(1); }
    std::atomic<bool>& InkLowPauseIssued() override { return w.JobWindow().inkLowPaused; }
    void ClickPauseButton() override { w.ClickPauseButton(); }
    int InkTimeoutSeconds() override { return w.GetInkTimeoutSeconds(); }
    bool IsPrinterTypeDai() override { return w.Store().IsPrinterTypeDai(); }
    bool IsPaperPresent() override { return w.IsPaperPresent(); }
    bool IsStoragePendulumOverLimit() override { return w.IsStoragePendulumOverLimit(); }
    // Sends a feed move by reusing the window's shared motion message. Without the message, the
    // codec, a link to board 0, or once the window is stopping, it returns -1 and touches nothing.
    int32_t SendManualFeedMove(int direction) override
    {
        _Message* motion = w.Shortcuts().motionControl;
        Decode* codec = w.Messages().GetCodec();
        Cwinpcap* board = w.Links().Board(0);
        if (motion == nullptr || codec == nullptr || board == nullptr || Stopping()) return -1;
        // The message's own lock covers the field writes, the encoding and the send, so another
        // user of the message who takes this lock cannot mix its fields into this move. recode_msg
        // has to follow the last setValue, since it encodes the fields into rawbuf as they stand
        // at that moment.
        ScopedLock hold(&motion->lock);
        codec->setValue(motion, "command", 4);
        codec->setValue(motion, "movedirection", direction);
        codec->setValue(motion, "motorid", 2);
        codec->recode_msg(motion, motion->rawbuf);
        return board->SendMsg(motion);
    }
    void StopMotor(int motor) override
    {
        if (!Stopping()) w.StopMotor(motor);
    }
    bool IsXOriginLockEngaged() override { return w.Motion().IsXOriginLockReleased(); }
    double XOriginLockSeconds() override { return w.Motion().GetXOriginLockSeconds(); }
    void MarkXOriginLockReleased() override { w.Motion().ClearXOriginLockReleased(); }
    bool IsXOriginLockUsed() override { return w.Motion().IsXOriginLockUsed(); }
    void SendYMoveDriveValue(int word) override
    {
        if (!Stopping()) w.Drive().SendYMoveDriveValue(word, false, 0);
    }

    // ---- job side of pause and resume
    void WriteLogText(const std::string& text) override { w.WriteLogText(text); }
    void RefreshToolbar() override { w.RefreshToolbar(); }
    // A second overload beside the one without arguments: this one serves the job side and lets
    // the caller choose stopWetSpray. Both refuse with false once the window is stopping.
    bool MoveInkStackToOrigin(bool stopWetSpray) override
    {
        return !Stopping() && w.Motion().MoveInkStackToOrigin(false, stopWetSpray);
    }
    bool ReleaseProtection() override { return w.ReleaseProtection(); }
    void SetJobStopped() override { w.JobWindow().jobStopped = true; }
    void SetPrintDryRequest() override { monitors.RequestPrintDry(); }
    void ResumeJobClock() override
    {
        if (auto seam = Seams().resumeJobClock) seam();
    }
    bool HasFullFlag() override { return w.HasFullFlag(); }
    void RequestResumeOnPassThread() override { passLoop.RequestBufferWait(); }
    // With no function set the answer is true, so a missing prompt does not block the resume.
    // ResumeSpray follows the same rule.
    bool InkStackPrompt() override
    {
        auto seam = Seams().inkStackPrompt;
        return seam ? seam() : true;
    }
    bool ResumeSpray(bool codeLogging) override
    {
        auto seam = Seams().resumeSpray;
        return seam ? seam(codeLogging) : true;
    }
    double BufferFlag() override { return w.BoardStatus(0, "BufferFlag"); }
    // Marks the machine busy for the length of a procedure, through the replaceable function if
    // one is set and otherwise through a guard on the busy state. The guard is kept as a member
    // because the start and the end arrive as two separate calls.
    void SetProcedureBusy(bool busy) override
    {
        if (auto seam = Seams().procedureBusy) {
            seam(busy);
            return;
        }
        std::lock_guard<std::mutex> hold(procedureBusyLock);
        // The busy state is held once and not counted. A second true keeps the existing guard, so
        // the calls true, true, false leave the machine released; a false without a guard does
        // nothing.
        if (busy && !procedureBusy)
            procedureBusy = std::make_unique<PrintBusyGuard>(w, w.State().busy, 1);
        else if (!busy)
            procedureBusy.reset();
    }
    int JobSequence() override
    {
        auto seam = Seams().jobSequence;
        return seam ? seam() : w.JobWindow().jobSequence.load();
    }
    bool AskStopPrinting() override
    {
        const bool english = g_englishMode.load();
        return w.Prompts().MessageBox(
                   platform::Utf8ToUtf16(english ? "Whether to cancle printing operations ?           "
                                                 : "是否停止打印操作？          "),
                   platform::Utf8ToUtf16(english ? "Print SoftWare" : "打印软件"),
                   platform::ui::MB_YESNO | platform::ui::MB_TOPMOST, w.GetMainWindowHandle()) == platform::ui::IDYES;
    }
    void CancelPrintAsync() override { w.CancelPrintAsync(); }
    void ShowPauseButtonIdle() override
    {
        w.PostToolTip("Toolbar_Pause", PickLangString("暂停打印", "Pause printing"));
        w.PostEnableControl("Toolbar_Pause", false);
    }
    void StopRipQueue() override { w.RipQueue().Stop(); }
    void SetHistoryCancelMark(char mark) override
    {
        if (auto seam = Seams().historyCancelMark) seam(mark);
    }
    double SparyXMoveN() override { return w.Store().GetSparyXMoveN(); }
    bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) override
    {
        return !Stopping() && w.MoveMotor(motor, pulses, direction, maxSpeed, minSpeed, accTime);
    }
    bool FlashSpray(unsigned sprayTime, int raise, int level, double strength, bool homeFirst) override
    {
        return !Stopping() && w.FlashSpray(sprayTime, raise, level, strength, homeFirst);
    }

    // Hands out a copy, so callers run the functions without seamLock. A function that itself
    // replaces the seams or sends a pass command would otherwise block on the lock its caller
    // holds.
    CQuenlo::JobRoutineSeams Seams()
    {
        std::lock_guard<std::mutex> hold(seamLock);
        return jobSeams;
    }
};

// Creates the supervision and connects it both ways: the motion and carriage parts get callbacks
// into it, and its seams get the window's own job functions. No thread is started here; that is
// left to StartSupervisionThreads.
std::shared_ptr<CQuenlo::Supervision> CQuenlo::MakeSupervision()
{
    auto supervision = std::make_shared<Supervision>(*this);
    // The motion control's helper threads may outlive this member by a little while the window
    // goes: they hold the procedures alive, or find them gone.
    std::weak_ptr<Supervision> weak = supervision;
    motion_.SetPauseProcedure([weak] {
        if (auto held = weak.lock()) held->pauseCancel.PausePrintProcedure();
    });
    motion_.SetCancelProcedure([weak] {
        if (auto held = weak.lock()) held->pauseCancel.CancelPrintProcedure();
    });
    Supervision* s = supervision.get();
    // The print path's pass command and the job routine's side of pause and resume; tests may
    // put others in their place.
    s->passCommandSender = [this](Cwinpcap* board, const PRINTCMDINFO& command, int32_t step) {
        return SendQuenloPassCommand(*this, board, command, step);
    };
    // A job run is made for each call and dropped when the call ends, so nothing is carried in it
    // from one resume to the next.
    s->jobSeams.resumeSpray = [this](bool codeLogging) {
        auto run = MakeQuenloJobRun(*this);
        return ::ResumeSpray(*run, codeLogging);
    };
    // Two clocks stand still during a pause, the job clock and the job stopwatch. Both have to be
    // resumed here, or the times taken from them would drift apart.
    s->jobSeams.resumeJobClock = [this] {
        jobWindow_.jobClock.Resume();
        ResumeJobStopwatch();
    };
    s->jobSeams.inkStackPrompt = [this] { return MakeQuenloJobRun(*this)->InkStackPrompt(); };
    s->jobSeams.historyCancelMark = [this](char mark) { historyRecord_.cancelMark = mark; };
    carriage_.SetYMovementRestart([s] { s->monitors.YMovementWatch().Restart(); });
    // Moves of the media motor that the window's timer must leave alone: the settings write, a
    // manual motor move, the configuration read and a manual feed switch's move.
    motion_.SetYMoveOwnedTest([this, weak] {
        if (state_.settingsWriteBusy.load() || state_.manualMoveBusy.load() || config_.IsConfigurationReading())
            return true;
        // When the supervision is already gone no feed switch counts as held, and the test answers
        // false. The three window flags above are checked first and do not need it.
        auto held = weak.lock();
        return held != nullptr && (held->monitors.IsForwardHeld() || held->monitors.IsBackwardHeld());
    });
    // The paper-stop test reads the watches only once the threads that restart them run.
    motion_.SetPaperTimers([s] { return s->started.load() ? s->statusLoop.PaperMonitorSeconds() : 0.0; },
                           [s] { return s->started.load() ? s->monitors.YMovementWatch().Seconds() : 0.0; });
    return supervision;
}

void CQuenlo::StartSupervisionThreads()
{
    inkTimeoutSeconds_ = MachineMonitors::ReadInkTimeout(programFolder_);
    supervision_->started = true;
    supervision_->passLoop.Start();
    supervision_->statusLoop.Start();
    supervision_->monitors.Start();
}

void CQuenlo::StopSupervisionThreads() { supervision_->StopThreads(); }

// Replaces the function under the lock SendPassCommand copies it with, so the next command uses
// the new one. An empty function makes each send return kPassCommandNotSent.
void CQuenlo::SetPassCommandSender(PassCommandSender sender)
{
    std::lock_guard<std::mutex> hold(supervision_->seamLock);
    supervision_->passCommandSender = std::move(sender);
}

// Replaces the whole set, not single entries. An entry left empty falls back to the default in the
// override that uses it, for example true for resumeSpray and the window's own counter for
// jobSequence, and not to the function MakeSupervision had put there.
void CQuenlo::SetJobRoutineSeams(JobRoutineSeams seams)
{
    std::lock_guard<std::mutex> hold(supervision_->seamLock);
    supervision_->jobSeams = std::move(seams);
}

// The two values part ways here: the width stays with the window, while the area goes to the pass
// loop.
void CQuenlo::SetPassStatistics(double widthM, double areaM2)
{
    passWidthM_ = widthM;
    supervision_->passLoop.SetPassArea(areaM2);
}

void CQuenlo::PausePrintProcedure() { supervision_->pauseCancel.PausePrintProcedure(); }
void CQuenlo::CancelPrintProcedure() { supervision_->pauseCancel.CancelPrintProcedure(); }
void CQuenlo::CheckWarningTime() { supervision_->pauseCancel.CheckWarningTime(); }
void CQuenlo::RestartYMovementWatch() { supervision_->monitors.YMovementWatch().Restart(); }

// Takes one of two ways to the same procedure. With the full flag it first waits in the caller's
// thread for a running flash spray to end, then only leaves a request, so the pause has not
// happened yet on return. Without it the motion control runs the procedure that MakeSupervision
// gave it.
void CQuenlo::PausePrintAsyncNow()
{
    // With FullFlag flow control the pass thread runs the procedure between two batches.
    if (HasFullFlag()) {
        motion_.WaitFlashSprayEnd();
        supervision_->passLoop.RequestPause();
        return;
    }
    motion_.PausePrintAsync();
}

// Follows the same two ways as PausePrintAsyncNow, with the cancel procedure. On the full flag
// path the pass loop has to be running for the request to be taken up.
void CQuenlo::CancelPrintAsync()
{
    if (HasFullFlag()) {
        motion_.WaitFlashSprayEnd();
        supervision_->passLoop.RequestCancel();
        return;
    }
    motion_.CancelPrintAsync();
}

// A running job counts as active unless it is fully at rest in a pause. Running and paused with no
// request gives false; the same job with resumeRequest set, with pauseRequest at 1 or with a
// buffer wait pending gives true, since it is then on its way into or out of the pause.
bool CQuenlo::IsPrintActive()
{
    const MachineState& s = state_;
    return s.printJobRunning.load() && (s.pauseRequest.load() == 1 || !s.paused.load() || s.resumeRequest.load() ||
                                        supervision_->passLoop.IsBufferWaitRequested());
}

// StartSupervisionThreads starts no loop for the alarms, so the check runs on the thread that
// calls this, and that caller sets its pace.
void CQuenlo::RunInkAndSafetyAlarms() { supervision_->alarms.CheckInkAndSafetyAlarms(); }
// Read only once the ink-low thread runs: before that nothing restarts its watch.
double CQuenlo::InkLowMonitorSeconds() const
{
    return supervision_->started.load() ? supervision_->monitors.InkLowSeconds() : 0.0;
}
// This and the accessors below return references into the supervision object, so they hold only as
// long as the window keeps it.
PassCommandLoop& CQuenlo::PassLoop() { return supervision_->passLoop; }
BoardStatusLoop& CQuenlo::StatusLoop() { return supervision_->statusLoop; }
MachineMonitors& CQuenlo::Monitors() { return supervision_->monitors; }
InkSafetyAlarms& CQuenlo::Alarms() { return supervision_->alarms; }
JobPauseChecks& CQuenlo::JobPause() { return supervision_->jobChecks; }
PauseCancel& CQuenlo::PauseAndCancel() { return supervision_->pauseCancel; }
void CQuenlo::SetYMoveRequest(int word) { supervision_->monitors.SetYMoveRequest(word); }
