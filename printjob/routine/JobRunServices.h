#pragma once
// What phases 5 to 7 of the job routine (job start, pass loop, end of job) need of the main
// window: board commands, motion, the flags other threads set, the procedures it runs between
// passes and the statistics it keeps. The window implements it; tests give a recording one over
// simulated boards. Settings are read once per job into JobRunSettings.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "printjob/transmit/BandSender.h"
#include "printjob/monitor/JobPauseChecks.h"
#include "printjob/transmit/PrintCommandInfo.h"

struct PrnLabel;

// The settings the phases read, taken from the parameter store when the job starts.
struct JobRunSettings {
    int autoCleanPassSpan = 0;      // m_auto_clean_pass_span as stored
    bool autoClean = false;
    bool autoBeforeClean = false;
    bool autoSpay = false;
    bool autoPrintClean = false;
    int autoCleanMode = 0;
    double autoSprayTime = 0;
    double autoSpayMoveN = 0;
    double autoSpayFrequency = 0;
    double autoSpayCount = 0;
    double autoSpraySpan = 0;       // seconds of suction after a spray
    double sparyXMoveN = 0;
    double accDistance = 0;
    int skipBlankX = 0;
    int passWaitMs = 0;
    bool printerDai = false;
    double xPrintSpeedHz = 0;
    double manualStepSpeed = 0;
    double originPosition = 0;
    double yJobSpaceMm = 0;
    double speedY = 0;
    bool continuePrint = false;
    double continueSpan = 0;
    bool endStep = false;
    double endJobSpaceMm = 0;
    int groupCount = 0;
    int xResolution = 0;
    int xPrintResolution = 0;
    double twoWayForSpeed = 0;
    double twoWay = 0;
    bool colorStripStep = false;
};

// Job values the set-up worked out (phases 1 to 4).
struct JobRunInputs {
    bool pattern = false;           // m_patternPrint
    bool ripWhilePrinting = false;
    int jobHeadCount = 0;
    int encoderStep = 1;
    int encoderDpi = 0;
    int xDpi = 0;
    int xStartDots = 0;
    int terminalDots = 0;
    int printSpeedHz = 0;
    int scaledYDpi = 1;
    int printWidthMm = 0;
    std::atomic<const PrnLabel*>* stepLabel = nullptr;  // the running engine reads it
    std::atomic<bool>* stepLabelPending = nullptr;       // holds the engine's second pass
    // Records per column of each board, as the engine sized its blocks and packed its frames. The
    // boards' own answers may say otherwise later in the job; the senders go by these.
    std::vector<int32_t> boardHeads;
};

// One entry of a pattern print's pass table.
struct PatternStep {
    bool pulses = false;  // the step is motor pulses
    int32_t step = 0;     // signed: a negative step feeds back
};

class JobRunServices {
public:
    virtual ~JobRunServices() = default;

    virtual JobRunSettings Settings() = 0;
    virtual void Sleep(int ms) = 0;
    virtual double NowSeconds() = 0;  // a steady clock for the pass and log timings
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void WriteLogText(const std::string& text) = 0;
    // A message for no particular board.
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;

    // --- window controls
    virtual void SetWaitStep(int printWidthMm) = 0;
    virtual void DisableToolbar() = 0;
    virtual void EnableControl(const std::string& name, bool enable) = 0;
    virtual void RefreshToolbar() = 0;
    virtual void RefreshPrintToolbar() = 0;
    virtual void RefreshTrimDisplay() = 0;
    virtual void NotifyPrinterTypeChanged() = 0;

    // --- boards
    virtual std::vector<Cwinpcap*> Boards() = 0;
    virtual void ApplyWaveformToAllBoards() = 0;
    virtual int32_t SendPassCommand(int board, int32_t xdirection, int32_t fireframecount, int32_t xfrequency,
                                    int32_t startpose, int32_t fireColumns, int32_t firefrequency, int32_t ystep,
                                    int32_t ydirection, int32_t passIndex) = 0;
    virtual void SendStartCheck(int board) = 0;
    virtual void SendStartPrint(int board) = 0;
    virtual void DecideFullFlagMode() = 0;   // latches every board's "FullFlag", then decides
    virtual bool HasFullFlag() = 0;
    virtual void QueuePassCommands(const std::vector<PRINTCMDINFO>& commands) = 0;
    virtual int PendingCommandCount() = 0;
    // The pass-command thread still takes queued commands: once it has ended, nothing drains them.
    virtual bool PassCommandsDrain() = 0;
    // Drops the pass commands still queued: a job that has ended fires none of them later.
    virtual void ClearPendingCommands() = 0;
    // Board 0's "板卡状态": "BufferFlag", "InitStatus", "Pose" as values, "ConnectStatus" as result.
    virtual double Board0Status(const std::string& field) = 0;
    virtual double EndPoseSetting() = 0;     // "m_end_pose" of "EEPROM设置"
    virtual bool IsLinkLost() = 0;
    virtual void SendYMotorParameters() = 0;
    virtual void SetEndPose(int value) = 0;

    // --- band senders: one per board, started together and joined; BusyFlag(k) is 1 while
    // board k's runs
    virtual void StartBandSenders(const std::vector<BandSendJob>& jobs, const std::vector<PRINTCMDINFO>& commands) = 0;
    virtual void JoinBandSenders() = 0;
    virtual std::atomic<uint8_t>& BusyFlag(int index) = 0;

    // --- flags shared with other threads
    virtual bool IsCancelRequested() = 0;
    virtual void RequestCancel() = 0;
    virtual bool IsCancelledWhilePaused() = 0;  // m_busyFlags[12]
    virtual void SetCancelledWhilePaused() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsPauseRequested() = 0;
    virtual void ClearPause() = 0;              // m_paused and m_pauseRequest := false
    virtual void SetJobRunning(bool running) = 0;
    virtual void SetPrintDryRequest(bool on) = 0;
    virtual void SetJobStopped(bool stopped) = 0;
    virtual bool IsJobStopped() = 0;
    virtual void SetExtraPassPending(bool pending) = 0;
    virtual bool IsExtraPassPending() = 0;
    virtual void SetPassCommandFailed() = 0;
    virtual std::atomic<int>& PassesSinceClean() = 0;
    virtual void SetCurrentStepNozzles(int rows) = 0;
    virtual void SetColourStripWidth(int width) = 0;

    // --- pause and resume checks of the pass loop
    virtual PauseCheckResult FetchTimeCheck() = 0;
    virtual PauseCheckResult SendTimeCheck() = 0;
    virtual void CheckPaperDuringPrint() = 0;
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    // The ink-stack prompt with its busy guard: true for Yes.
    virtual bool InkStackPrompt() = 0;

    // --- motion
    virtual bool WaitMotionComplete(int delayMs) = 0;
    virtual bool WaitYMotorStopped(int delayMs) = 0;
    virtual bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) = 0;
    virtual bool MoveInkStackToOrigin(bool stopWetSpray) = 0;
    virtual bool IsInkStackAtOrigin() = 0;
    virtual void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin) = 0;
    virtual void CheckCarriageAtOrigin() = 0;
    virtual void ResetPeripheralOutputs() = 0;
    virtual void SetPeripheralDriveValue(uint64_t value, int board) = 0;
    virtual bool IsMMotorUsed() = 0;
    virtual bool IsXOriginLockUsed() = 0;
    virtual double GetStepFactorForNozzles(double passHeight) = 0;

    // --- procedures between passes
    virtual void RunCleaningProcedure(int procedure) = 0;
    virtual void StopAutoWetSpray() = 0;
    virtual void FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength, bool homeFirst) = 0;
    virtual void SuckInk(double seconds) = 0;
    virtual void FlashSprayDuringPrint(unsigned value) = 0;

    // --- clocks, statistics and labels
    virtual void RestartJobClock() = 0;
    virtual void PauseJobClock() = 0;
    virtual void ResumeJobClock() = 0;
    virtual double JobClockSeconds() = 0;
    virtual void AddPrintTime(double seconds) = 0;
    virtual void AddPrintLength(double metres) = 0;
    virtual void AddPrintArea(double squareMetres) = 0;
    virtual void AddPrintedLengthMm(double mm) = 0;
    virtual void SetPassStatistics(double widthM, double areaM2) = 0;
    virtual void SetPrintedArea(double area) = 0;
    virtual void SetFiredWidthMm(double mm) = 0;
    virtual double AreaSpeed() = 0;
    virtual void UpdatePrintProgress(int passesDone, int passTotal, double seconds) = 0;
    virtual const PrnLabel* MakeStepLabel(int height, int mode, int width) = 0;
    virtual int PatternStepCount() = 0;
    virtual PatternStep PatternPassStep(int index) = 0;

    // --- end of job
    virtual void FinishHistoryRecord() = 0;
    // The job list's mark of the current task (finished or not) and the list saved.
    virtual void MarkJobInList(bool finished) = 0;
};
