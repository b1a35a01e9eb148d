#include "common/StopWatch.h"

#include <gtest/gtest.h>

#include "platform/os/Clock.h"

namespace {

// A clock that fails the test when it is read.
class UntouchableClock : public platform::Clock {
 public:
  uint64_t SteadyMillis() const override {
    ADD_FAILURE() << "the clock was read";
    return 0;
  }
  int64_t WallMillis() const override { return 0; }
};

TEST(StopWatchLastReading, GivesTheLastReadingWithoutReadingTheClock) {
  platform::FakeClock clock(10000, 0);
  StopWatch watch;
  {
    platform::ScopedClock use(clock);
    watch.Start();
    watch.Pause();
    clock.Advance(3000);
    watch.Resume();
    clock.Advance(1500);
    EXPECT_DOUBLE_EQ(watch.Elapsed(), 1.5);  // the pause is deducted here ...
  }
  UntouchableClock untouchable;
  platform::ScopedClock use(untouchable);
  EXPECT_DOUBLE_EQ(watch.GetLastElapsed(), 4.5);  // ... but not from the last reading
}

}  // namespace
