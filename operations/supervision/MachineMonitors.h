#pragma once
// The machine monitor threads: dryer heating and fans with the suction fan, dryer levels, the
// ink-low pause, the manual media-feed switches, the X-origin lock release and the time limit of
// Y moves asked for by dialogs. Each cycle is a method of its own; each thread takes a stop
// request and is joined.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "operations/supervision/SupervisionSupport.h"
#include "common/WorkerThread.h"

class MonitorServices {
public:
    virtual ~MonitorServices() = default;
    virtual MachineState& State() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual bool IsLinkLost() = 0;
    virtual double BoardStatus(int board, const std::string& field) = 0;
    virtual uint8_t SensorState(int board, int sensor) = 0;
    virtual int BoardCount() = 0;
    virtual int IsMotionBusy() = 0;
    // Board's drive word: value 0 with the flags' bits, or (keepLast) the last value sent.
    virtual void SendDriveWord(int board, bool keepLast) = 0;
    // Dryer and suction.
    virtual int SuctionOutputIndex() = 0;
    virtual bool IsHeadTemperatureBelowTarget() = 0;
    virtual bool HasHeating() = 0;
    virtual double AutoSprayTime() = 0;
    virtual int DryMode() = 0;            // above 2 gives 0
    virtual int DryLevelValue() = 0;      // 1 << m_dry_level, above 10 counts as 0
    virtual int DryFanValue() = 0;        // 1 << m_dry_air_volume, above 10 counts as 0
    virtual void SetVr(const std::string& name, int value) = 0;  // writes nothing to a PLC
    // Ink low.
    virtual int InkSensorType() = 0;          // of ink sensor 1
    virtual std::string InkSensorName() = 0;  // "Sensor<n>"
    virtual std::atomic<bool>& InkLowPauseIssued() = 0;  // cleared by each job start
    virtual void ClickPauseButton() = 0;
    virtual int InkTimeoutSeconds() = 0;
    // Manual feed.
    virtual bool IsPrinterTypeDai() = 0;
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
    // Y-motor parameters at the manual step speed, then motion command 4 for motor 2 (0 forward,
    // 1 backward) to board 0; negative: the send failed.
    virtual int32_t SendManualFeedMove(int direction) = 0;
    virtual void StopMotor(int motor) = 0;
    // X-origin lock.
    virtual bool IsCarriageAtOrigin() = 0;
    virtual bool IsXOriginLockEngaged() = 0;
    virtual double XOriginLockSeconds() = 0;
    virtual void MarkXOriginLockReleased() = 0;
    virtual bool IsXOriginLockUsed() = 0;
    // Y moves.
    virtual void SendYMoveDriveValue(int word) = 0;
};

class MachineMonitors {
public:
    explicit MachineMonitors(MonitorServices& window, MotionClock* clock = nullptr);
    ~MachineMonitors() { Stop(); }

    void Start();
    void Stop();

    // Each thread's cycle; sleeps through `sleep` (false: stop request).
    bool DryerFanStart(const WorkerThread::SleepFn& sleep);
    bool DryerFanCycle(const WorkerThread::SleepFn& sleep);
    bool DryerLevelCycle(const WorkerThread::SleepFn& sleep);
    void InkLowCycle();
    void ManualFeedCycle();
    void OriginLockReleaseCycle();
    bool YMoveCycle(const WorkerThread::SleepFn& sleep);

    // "ink_time_out.txt": below 180 gives 180.
    static int ReadInkTimeout(const std::string& folder);

    // The print job's dry request (consumed by the dryer threads).
    void RequestPrintDry() { printDryRequest_ = true; }
    bool IsPrintDryRequested() const { return printDryRequest_.load(); }
    // The dialogs' Y-move drive word (0: none); sent at once unless a job runs.
    void SetYMoveRequest(int word);

    // Readings of the monitors' state.
    SharedWatch& YMovementWatch() { return yMovementWatch_; }
    // How long the ink has read low: 0 unless the last reading was low, however long ago the
    // last reading was.
    double InkLowSeconds() const { return inkLowRead_.load() ? inkLowWatch_.Seconds() : 0.0; }
    bool IsSuctionOn() const { return suction_.load(); }
    bool IsForwardHeld() const { return forwardHeld_.load(); }
    bool IsBackwardHeld() const { return backwardHeld_.load(); }
    std::map<std::string, int> DryerRegisters();

private:
    void FeedSwitch(int sensor, int direction, std::atomic<bool>& held);
    void WriteRegister(const std::string& name, int value);
    void ResetRegister(const std::string& name);

    MonitorServices& window_;
    MotionClock* clock_;
    std::atomic<bool> printDryRequest_{false};
    std::atomic<bool> suction_{false};
    SharedWatch yMovementWatch_;
    SharedWatch inkLowWatch_;
    std::atomic<bool> inkLowRead_{false};  // the last ink reading was low
    std::atomic<bool> forwardHeld_{false}, backwardHeld_{false};
    std::atomic<int> yMoveRequest_{0};
    std::atomic<int> lastYMoveWord_{0};
    std::mutex registerLock_;
    std::map<std::string, int> registers_;

    WorkerThread dryerFan_, dryerLevel_, inkLow_, manualFeed_, originLock_, yMove_;
};
