#pragma once
// Two background threads over board 0's status: the board status loop (every 100 ms: the
// warning-time limit of a running job, and idle capping of the heads when the machine stands
// still at its origin) and the initialisation watch (every 1 ms: the InitStatus, ConnectStatus
// and paper-monitor stopwatches).
#include <mutex>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "operations/supervision/SupervisionSupport.h"
#include "common/WorkerThread.h"

class BoardStatusServices {
public:
    virtual ~BoardStatusServices() = default;
    virtual MachineState& State() = 0;
    virtual double BoardStatus(int board, const std::string& field) = 0;
    virtual void CheckWarningTime() = 0;
    virtual bool IsAnyMBConnectStatusSet() = 0;
    virtual bool IsLinkLost() = 0;
    virtual bool HasBoardFault() = 0;
    virtual bool IsMMotorUsed() = 0;
    virtual int AutoWetType() = 0;
    virtual bool IsInkStackHoming() = 0;
    virtual bool IsJogKeyHeld() = 0;
    virtual int IsMotionBusy() = 0;
    virtual bool IsInkStackAtOrigin() = 0;
    virtual double OriginPosition() = 0;
    virtual double XResolution() = 0;
    virtual bool IsPrintActive() = 0;
    virtual void AutoCapHeads() = 0;
    // InitStatus stopwatch (the motion control's, read by HasBoardFault).
    virtual void WatchInitStatusStep() = 0;
    virtual int WaveType() = 0;
    virtual uint8_t SensorState(int board, int sensor) = 0;
    virtual std::string ProgramFolder() = 0;
};

class BoardStatusLoop {
public:
    static constexpr int kCycleMs = 100;
    static constexpr double kOriginTolerance = 0.0688976;  // 1.75 mm in inches
    static constexpr int kDefaultPaperErrorSeconds = 8;

    explicit BoardStatusLoop(BoardStatusServices& window, MotionClock* clock = nullptr);
    ~BoardStatusLoop() { Stop(); }

    void Start();
    void Stop();

    void BoardStatusStep();
    // One step of the initialisation watch.
    void WatchInitConnectStep();
    // "paper_error_times.txt": above 100, 0 or below give 8.
    void LoadPaperErrorTime();
    // Whether the idle capping would run now (its conditions in order).
    bool IsCappingDue();

    double PaperMonitorSeconds() const { return paperWatch_.Seconds(); }
    double ConnectStatusSeconds() const { return connectWatch_.Seconds(); }
    void RestartPaperMonitor() { paperWatch_.Restart(); }

private:
    BoardStatusServices& window_;
    SharedWatch paperWatch_;
    SharedWatch connectWatch_;
    std::mutex cappingLock_;
    WorkerThread statusThread_;
    WorkerThread watchThread_;
};
