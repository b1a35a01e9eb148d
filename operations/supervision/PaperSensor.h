#pragma once
// Paper presence from board 0's paper sensor (Sensor3): the paper is missing only after 30 samples
// in a row, 30 ms apart, signalled the lack of paper (value 1 with `y_lack_paper` 1, value 0 with
// `y_lack_paper` 2). Without a paper sensor (`y_lack_paper` 0 or blank) and during the simulation
// print the paper counts as present.
#include <atomic>
#include <functional>

#include "common/WorkerThread.h"

class PaperSensor {
public:
    static constexpr int kSampleCount = 30;
    static constexpr int kSampleSpacingMs = 30;

    using ValueFn = std::function<double()>;

    ~PaperSensor() { Stop(); }

    // CParamStore::GetYLackPaper.
    void SetYLackPaper(ValueFn fn) { yLackPaper_ = std::move(fn); }
    // Board 0's "Sensor3" of "板卡状态".
    void SetPaperSensorReader(ValueFn fn) { sensor_ = std::move(fn); }
    void SetSleep(WorkerThread::SleepFn sleep) { sleep_ = std::move(sleep); }

    // m_simulationPrint: set while the simulation print runs, cleared by the print-job thread.
    void SetSimulationPrint(bool on) { simulationPrint_ = on; }
    bool IsSimulationPrint() const { return simulationPrint_.load(); }

    void Start();
    void Stop() { worker_.Stop(); }

    // One pass of the thread loop, its sleeps included; false when the stop request came.
    bool Cycle(const WorkerThread::SleepFn& sleep);
    bool IsPaperPresent() const { return paperPresent_.load(); }

private:
    ValueFn yLackPaper_;
    ValueFn sensor_;
    WorkerThread::SleepFn sleep_;
    std::atomic<bool> simulationPrint_{false};
    std::atomic<bool> paperPresent_{true};
    WorkerThread worker_;
};
