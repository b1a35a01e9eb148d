#pragma once
// Elapsed time on the tick count of the clock in use (see Clock.h).
#include <cstdint>

#include "platform/os/Clock.h"

namespace platform {

class Stopwatch {
 public:
  Stopwatch() : start_(TickCount64()) {}
  void Restart() { start_ = TickCount64(); }
  uint64_t ElapsedMillis() const { return TickCount64() - start_; }
  double ElapsedSeconds() const { return static_cast<double>(ElapsedMillis()) / 1000.0; }

 private:
  uint64_t start_;
};

}  // namespace platform
