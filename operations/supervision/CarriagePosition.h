#pragma once
// The carriage X position in mm from board 0's `Pose`, every 50 ms, with the restart of the
// Y-movement stopwatch while the media moves and the status-line text of the positions.
#include <atomic>
#include <functional>
#include <string>

#include "common/WorkerThread.h"

class Cwinpcap;

class CarriagePosition {
public:
    static constexpr int kPeriodMs = 50;

    // A field of board 0's "板卡状态" ("ymoveStatus", "Pose", "Y_QEP1_Position").
    using FieldReader = std::function<double(const std::string& field)>;
    using ValueFn = std::function<double()>;
    using Action = std::function<void()>;
    // Queues the text of the control "status" (the main window's PostSetText).
    using StatusTextSink = std::function<void(const std::u16string& text)>;

    ~CarriagePosition() { Stop(); }

    void SetFieldReader(FieldReader reader) { reader_ = std::move(reader); }
    // Board 0's fields, and its Pose window reset.
    void UseLink(Cwinpcap* board0);
    // CParamStore::GetXResolution.
    void SetXResolution(ValueFn fn) { xResolution_ = std::move(fn); }
    // Resets board 0's smallest/largest Pose window.
    void SetPoseWindowReset(Action fn) { resetPoseWindow_ = std::move(fn); }
    // Restarts the Y-movement stopwatch.
    void SetYMovementRestart(Action fn) { restartYMovement_ = std::move(fn); }
    void SetStatusTextSink(StatusTextSink sink) { statusText_ = std::move(sink); }
    void SetSleep(WorkerThread::SleepFn sleep) { sleep_ = std::move(sleep); }

    void Start();
    void Stop() { worker_.Stop(); }

    // One pass (without the sleep).
    void Cycle();
    double GetCarriageXmm() const { return xMm_.load(); }
    double GetPreviousCarriageXmm() const { return previousXmm_.load(); }

    // "Y(Plus):%d , X(mm):%.2f" (Chinese "Y(脉冲):...") with a negative X shown as 0.
    std::string FormatPositionStatusText();
    // Queues the text for the control "status" (called from the kit timer).
    void UpdatePositionStatusText();
    // Appended to the status text; empty.
    static std::string GetStatusSuffix() { return std::string(); }

private:
    double Field(const std::string& name) const { return reader_ ? reader_(name) : 0.0; }

    FieldReader reader_;
    ValueFn xResolution_;
    Action resetPoseWindow_;
    Action restartYMovement_;
    StatusTextSink statusText_;
    WorkerThread::SleepFn sleep_;
    std::atomic<double> xMm_{0.0};
    std::atomic<double> previousXmm_{0.0};
    WorkerThread worker_;
};
