/*
 * Checks the stopwatch arithmetic on a fake clock, so the expected seconds are fixed numbers that
 * do not depend on how fast the test runs. The fixture puts the clock in place before the watch is
 * built, and the tests then move time by hand between the calls. Advance takes milliseconds, while
 * the watch answers in seconds.
 */
#include "common/StopWatch.h"

#include <gtest/gtest.h>

#include "platform/os/Clock.h"

namespace {

class StopWatchTest : public testing::Test {
 protected:
  platform::FakeClock clock_{100000, 0};
  // Must stay below clock_, which it is built from: members are built in this order and destroyed
  // in reverse.
  platform::ScopedClock use_{clock_};
  StopWatch watch_;
};

TEST_F(StopWatchTest, ElapsedRightAfterStartIsZero) {
  watch_.Start();
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 0.0);
  clock_.Advance(1234);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 1.234);
}

TEST_F(StopWatchTest, NeverStartedMeasuresFromTickZero) {
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 100.0);
}

TEST_F(StopWatchTest, OpenPauseCountsUntilResumeThenIsDeducted) {
  watch_.Start();
  watch_.Pause();
  clock_.Advance(2000);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 2.0);  // the open pause is not deducted yet
  EXPECT_DOUBLE_EQ(watch_.Resume(), 2.0);
  clock_.Advance(1000);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 1.0);
  EXPECT_DOUBLE_EQ(watch_.Resume(), 0.0);  // not paused: nothing changes
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 1.0);
}

TEST_F(StopWatchTest, PausesAddUpAndStartForgetsThem) {
  watch_.Start();
  clock_.Advance(500);
  watch_.Pause();
  clock_.Advance(300);
  EXPECT_DOUBLE_EQ(watch_.Resume(), 0.3);
  clock_.Advance(200);
  watch_.Pause();
  clock_.Advance(700);
  // Resume returns the total of the pauses so far, 300 + 700 ms. Elapsed is then 1700 - 1000 = 700
  // ms.
  EXPECT_DOUBLE_EQ(watch_.Resume(), 1.0);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 0.7);
  watch_.Start();
  clock_.Advance(50);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 0.05);
}

TEST_F(StopWatchTest, SecondPauseMovesThePauseStart) {
  watch_.Start();
  watch_.Pause();
  clock_.Advance(1000);
  watch_.Pause();  // the second pause starts the pause again: the first second counts as running
  clock_.Advance(500);
  EXPECT_DOUBLE_EQ(watch_.Resume(), 0.5);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 1.0);
}

TEST_F(StopWatchTest, StartAfterAPauseClearsThePausedState) {
  watch_.Start();
  watch_.Pause();
  clock_.Advance(400);
  watch_.Start();
  EXPECT_DOUBLE_EQ(watch_.Resume(), 0.0);
  clock_.Advance(100);
  EXPECT_DOUBLE_EQ(watch_.Elapsed(), 0.1);
}

}  // namespace
