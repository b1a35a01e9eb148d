#pragma once
// Debounced sensor states of the boards: every cycle takes 8 samples of the board's 24 sensors,
// 10 ms apart; a state changes only after 8 equal samples. Each sensor also has a stopwatch of how
// long it has been not fully off (restarted when 8 samples were off, and while the link is lost, so
// no sensor counts as long-active while the boards are not heard). One thread per used board.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/WorkerThread.h"

class Cwinpcap;

class SensorDebounce {
public:
    static constexpr int kMaxBoards = 9;
    static constexpr int kSensors = 24;
    static constexpr int kSamples = 8;
    static constexpr int kSampleSpacingMs = 10;

    // Field "Sensor<k>" of the board's "板卡状态"; a value other than exactly 0 (NaN too) is on.
    using SensorReader = std::function<double(int board, int sensor)>;
    using LinkLostTest = std::function<bool()>;

    SensorDebounce();
    ~SensorDebounce() { Stop(); }
    SensorDebounce(const SensorDebounce&) = delete;
    SensorDebounce& operator=(const SensorDebounce&) = delete;

    void SetSensorReader(SensorReader reader) { reader_ = std::move(reader); }
    // Reads the sensors of the links' "板卡状态" messages (board i is links[i]).
    void ReadFromLinks(std::vector<Cwinpcap*> links);
    void SetLinkLostTest(LinkLostTest test) { linkLost_ = std::move(test); }
    // Replaces the sleeps (tests: a fake clock); the thread's own stop-aware sleep otherwise.
    void SetSleep(WorkerThread::SleepFn sleep) { sleep_ = std::move(sleep); }

    // Starts the thread of each board 0..count-1 (the used boards).
    void Start(int boardCount);
    // Asks every thread to end and joins them.
    void Stop();

    // Thread start: all stopwatches restarted, all states off.
    void ResetBoard(int board);
    // One cycle of 8 samples; false when the stop request came during a sleep.
    bool Cycle(int board, const WorkerThread::SleepFn& sleep);

    // 1 on, 0 off; 0 for a bad board or sensor.
    uint8_t GetSensorState(int board, int sensor) const;
    // Seconds the sensor has been not fully off (its stopwatch); 0 for a bad board or sensor.
    double GetSensorActiveSeconds(int board, int sensor) const;

private:
    static bool Valid(int board, int sensor) { return board >= 0 && board < kMaxBoards && sensor >= 0 && sensor < kSensors; }

    SensorReader reader_;
    LinkLostTest linkLost_;
    WorkerThread::SleepFn sleep_;
    // Written by the board's thread only, read by any thread.
    std::array<std::array<std::atomic<uint8_t>, kSensors>, kMaxBoards> states_{};
    std::array<std::array<std::atomic<uint64_t>, kSensors>, kMaxBoards> watchStart_{};
    std::array<std::unique_ptr<WorkerThread>, kMaxBoards> threads_;
};
