#pragma once
// Elapsed seconds with pause and resume, on the tick count of platform::CurrentClock()
// (so a platform::FakeClock drives it in tests).
#include <cstdint>
#include <mutex>

class StopWatch {
 public:
  StopWatch() = default;

  // Starts measuring from now and forgets earlier pauses.
  void Start();
  // Seconds since Start, less the finished pauses; an open pause still counts as running time.
  double Elapsed();
  // Begins a pause; a second Pause moves the pause start to the later moment.
  void Pause();
  // Ends a pause and returns the total paused seconds; 0 and no change when not paused.
  double Resume();
  // The reading the last Elapsed took (seconds from the start, pauses not subtracted); the clock
  // is not read.
  double GetLastElapsed() const { return lastReading_; }

 private:
  double divisor_ = 1000.0;
  uint64_t startTick_ = 0;
  uint64_t lastTick_ = 0;
  uint64_t pauseTick_ = 0;
  uint64_t resumeTick_ = 0;
  double pausedSeconds_ = 0.0;
  double lastReading_ = 0.0;
  bool paused_ = false;
};

// A stopwatch read and set from several threads (the job's clock: the job thread, the pass
// command thread and the UI's pause and resume).
class LockedStopWatch {
 public:
  void Start() {
    std::lock_guard<std::mutex> hold(lock_);
    watch_.Start();
  }
  double Elapsed() {
    std::lock_guard<std::mutex> hold(lock_);
    return watch_.Elapsed();
  }
  void Pause() {
    std::lock_guard<std::mutex> hold(lock_);
    watch_.Pause();
  }
  double Resume() {
    std::lock_guard<std::mutex> hold(lock_);
    return watch_.Resume();
  }

 private:
  std::mutex lock_;
  StopWatch watch_;
};
