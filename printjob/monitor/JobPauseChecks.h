#pragma once
// The job routine's side of pause, resume and cancel: the checks that the pass loop runs after
// every fetched block and in every cycle of its wait for the band senders, the resume step that
// restarts the boards, the paper check of the sender wait, and the flash spray during printing.
#include <cstdint>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionClock.h"

class JobPauseServices {
public:
    virtual ~JobPauseServices() = default;
    virtual MachineState& State() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void WriteLogText(const std::string& text) = 0;
    virtual void DisableToolbar() = 0;
    virtual void RefreshToolbar() = 0;
    virtual int IsMotionBusy() = 0;
    virtual bool WaitMotionComplete(int delayMs) = 0;
    virtual bool IsLinkLost() = 0;
    virtual bool MoveInkStackToOrigin(bool stopWetSpray) = 0;
    virtual bool IsInkStackAtOrigin() = 0;
    virtual void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin) = 0;
    virtual bool ReleaseProtection() = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
    virtual void SetJobStopped() = 0;        // ends the pass loop
    virtual void SetPrintDryRequest() = 0;
    virtual void ResumeJobClock() = 0;
    virtual bool HasFullFlag() = 0;
    // The print pass thread runs the resume step (m_resumeProcedurePending).
    virtual void RequestResumeOnPassThread() = 0;
    // The job routine's parts: the ink-stack prompt (false: No, the job ends) and the resume
    // spray (code logging at send time, text logging at fetch time; false when the motors did
    // not stop before it, which ends the job as a lost link does).
    virtual bool InkStackPrompt() = 0;
    virtual bool ResumeSpray(bool codeLogging) = 0;
    // Board 0's "BufferFlag" of "板卡状态".
    virtual double BufferFlag() = 0;
    virtual int BoardCount() = 0;
    // The pass command with the reserved fire count and the stop values to a board.
    virtual int32_t SendStopCommand(int board, int32_t fireNumber) = 0;
    // Paper check.
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    virtual void ClickPauseButton() = 0;
    virtual void SetProcedureBusy(bool busy) = 0;  // m_procedureBusy with its drive-word resets
    virtual int JobSequence() = 0;
    virtual bool AskStopPrinting() = 0;  // "是否停止打印操作？" (Yes: true)
    virtual void CancelPrintAsync() = 0;
    virtual void ShowPauseButtonIdle() = 0;  // tooltip "Pause printing" / "暂停打印", disabled
    virtual void StopRipQueue() = 0;
    virtual void SetHistoryCancelMark(char mark) = 0;
    // Flash spray during printing.
    virtual bool IsMMotorUsed() = 0;
    virtual double SparyXMoveN() = 0;
    virtual bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) = 0;
    virtual bool FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength, bool homeFirst) = 0;
};

enum class PauseCheckResult {
    Continue,     // go on
    EndFetch,     // a cancel was taken: end the fetch (or the sender wait) and leave the loop
    LinkFailure,  // the link-failure exit
    EndJob,       // No at the ink-stack prompt: the job returns false
    ResumeHomeFailed,  // the ink stack did not go home on a fetch-time resume: close and return false
};

class JobPauseChecks {
public:
    static constexpr int32_t kFireResume = 0xFFFFFD;

    explicit JobPauseChecks(JobPauseServices& window, MotionClock* clock = nullptr)
        : window_(window), clock_(clock ? clock : &MotionClock::Real())
    {
    }

    PauseCheckResult FetchTimeCheck();
    PauseCheckResult SendTimeCheck();
    void WaitBoardBufferEmpty();
    // False when the paper is there and the pendulum within its limit.
    bool CheckPaperDuringPrint();
    bool FlashSprayDuringPrint(unsigned value);

private:
    PauseCheckResult HandOverResume();
    void Sleep(int ms) { clock_->SleepMs(ms); }

    JobPauseServices& window_;
    MotionClock* clock_;
};
