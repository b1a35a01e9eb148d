#pragma once
// Small pieces the job supervision threads share: a stopwatch that several threads restart and
// read, and the one-number files beside the program.
#include <atomic>
#include <string>

#include "boardlink/motion/MotionClock.h"

// Seconds on a MotionClock since the last restart; any thread may restart or read it.
class SharedWatch {
public:
    explicit SharedWatch(MotionClock* clock = nullptr) { SetClock(clock); }
    void SetClock(MotionClock* clock)
    {
        clock_ = clock ? clock : &MotionClock::Real();
        start_ = clock_->Seconds();
    }
    void Restart() { start_ = clock_->Seconds(); }
    // The start as a clock reading (0: the clock's own start).
    void SetStart(double seconds) { start_ = seconds; }
    double Seconds() const { return clock_->Seconds() - start_.load(); }

private:
    MotionClock* clock_ = nullptr;
    std::atomic<double> start_{0.0};
};

// The whole text of folder + name; empty when missing.
std::string ReadSmallFile(const std::string& folder, const std::string& name);
// atoi of that text (0 when missing).
int ReadFileInt(const std::string& folder, const std::string& name);

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Short-lived helper threads of a supervision part (a pause started by an alarm, an alarm box):
// they end by themselves and are joined, at the latest when their owner goes.
class HelperThreads {
public:
    ~HelperThreads() { JoinAll(); }
    void Start(std::function<void()> body);
    void JoinAll();

private:
    std::mutex lock_;
    std::vector<std::thread> threads_;
};
