#pragma once
// Time sources. Everything that depends on time reads it here, so tests can swap in a FakeClock
// instead of sleeping.
#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic counter (the tick count); never goes back.
  virtual uint64_t SteadyMillis() const = 0;
  // Wall-clock milliseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t WallMillis() const = 0;
};

// The real clocks.
Clock& SystemClock();
// The clock in use: the system clock unless a test installed another.
const Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). The clock must outlive its use.
void SetClock(const Clock* clock);

// Tick count in milliseconds of the clock in use.
uint64_t TickCount64();
// Wall-clock milliseconds of the clock in use.
int64_t NowWallMillis();

// Calendar fields of a moment in the local time zone (TZ), like the Windows local time.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};
LocalTime ToLocalTime(int64_t wallMillis);
// Local time now, from the clock in use.
LocalTime LocalNow();

// A clock that moves only when told to. Safe to read from several threads.
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint64_t steadyMillis = 0, int64_t wallMillis = 0)
      : steady_(steadyMillis), wall_(wallMillis) {}
  uint64_t SteadyMillis() const override { return steady_.load(); }
  int64_t WallMillis() const override { return wall_.load(); }
  // Moves both clocks forward.
  void Advance(uint64_t millis) {
    steady_ += millis;
    wall_ += static_cast<int64_t>(millis);
  }
  void SetSteady(uint64_t millis) { steady_ = millis; }
  void SetWall(int64_t millis) { wall_ = millis; }

 private:
  std::atomic<uint64_t> steady_;
  std::atomic<int64_t> wall_;
};

// Installs a clock for the life of a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
