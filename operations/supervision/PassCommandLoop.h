#pragma once
// The print pass thread: sends the queued pass commands of a job (FullFlag flow control) one
// batch at a time as soon as board 0 reports its band buffer free, and between batches carries
// out the deferred pause, cancel and buffer-wait requests, the automatic flash spray, the pass
// wait, the printed area and the media-step learning. Also the PLC mirror of the step values,
// which writes no register and keeps only its " y_step_backup:" log line.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/motion/MachineState.h"
#include "operations/supervision/SupervisionSupport.h"
#include "common/WorkerThread.h"
#include "printjob/transmit/PassCommandQueue.h"
#include "printjob/transmit/PrintCommandInfo.h"

// What the pass loop needs of the main window.
class PassLoopServices {
public:
    virtual ~PassLoopServices() = default;
    virtual MachineState& State() = 0;
    virtual PassCommandQueue& Queue() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual double BoardStatus(int board, const std::string& field) = 0;
    virtual int IsMotionBusy() = 0;
    virtual bool WaitMotionComplete(int delayMs) = 0;
    virtual void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin) = 0;
    virtual bool FlashSprayDuringPrint(unsigned value) = 0;
    virtual double JobSeconds() = 0;
    // Sends one pass command through the print path; negative: not sent.
    virtual int32_t SendPassCommand(const PRINTCMDINFO& command, int32_t step) = 0;
    virtual void SetPassCommandFailed() = 0;
    virtual void SetPrintedArea(double area) = 0;
    // The deferred requests' work.
    virtual void PausePrintProcedure() = 0;
    virtual void CancelPrintProcedure() = 0;
    virtual void WaitBoardBufferEmpty() = 0;
    // Settings of "EEPROM设置".
    virtual bool AutoClean() = 0;
    virtual bool AutoCleanMode() = 0;
    virtual int PassWait() = 0;  // 0..2000 ms, else 0
    virtual double StepFactorForNozzles(double nozzles) = 0;
    virtual bool ColorStripStep() = 0;
    virtual bool ColorStripNotOverlap() = 0;
    virtual void ClearColorStripNotOverlap() = 0;  // set to 0 and queued for the boards
    virtual double StepDistance() = 0;              // m_step_distance
    virtual double StepNozzleNumber(int entry) = 0;  // m_step_nozzle_number<entry>
    virtual double StepFineTune(int entry) = 0;
    virtual std::string StepFineTuneKey(int entry) = 0;
    // The step calibration entry a pass step was computed with (the configuration summary's).
    virtual void NoteStepEntry(int entry) = 0;
    virtual double ActiveTrim() = 0;
    virtual double ManualStepSpeed() = 0;
    // Stores the fine tune under its key, queues it for the boards and shows it.
    virtual void StoreStepFineTune(const std::string& key, double value) = 0;
    virtual std::string ProgramFolder() = 0;
};

class PassCommandLoop {
public:
    static constexpr int kSprayOffInterval = 10000;
    static constexpr int kStepSleepMs = 1200;
    static constexpr int kStepPulses = 20000;
    static constexpr int kCalibrationEntries = 12;

    explicit PassCommandLoop(PassLoopServices& window, MotionClock* clock = nullptr);
    ~PassCommandLoop() { Stop(); }
    PassCommandLoop(const PassCommandLoop&) = delete;
    PassCommandLoop& operator=(const PassCommandLoop&) = delete;

    // The pass thread and the PLC sync thread; both end on Stop (joined).
    void Start();
    void Stop();
    // The pass thread runs and takes queued commands: false before Start and from Stop on, when
    // nothing empties the queue any more.
    bool Draining() const { return draining_.load(); }

    // Deferred requests (FullFlag flow control): run by the next step, each cleared after it ran.
    void RequestCancel() { cancelRequest_ = 1; }
    void RequestPause() { pauseRequest_ = 1; }
    void RequestBufferWait() { bufferWaitRequest_ = 1; }
    bool IsBufferWaitRequested() const { return bufferWaitRequest_.load() != 0; }

    // One step; its sleeps go through `sleep` (false: stop request, the step ends).
    void PassCommandStep(const WorkerThread::SleepFn& sleep);
    std::vector<PRINTCMDINFO> TakePassCommands();
    void PopPassCommands();

    // Per job: m_auto_clean_pass_span rounded down to even, 0 giving 10000 (set at the job's start,
    // which restarts the passes since the last spray); the pass area in m².
    void SetSprayInterval(int passSpan);
    int GetSprayInterval() const { return sprayInterval_.load(); }
    void SetPassArea(double area) { passArea_ = area; }
    void SetPassNozzleStep(int nozzles) { passNozzleStep_ = nozzles; }
    int GetPassesSinceSpray() const { return passesSinceSpray_.load(); }
    int GetCurrentPassStep() const { return currentPassStep_.load(); }
    double GetLastSprayTime() const { return lastSprayTime_.load(); }

    // Step learning.
    double ComputePassStep(double nozzleStep, bool learn);
    // "p_count.txt": 0 or missing 20, clamped to 4..25.
    int ReadSeriesLength();
    // A learned correction (from a colour-strip measurement) into the current series.
    void AddStepChange(double change);
    int GetColorStripPassCounter();

    // PLC mirror.
    void UpdatePlcStepRegisters();
    void PlcSyncStep();
    std::map<std::string, double> PlcRegisters();

private:
    void LearnBeforeLog();
    void LearnAfterLog();
    void Log(int code, const std::string& text) { window_.WriteLog(code, text); }

    PassLoopServices& window_;
    MotionClock* clock_;
    std::mutex stepLock_;  // the pass loop lock: one whole step
    std::atomic<uint8_t> cancelRequest_{0}, pauseRequest_{0}, bufferWaitRequest_{0};
    std::atomic<bool> draining_{false};
    SharedWatch passWatch_;
    SharedWatch readyWatch_;
    std::atomic<double> bufferReadyInterval_{0};
    std::atomic<int> currentPassStep_{0};
    std::atomic<int> passesSinceSpray_{0};
    std::atomic<int> sprayInterval_{kSprayOffInterval};
    std::atomic<double> lastSprayTime_{0};
    std::atomic<double> passArea_{0};
    std::atomic<int> passNozzleStep_{0};

    std::mutex learnLock_;  // the learning state below
    int colorStripPassCounter_ = 0;
    std::vector<double> stepChanges_;
    std::vector<double> learnedRatios_;
    int stepCalibrationIndex_ = 0;
    std::string fineTuneKey_;
    double measuredStripDistance_ = 0;  // no measurement source sets it

    std::mutex plcLock_;
    std::map<std::string, double> plcRegisters_;
    int plcLastStep_ = 0;

    WorkerThread passThread_;
    WorkerThread plcThread_;
};
