/*
 * Measures seconds from tick readings, keeping the sum of finished pauses apart from the raw
 * reading. Started at 0 s, paused at 2 s and resumed at 5 s, it reads 10 - 3 = 7 at 10 s. Call
 * Start first, or ticks count from 0.
 */
#include "common/StopWatch.h"

#include "platform/os/Clock.h"

void StopWatch::Start() {
  uint64_t now = platform::TickCount64();
  pauseTick_ = now;
  resumeTick_ = now;
  pausedSeconds_ = 0.0;
  paused_ = false;
  startTick_ = now;
}

double StopWatch::Elapsed() {
  lastTick_ = platform::TickCount64();
  // Unsigned difference: a tick before the start cannot give a negative reading.
  double reading = static_cast<double>(lastTick_ - startTick_) / divisor_;
  lastReading_ = reading;
  return reading - pausedSeconds_;
}

void StopWatch::Pause() {
  paused_ = true;
  pauseTick_ = platform::TickCount64();
}

double StopWatch::Resume() {
  if (!paused_) return 0.0;
  uint64_t now = platform::TickCount64();
  resumeTick_ = now;
  // Only here does a pause enter the sum, so Elapsed drops back by the pause's length once it
  // ends.
  pausedSeconds_ += static_cast<double>(now - pauseTick_) / divisor_;
  pauseTick_ = now;
  paused_ = false;
  return pausedSeconds_;
}
