// The window side of phases 5 to 7 of the job routine. The band senders run on threads of their
// own, started per pass and joined by the pass loop; their busy flags are the window's per-board
// flags and the cancel request is the window's.
//
// Two flags: `printJobRunning` is the print-job thread's (held for its whole run, what the pass
// command's paper-stall exit reads); `printing` is the job routine's, from its job start to its
// return.
#include "mainwindow/CQuenloJobRun.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/PrnImage.h"
#include "boardlink/store/StepFactor.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"
#include "mainwindow/CQuenlo.h"
#include "operations/supervision/PassCommandLoop.h"
#include "operations/supervision/BoardStatusLoop.h"
#include "operations/supervision/MachineMonitors.h"
#include "platform/os/TextCodec.h"
#include "printdata/PrnLabel.h"
#include "printjob/transmit/BandSendServices.h"
#include "printjob/transmit/BandSender.h"
#include "printjob/records/JobEndRecord.h"
#include "printjob/routine/JobRun.h"
#include "printjob/transmit/MotorParameters.h"
#include "printjob/transmit/PassCommand.h"
#include "printjob/transmit/PassCommandQueue.h"
#include "printjob/transmit/PrintBusyGuard.h"
#include "printjob/transmit/PrintCommands.h"
#include "printjob/convert/PrinterTypeTests.h"

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Gives the pass command its view of the window. It holds nothing but the window reference, so it
// can be kept for a whole job, as QuenloJobRun does, or built on the stack for a single command,
// as SendQuenloPassCommand does.
class QuenloPassCommand : public PassCommandServices {
public:
    explicit QuenloPassCommand(CQuenlo& w) : w_(w) {}
    void WriteLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
    void StopAutoWetSpray() override { w_.Motion().StopAutoWetSpray(); }
    bool IsFlashSprayIdle() override { return w_.IsFlashSprayIdle(); }
    bool HasBoardFault() override { return w_.Motion().HasBoardFault(); }
    bool IsLinkLost() override { return w_.IsLinkLost(); }
    // The watch is restarted in the status loop, while its outcome is read from the motion side by
    // IsPaperStalled.
    void RestartPaperStallWatch() override { w_.StatusLoop().RestartPaperMonitor(); }
    bool IsPaperStalled() override { return w_.Motion().IsPaperStalled(); }
    bool IsPrinting() override { return w_.State().printJobRunning.load() != 0; }
    bool IsCancelRequested() override { return w_.IsCancelRequested(); }
    void RequestCancel() override { w_.State().cancelRequest = 1; }
    void StartPaperMovementAlarm() override
    {
        // The alarm runs on a detached thread, so the pass command does not wait for it. The
        // thread takes the window pointer and not this adapter, which may be a local that is gone
        // before the alarm ends; the window itself must outlive the thread.
        CQuenlo* w = &w_;
        std::thread([w] { w->ShowPaperMovementAlarm(); }).detach();
    }
    void MoveInkStackToOrigin() override { w_.Motion().MoveInkStackToOrigin(); }
    bool IsInkStackAtOrigin() override { return w_.Motion().IsInkStackAtOrigin(); }
    bool AskContinueAfterInkStackFailure() override
    {
        return AskInkStack("墨栈回原点失败,是否继续？", "Ink stack back to the origin of failure,Do you want to continue?");
    }
    // The topmost yes/no box while the procedure-busy flag is held; true for Yes.
    bool AskInkStack(const std::string& chinese, const std::string& english)
    {
        // The guard lives until the answer has been compared, so the flag is held for as long as
        // the box is open.
        PrintBusyGuard busy(w_, w_.State().busy, 1);
        return w_.Prompts().MessageBox(
                   platform::Utf8ToUtf16(PickLangString(chinese, english)),
                   platform::Utf8ToUtf16(PickLangString("墨栈回原点失败", "Ink stack back to the origin of failure")),
                   platform::ui::MB_YESNO | platform::ui::MB_TOPMOST, w_.GetMainWindowHandle()) == platform::ui::IDYES;
    }
    // Taken from the job clock, which stands still during a pause, so the time spent paused does
    // not count.
    void NoteLastPassCommandTime() override { w_.JobWindow().lastPassCommandTime = w_.JobWindow().jobClock.Elapsed(); }
    int GetModelHeadCount() override { return w_.Store().GetModelHeadCount(); }
    bool IsPatternPrint() override { return w_.JobWindow().patternPrint.load(); }
    bool IsStepPatternActive() override { return w_.JobWindow().stepPatternActive.load(); }
    uint32_t GetDirectionWord() override { return w_.JobWindow().directionWord.load(); }
    void SetPeripheralDriveValue(uint64_t value, int board) override
    {
        w_.SetPeripheralDriveValue(value, false, board, false);
    }
    // The cast cuts off a fraction: 720.9 becomes 720.
    int GetXResolution() override { return static_cast<int>(w_.Store().GetXResolution()); }
    int GetXPrintResolution() override { return static_cast<int>(w_.Store().GetXPrintResolution()); }
    double GetYSleep() override { return w_.Store().GetYSleep(); }
    void ReleaseProcedureBusy() override { PrintBusyGuard release(w_, w_.State().busy, 0); }
    void ShowPassCommandFailure() override
    {
        w_.ShowMessage("打印命令发送失败，打印取消!", "Printing command failed to send, printing cancelled!", -1, false);
    }

private:
    CQuenlo& w_;
};

// The Y profile, the wait step and the end position, on the window's own message instances.
class QuenloMotorParameters : public MotorParameterServices {
public:
    explicit QuenloMotorParameters(CQuenlo& w) : w_(w) {}
    void WriteLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
    Decode* Codec() override { return w_.Messages().GetCodec(); }
    // These are the window's own message instances. The check after a band uses the board's
    // instance instead, so the two do not share a buffer through this call.
    _Message* MainMessage(const std::string& name) override { return w_.Messages().GetMessage(name); }
    std::vector<Cwinpcap*> Boards() override { return w_.Links().Boards(); }
    // Written by QuenloJobRun::SetCurrentStepNozzles through the same window state, so it must be
    // set before a send that depends on it.
    int GetCurrentStepNozzles() override { return w_.JobWindow().currentStepNozzles.load(); }
    void SetCurrentYSpeed(double speed) override { w_.Motion().SetCurrentYSpeed(speed); }
    double GetCurrentYSpeed() override { return w_.Motion().GetCurrentYSpeed(); }
    bool IsPatternPrint() override { return w_.JobWindow().patternPrint.load(); }
    bool IsStepPatternActive() override { return w_.JobWindow().stepPatternActive.load(); }
    double GetAdjustedYSpeed() override { return w_.GetAdjustedYSpeed(); }
    double GetManualStepSpeed() override { return w_.Store().GetManualStepSpeed(); }
    double GetXPrintSpeedHz() override { return w_.Store().GetXPrintSpeedHz(); }
    // The leading :: is needed to reach the free function, because the member of the same name
    // hides it. The same holds for the other calls written this way below.
    bool IsWaitStepTemp() override { return ::IsWaitStepTemp(w_.Store()); }
    int32_t WriteParameter(_Message* msg, const std::string& name) override { return w_.WriteParameter(msg, name); }
    int32_t WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board) override
    {
        return w_.WriteParameterToBoard(msg, name, board);
    }
    void ShowSendFailure() override { w_.ShowMessage("发送指令失败!", "Send command failed!", -1, false); }

private:
    CQuenlo& w_;
};

// Serves the band sender threads. One instance is shared by all senders of a pass, so what they
// touch here is either atomic or guarded: the flags are atomics and the step factor state has its
// own lock. The pass command adapter is only referenced and must outlive this object.
class QuenloBandSend : public BandSendServices {
public:
    QuenloBandSend(CQuenlo& w, QuenloPassCommand& pass) : w_(w), pass_(pass) {}
    std::atomic<uint8_t>& BusyFlag(int index) override
    {
        MachineState& s = w_.State();
        // The two special indexes are tested before the board range, so they win if the ranges
        // should ever overlap. Index 12 is the flag for a cancel made during a pause.
        if (index == kCancelRequest) return s.cancelRequest;
        if (index == 12) return s.cancelledWhilePaused;
        if (index >= 0 && index < MachineState::kMaxBoards) return s.boardBusy[static_cast<size_t>(index)];
        // Any other index gets a flag of its own, so a caller can read or write it without
        // changing the state of a board.
        return spare_;
    }
    bool IsPauseActive() override
    {
        const MachineState& s = w_.State();
        // True from the request on, through the pause itself and for as long as the pause work is
        // busy, so there is no gap between the three stages.
        return s.pauseRequest.load() || s.paused.load() || s.pauseBusy.load();
    }
    bool IsExtraPassPending() override { return w_.JobWindow().extraPassPending.load(); }
    bool IsPatternPrint() override { return w_.JobWindow().patternPrint.load(); }
    void SetPassCommandFailed() override { w_.NotePassCommandFailed(); }
    void WriteLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
    void WriteErrorLog(int code, const std::string& text) override { w_.WriteErrorLog(code, text); }
    bool SendPrintInstruction(double bandIndex, double frameCount, Cwinpcap* board) override
    {
        return ::SendPrintInstruction(board, bandIndex, frameCount, Notice());
    }
    bool CheckPrintReturn(Cwinpcap* board, double bandIndex, double frameCount) override
    {
        // A fatal error bit in the reply cancels the job and shows its message.
        CQuenlo* w = &w_;
        // The callback takes the window pointer by value, so it does not depend on this adapter.
        return ::CheckPrintReturn(board, bandIndex, frameCount, [w](Cwinpcap* link) { w->CheckErrorMarkWord(link); });
    }
    // The check after a band: "打印指令" type 2, checkn 0.
    int SendPrintCommand(Cwinpcap* board) override
    {
        Decode* codec = board != nullptr ? board->GetCodec() : nullptr;
        _Message* msg = board != nullptr ? board->GetMessage("打印指令") : nullptr;
        // No board, codec or message counts as a failed send and returns 0.
        if (codec == nullptr || msg == nullptr) return 0;
        // Held until the packet is out, because the raw buffer belongs to the message: another
        // encode in between would change the bytes being sent.
        ScopedLock hold(&msg->lock);
        codec->setValue(msg, "type", 2);
        codec->setValue(msg, "checkn", 0);
        // Turns the values set above into the raw bytes. Without this step the packet would carry
        // the previous content.
        codec->recode_msg(msg, msg->rawbuf);
        // The result is turned round: the send reports success as 0, this method as 1.
        return board->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg))) == 0 ? 1 : 0;
    }
    int32_t SendPassCommand(int32_t xdirection, int32_t fireframecount, int32_t xfrequency, int32_t startpose,
                            int32_t fireColumns, int32_t firefrequency, int32_t ystep, int32_t ydirection,
                            Cwinpcap* board, int32_t passIndex) override
    {
        return ::SendPassCommand(pass_, xdirection, fireframecount, xfrequency, startpose, fireColumns, firefrequency,
                                 ystep, ydirection, board, passIndex);
    }
    double GetStepFactorForNozzles(double passHeight) override
    {
        // Several senders can ask at once and share one state. The lock also covers the two notes
        // to the window, so the entry noted belongs to this computation and not to that of another
        // board.
        std::lock_guard<std::mutex> hold(stepLock_);
        const double factor = ::GetStepFactorForNozzles(w_.Store(), passHeight, stepFactor_,
                                                        [this](int code, const std::string& text) { w_.WriteLog(code, text); });
        w_.NoteStepComputation(stepFactor_);
        // Height 0 still gives a factor, but no entry is noted for it.
        if (passHeight != 0) w_.NoteStepEntry(stepFactor_.selectedEntry);
        return factor;
    }

    CommandFailureNotice Notice()
    {
        // Captures the window and not this object, so the returned function stays usable on its
        // own.
        CQuenlo* w = &w_;
        return [w](const char* chinese, const char* english, int board) { w->ShowMessage(chinese, english, board, true); };
    }

private:
    CQuenlo& w_;
    QuenloPassCommand& pass_;
    // Target for indexes without a meaning in BusyFlag; the rest of the class does not read it.
    std::atomic<uint8_t> spare_{0};
    std::mutex stepLock_;
    StepFactorState stepFactor_;
};

// Runs the pass phases of a job for the routine. It joins the three adapters above: pass commands,
// motor parameters and band sends. For each pass the routine starts the senders here and joins
// them again, and the flags, clocks and counters it sets along the way live in the window, where
// the senders and the display read them. What the sender threads refer to is a member, so it must
// stay unchanged until they are joined.
class QuenloJobRun : public JobRunServices {
public:
    explicit QuenloJobRun(CQuenlo& w) : w_(w), pass_(w), motors_(w), bands_(w, pass_) {}
    // The senders refer to bands_ and boards_, so they must end before the members go. Destroying
    // a thread that is still joinable would also end the program.
    ~QuenloJobRun() override { JoinBandSenders(); }

    JobRunSettings Settings() override
    {
        // A snapshot: the values are those of this moment, and a later change in the store shows
        // only at the next call.
        CParamStore& p = w_.Store();
        JobRunSettings s;
        s.autoCleanPassSpan = p.GetAutoCleanPassSpan();
        s.autoClean = p.GetAutoClean();
        s.autoBeforeClean = p.GetAutoBeforeClean();
        s.autoSpay = p.GetAutoSpay();
        s.autoPrintClean = p.GetAutoPrintClean();
        s.autoCleanMode = p.GetAutoCleanMode() ? 1 : 0;
        s.autoSprayTime = p.GetAutoSprayTime();
        s.autoSpayMoveN = p.GetAutoSpayMoveN();
        s.autoSpayFrequency = p.GetAutoSpayFrequency();
        s.autoSpayCount = p.GetAutoSpayCount();
        s.autoSpraySpan = p.GetAutoSpraySpan();
        s.sparyXMoveN = p.GetSparyXMoveN();
        s.accDistance = p.GetAccDistance();
        s.skipBlankX = p.GetSkipBlankX();
        s.passWaitMs = p.GetPassWait();
        s.printerDai = p.IsPrinterTypeDai();
        s.xPrintSpeedHz = p.GetXPrintSpeedHz();
        s.manualStepSpeed = p.GetManualStepSpeed();
        s.originPosition = p.GetOriginPosition();
        s.yJobSpaceMm = p.GetYJobSpace();
        s.speedY = p.GetSpeedY();
        s.continuePrint = p.IsContinuePrint();
        s.endStep = p.GetEndStep();
        s.endJobSpaceMm = p.GetEndJobSpace();
        s.groupCount = p.GetGroupCount();
        s.xResolution = static_cast<int>(p.GetXResolution());
        s.xPrintResolution = static_cast<int>(p.GetXPrintResolution());
        s.twoWayForSpeed = p.GetAdjustedTwoWayForSpeed();
        s.twoWay = p.GetAdjustedTwoWay();
        s.colorStripStep = p.GetColorStripStep();
        return s;
    }
    void Sleep(int ms) override { SleepMs(ms); }
    double NowSeconds() override
    {
        // A steady clock, not the time of day: only the difference between two readings has a
        // meaning, and setting the system clock does not disturb it.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void WriteLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
    void WriteLogText(const std::string& text) override { w_.WriteLogText(text); }
    void ShowMessage(const std::string& chinese, const std::string& english) override
    {
        w_.ShowMessage(chinese, english, -1, false);
    }

    void SetWaitStep(int printWidthMm) override { ::SetWaitStep(motors_, printWidthMm); }
    void DisableToolbar() override { w_.DisableToolbar(); }
    void EnableControl(const std::string& name, bool enable) override { w_.PostEnableControl(name, enable); }
    void RefreshToolbar() override { w_.RefreshToolbar(); }
    void RefreshPrintToolbar() override { w_.RefreshPrintToolbar(); }
    void RefreshTrimDisplay() override { w_.RefreshTrimDisplay(); }
    void NotifyPrinterTypeChanged() override { w_.NotifyPrinterTypeChanged(); }

    std::vector<Cwinpcap*> Boards() override { return w_.Links().Boards(); }
    void ApplyWaveformToAllBoards() override { w_.ApplyWaveformToAllBoards(); }
    int32_t SendPassCommand(int board, int32_t xdirection, int32_t fireframecount, int32_t xfrequency,
                            int32_t startpose, int32_t fireColumns, int32_t firefrequency, int32_t ystep,
                            int32_t ydirection, int32_t passIndex) override
    {
        // Uses the same pass command adapter as the band senders, so a command sent from here
        // meets the same cancel, pause and paper tests.
        return ::SendPassCommand(pass_, xdirection, fireframecount, xfrequency, startpose, fireColumns, firefrequency,
                                 ystep, ydirection, w_.Links().Board(board), passIndex);
    }
    void SendStartCheck(int board) override { ::SendStartCheck(w_.Links().Board(board), bands_.Notice()); }
    void SendStartPrint(int board) override { ::SendStartPrint(w_.Links().Board(board), bands_.Notice()); }
    void DecideFullFlagMode() override
    {
        // The flags are latched first, so that the decision rests on a fresh reading.
        w_.LatchFullFlags();
        w_.DecideFullFlagMode();
    }
    bool HasFullFlag() override { return w_.HasFullFlag(); }
    void QueuePassCommands(const std::vector<PRINTCMDINFO>& commands) override { ::QueuePassCommands(w_, commands); }
    int PendingCommandCount() override { return static_cast<int>(w_.GetPassCommandQueue().Size()); }
    bool PassCommandsDrain() override { return w_.PassLoop().Draining(); }
    // Drops the commands still waiting in the queue; it does not call back one that has already
    // been taken out.
    void ClearPendingCommands() override { w_.GetPassCommandQueue().Clear(); }
    double Board0Status(const std::string& field) override { return w_.BoardStatus(0, field); }
    double EndPoseSetting() override { return w_.Store().GetValue("m_end_pose", "EEPROM设置"); }
    bool IsLinkLost() override { return w_.IsLinkLost(); }
    void SendYMotorParameters() override { ::SendYMotorParameters(motors_, 0); }
    // Not part of the interface, since only SendJobMotorProfiles needs it. It sends the X profile
    // first and then the Y profile.
    void SendMotorProfiles()
    {
        ::SendXMotorParameters(motors_);
        ::SendYMotorParameters(motors_, 0);
    }
    void SetEndPose(int value) override { ::SetEndPose(motors_, value); }

    void StartBandSenders(const std::vector<BandSendJob>& jobs, const std::vector<PRINTCMDINFO>& commands) override
    {
        // The senders of the last pass must be finished first: they hold a reference to boards_,
        // which the next line replaces.
        JoinBandSenders();
        boards_ = w_.Links().Boards();
        // The counts the pass block was packed with, not the boards' answers of this moment: a
        // board that reports other heads mid-job would have its sender read past its records.
        headCounts_.assign(boards_.size(), 0);
        // Boards without a job keep the count 0. With three boards and two jobs of 4 and 6 heads
        // the list becomes 4, 6, 0.
        for (size_t k = 0; k < jobs.size() && k < headCounts_.size(); ++k) headCounts_[k] = jobs[k].heads;
        // The shortest of the three lists sets the number of senders: three jobs, two boards and
        // three commands start two threads. The adapter and the board list are passed by
        // reference, while the job, the head counts and the command are copied into each thread.
        for (size_t k = 0; k < jobs.size() && k < boards_.size() && k < commands.size(); ++k)
            senders_.emplace_back(SendBandThread, std::ref(bands_), static_cast<unsigned>(k), jobs[k], std::ref(boards_),
                                  headCounts_, commands[k]);
    }
    void JoinBandSenders() override
    {
        // Waits for each sender to return, so the call lasts as long as the slowest band. The list
        // is then emptied, and a second call in a row finds nothing to do.
        for (std::thread& sender : senders_)
            if (sender.joinable()) sender.join();
        senders_.clear();
    }
    std::atomic<uint8_t>& BusyFlag(int index) override { return bands_.BusyFlag(index); }

    bool IsCancelRequested() override { return w_.IsCancelRequested(); }
    void RequestCancel() override { w_.State().cancelRequest = 1; }
    bool IsCancelledWhilePaused() override { return w_.State().cancelledWhilePaused.load() != 0; }
    void SetCancelledWhilePaused() override { w_.State().cancelledWhilePaused = 1; }
    bool IsPaused() override { return w_.State().paused.load() != 0; }
    bool IsPauseRequested() override { return w_.State().pauseRequest.load() != 0; }
    void ClearPause() override
    {
        // Clears the pause and its request but not the pause's busy flag, so the band senders may
        // still see a pause as active until that flag falls too.
        w_.State().paused = 0;
        w_.State().pauseRequest = 0;
    }
    void SetJobRunning(bool running) override
    {
        // This is the routine's own flag. IsPrinting of the pass command reads the print-job
        // thread's flag, which does not change here.
        w_.State().printing = running ? 1 : 0;
        // The job routine's end: the print time stands at the job's time.
        if (!running) w_.StandJobStopwatch();
    }
    void SetPrintDryRequest(bool on) override
    {
        // Only true has an effect. A request already made cannot be withdrawn by passing false.
        if (on) w_.Monitors().RequestPrintDry();
    }
    void SetJobStopped(bool stopped) override { w_.JobWindow().jobStopped = stopped; }
    bool IsJobStopped() override { return w_.JobWindow().jobStopped.load(); }
    // The band senders read this flag through their own adapter, so it must be set before the
    // senders it concerns are started.
    void SetExtraPassPending(bool pending) override { w_.JobWindow().extraPassPending = pending; }
    bool IsExtraPassPending() override { return w_.JobWindow().extraPassPending.load(); }
    void SetPassCommandFailed() override { w_.NotePassCommandFailed(); }
    // Hands out the counter itself, so the routine can count and reset it in place.
    std::atomic<int>& PassesSinceClean() override { return w_.JobWindow().passesSinceClean; }
    void SetCurrentStepNozzles(int rows) override { w_.JobWindow().currentStepNozzles = rows; }
    void SetColourStripWidth(int width) override { w_.JobWindow().colourStripWidth = width; }

    PauseCheckResult FetchTimeCheck() override { return w_.JobPause().FetchTimeCheck(); }
    PauseCheckResult SendTimeCheck() override { return w_.JobPause().SendTimeCheck(); }
    void CheckPaperDuringPrint() override { w_.JobPause().CheckPaperDuringPrint(); }
    bool IsPaperPresent() override { return w_.IsPaperPresent(); }
    bool IsStoragePendulumOverLimit() override { return w_.IsStoragePendulumOverLimit(); }
    bool InkStackPrompt() override
    {
        // The same box as for a pass command, with another question; the busy flag is held here as
        // well.
        return pass_.AskInkStack("墨栈回原点失败,是否继续打印?",
                                 "Ink stack back to the origin of failure,Do you want to continue printing?");
    }

    bool WaitMotionComplete(int delayMs) override { return w_.WaitMotionComplete(delayMs); }
    bool WaitYMotorStopped(int delayMs) override { return w_.Motion().WaitYMotorStopped(delayMs); }
    bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) override
    {
        return w_.MoveMotor(motor, pulses, direction, maxSpeed, minSpeed, accTime);
    }
    bool MoveInkStackToOrigin(bool stopWetSpray) override
    {
        return w_.Motion().MoveInkStackToOrigin(false, stopWetSpray);
    }
    bool IsInkStackAtOrigin() override { return w_.Motion().IsInkStackAtOrigin(); }
    void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin) override
    {
        w_.ReturnCarriageToOrigin(stopMoisturising, confirmAtOrigin);
    }
    void CheckCarriageAtOrigin() override { w_.Motion().CheckCarriageAtOrigin(); }
    void ResetPeripheralOutputs() override { w_.ResetPeripheralOutputs(); }
    // Goes through the pass command adapter, so that both paths use the same fixed arguments.
    void SetPeripheralDriveValue(uint64_t value, int board) override { pass_.SetPeripheralDriveValue(value, board); }
    bool IsMMotorUsed() override { return w_.Motion().IsMMotorUsed(); }
    bool IsXOriginLockUsed() override { return w_.Motion().IsXOriginLockUsed(); }
    // Shares the band senders' state and lock, so a call from the pass loop waits while a sender
    // is computing.
    double GetStepFactorForNozzles(double passHeight) override { return bands_.GetStepFactorForNozzles(passHeight); }

    void RunCleaningProcedure(int procedure) override { w_.RunCleaningProcedure(procedure); }
    void StopAutoWetSpray() override { w_.Motion().StopAutoWetSpray(); }
    void FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength, bool homeFirst) override
    {
        w_.Procedures().FlashSpray(sprayTime, raiseDistance, level, strength, homeFirst);
    }
    // Whole seconds only, the rest is cut off: 2.9 becomes 2 and 0.5 becomes 0.
    void SuckInk(double seconds) override { w_.Procedures().SuckInk(static_cast<int>(seconds)); }
    void FlashSprayDuringPrint(unsigned value) override { w_.JobPause().FlashSprayDuringPrint(value); }

    // The print time shows the job clock's reading: from the job's start, pauses left out.
    void RestartJobClock() override
    {
        // Two clocks run side by side: the job clock, which the routine reads, and the window's
        // stopwatch behind the displayed time. Start, pause and resume must always go to both, or
        // the shown time drifts away from the job's.
        w_.JobWindow().jobClock.Start();
        w_.StartJobStopwatchCount();
    }
    void PauseJobClock() override
    {
        w_.JobWindow().jobClock.Pause();
        w_.PauseJobStopwatch();
    }
    void ResumeJobClock() override
    {
        w_.JobWindow().jobClock.Resume();
        w_.ResumeJobStopwatch();
    }
    double JobClockSeconds() override { return w_.JobWindow().jobClock.Elapsed(); }
    void AddPrintTime(double seconds) override { w_.AddPrintTime(seconds); }
    void AddPrintLength(double metres) override { w_.AddPrintLength(metres); }
    void AddPrintArea(double squareMetres) override { w_.AddPrintArea(squareMetres); }
    void AddPrintedLengthMm(double mm) override
    {
        std::atomic<double>& length = w_.JobWindow().printedLengthMm;
        // Load and store are two separate steps, not one atomic addition. Lengths must therefore
        // be added from one thread only, or one of two additions could be lost.
        length.store(length.load() + mm);
    }
    void SetPassStatistics(double widthM, double areaM2) override
    {
        // The area is kept for the job's own reckoning and then passed on with the width to the
        // window's statistics.
        w_.JobWindow().passAreaM2 = areaM2;
        w_.SetPassStatistics(widthM, areaM2);
    }
    void SetPrintedArea(double area) override { w_.SetPrintedArea(area); }
    void SetFiredWidthMm(double mm) override { w_.JobWindow().firedWidthMm = mm; }
    double AreaSpeed() override { return w_.Progress().GetAreaSpeed(); }
    void UpdatePrintProgress(int passesDone, int passTotal, double seconds) override
    {
        w_.UpdatePrintProgress(passesDone, passTotal, seconds);
    }
    const PrnLabel* MakeStepLabel(int rows, int, int width) override
    {
        // The image and its view are members because the returned pointer is used after this call;
        // the next label replaces both. The second parameter is not used.
        return ::MakeStepLabel(w_, stepLabel_, stepLabelView_, rows, width);
    }
    int PatternStepCount() override { return kPatternPassSteps; }
    PatternStep PatternPassStep(int index) override
    {
        // The :: names the window's record type, which the method of the same name hides. The
        // entry is reduced to the two values the routine needs, and any non-zero keepStepFactor
        // counts as true.
        const ::PatternPassStep entry = w_.GetPatternPassStep(index);
        return {entry.keepStepFactor != 0, entry.feed};
    }

    void FinishHistoryRecord() override
    {
        TaskInfo* task = w_.GetCurrentTask();
        // Without a current task there is nothing to record.
        if (task == nullptr) return;
        // A record that cannot be written only leaves a line in the log; the end of the job goes
        // on.
        if (!FinishPrintHistoryRecord(w_, w_.MakeJobStatistics(*task))) w_.WriteLog(0, "history record not written");
    }
    void MarkJobInList(bool finished) override
    {
        TaskInfo* current = w_.GetCurrentTask();
        if (current == nullptr) return;
        {
            // The list lock covers just the lookup and the mark, and is released before the list
            // is saved.
            ScopedLock hold(&w_.Jobs().Lock());
            // The mark goes to the entry in the list, found by the current job's index. If there
            // is no such entry, nothing is marked, but the list is still saved.
            if (TaskInfo* listed = w_.Jobs().GetTask(current->list_index)) listed->completed = finished ? 1 : 0;
        }
        w_.SaveJobListNow();
    }

private:
    CQuenlo& w_;
    // Must stay above bands_, which keeps a reference to it: members are built in the order of
    // their declaration.
    QuenloPassCommand pass_;
    QuenloMotorParameters motors_;
    QuenloBandSend bands_;
    // Running senders refer to this list, so it is replaced only after they have been joined.
    std::vector<Cwinpcap*> boards_;
    // Each sender gets its own copy of these counts when it starts.
    std::vector<int32_t> headCounts_;
    std::vector<std::thread> senders_;
    PrnImage stepLabel_;
    PrnLabel stepLabelView_;
};

}  // namespace

// Hands out the interface, so the class itself stays private to this file.
std::unique_ptr<JobRunServices> MakeQuenloJobRun(CQuenlo& window) { return std::make_unique<QuenloJobRun>(window); }

// The cast is unchecked: run must be an object made by MakeQuenloJobRun. Another implementation of
// the interface would give undefined behaviour.
void SendJobMotorProfiles(JobRunServices& run) { static_cast<QuenloJobRun&>(run).SendMotorProfiles(); }

int32_t SendQuenloPassCommand(CQuenlo& window, Cwinpcap* board, const PRINTCMDINFO& command, int32_t step)
{
    // A local adapter is enough for one command, because it holds no state between calls. The step
    // comes from the caller, while the other motion values are taken from the command record.
    QuenloPassCommand pass(window);
    return ::SendPassCommand(pass, command.xDirection, command.fireFrameCount, command.xFrequency,
                             command.startPosition, command.fireColumns, command.fireFrequency, step,
                             command.yDirection, board, command.bandIndex);
}
