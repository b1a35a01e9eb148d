/*
 * Routes time reads through one process-wide atomic pointer, where null stands for the real clock
 * built on std::chrono. The tick, wall and local-time helpers look the pointer up on each call, so
 * an installed clock takes effect at the next read.
 */
#include "platform/os/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {

class RealClock : public Clock {
 public:
  uint64_t SteadyMillis() const override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  int64_t WallMillis() const override {
    using namespace std::chrono;
    return static_cast<int64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  }
};

RealClock g_realClock;
std::atomic<const Clock*> g_clock{nullptr};

}  // namespace

Clock& SystemClock() { return g_realClock; }

const Clock& CurrentClock() {
  // Acquire pairs with the release store in SetClock: a thread that sees the new pointer also sees
  // the clock fully constructed.
  const Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : g_realClock;
}

void SetClock(const Clock* clock) { g_clock.store(clock, std::memory_order_release); }

uint64_t TickCount64() { return CurrentClock().SteadyMillis(); }

int64_t NowWallMillis() { return CurrentClock().WallMillis(); }

LocalTime ToLocalTime(int64_t wallMillis) {
  int64_t secs = wallMillis / 1000;
  int64_t ms = wallMillis % 1000;
  // Division truncates toward zero, so moments before 1970 leave a negative remainder: -1 gives
  // secs 0 and ms -1, corrected here to secs -1 and ms 999.
  if (ms < 0) {
    ms += 1000;
    secs -= 1;
  }
  time_t t = static_cast<time_t>(secs);
  struct tm tmv {};
  localtime_r(&t, &tmv);
  LocalTime lt;
  lt.year = tmv.tm_year + 1900;
  lt.month = tmv.tm_mon + 1;
  lt.day = tmv.tm_mday;
  lt.hour = tmv.tm_hour;
  lt.minute = tmv.tm_min;
  lt.second = tmv.tm_sec;
  lt.millisecond = static_cast<int>(ms);
  lt.dayOfWeek = tmv.tm_wday;
  return lt;
}

LocalTime LocalNow() { return ToLocalTime(NowWallMillis()); }

}  // namespace platform
