#pragma once
// The pause and cancel procedures of a running job: every used board gets the stop pass command
// (FireNO_1_pass 0xFFFFFE pause, 0xFFFFFF cancel) once the ink stack is sent home, then the
// carriage is checked. Each runs at most once at a time: its busy flag is claimed by
// compare-exchange. Also the warning-time check that pauses a job whose warning lasts too long.
#include <cstdint>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "operations/supervision/SupervisionSupport.h"

class PauseCancelServices {
public:
    virtual ~PauseCancelServices() = default;
    virtual MachineState& State() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual int BoardCount() = 0;
    // The pass command with the given FireNO_1_pass and the stop values; negative: failed.
    virtual int32_t SendStopCommand(int board, int32_t fireNumber) = 0;
    virtual bool IsCarriageAtOrigin() = 0;
    virtual bool IsInkStackAtOrigin() = 0;
    virtual bool MoveInkStackToOrigin() = 0;
    virtual bool IsMMotorUsed() = 0;
    // A topmost Yes/No box shown with the error alarm on; true for Yes.
    virtual bool AskWithErrorAlarm(const std::string& chinese, const std::string& english,
                                   const std::string& captionChinese, const std::string& captionEnglish) = 0;
    virtual bool WaitMotionComplete(int delayMs) = 0;
    virtual void CheckCarriageAtOrigin() = 0;
    virtual void ClearPassCommands() = 0;
    // The warning-time pause: the toolbar off, then on a thread of its own the pause body (log,
    // alarm lamps off, pause request, pause procedure, pause button relabelled).
    virtual void DisableToolbar() = 0;
    virtual void WarningTimePause() = 0;
    virtual void PausePrintAsync() = 0;
    // Pause button relabelled "Continue printing" / "继续打印", cleaning enabled.
    virtual void ShowPausedToolbar() = 0;
    // A message box on the calling thread (board -1).
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
    virtual std::string ProgramFolder() = 0;
};

class PauseCancel {
public:
    static constexpr int32_t kFirePause = 0xFFFFFE;
    static constexpr int32_t kFireCancel = 0xFFFFFF;
    static constexpr int kSettleMs = 2000;
    static constexpr int kDefaultWarnPauseSeconds = 180;

    explicit PauseCancel(PauseCancelServices& window, MotionClock* clock = nullptr);
    ~PauseCancel() { helpers_.JoinAll(); }

    void PausePrintProcedure();
    void CancelPrintProcedure();
    // Called by the board status loop every cycle.
    void CheckWarningTime();

    // Restarted by the alarm check whenever no warning is active.
    SharedWatch& WarningWatch() { return warningWatch_; }
    // "warn_pause_timeout.txt", read once: below 10 gives 180.
    int GetWarnPauseTimeout();
    // Ends the warning-pause threads (joined).
    void JoinHelpers() { helpers_.JoinAll(); }

private:
    void StopBoards(int32_t fire, bool logFailures);
    void FinalWait(int code, const std::string& text);

    PauseCancelServices& window_;
    MotionClock* clock_;
    SharedWatch warningWatch_;
    std::atomic<int> warnPauseTimeout_{0};
    HelperThreads helpers_;
};
