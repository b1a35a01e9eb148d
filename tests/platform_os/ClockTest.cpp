/*
 * Checks that tick count, wall time, local time and stopwatch read whichever clock is installed. A
 * ScopedClock puts a FakeClock in place until the scope ends, and ScopedTimeZone fixes the zone
 * wherever calendar fields are compared.
 */
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/os/Stopwatch.h"
#include "tests/common/ScopedTimeZone.h"

namespace {

TEST(Clock, FakeClockDrivesTickCountAndLocalTime) {
  ScopedTimeZone tz("UTC");
  platform::FakeClock fake(5000, 1762247103007);  // 2025-11-04 09:05:03.007 UTC
  platform::ScopedClock use(fake);
  EXPECT_EQ(platform::TickCount64(), 5000u);
  platform::LocalTime t = platform::LocalNow();
  EXPECT_EQ(t.year, 2025);
  EXPECT_EQ(t.month, 11);
  EXPECT_EQ(t.day, 4);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 3);
  EXPECT_EQ(t.millisecond, 7);
  EXPECT_EQ(t.dayOfWeek, 2);  // a Tuesday
  // Moves tick count and wall time together: 5000 becomes 6500, and 3.007 s becomes 4.507 s.
  fake.Advance(1500);
  EXPECT_EQ(platform::TickCount64(), 6500u);
  EXPECT_EQ(platform::LocalNow().second, 4);
  EXPECT_EQ(platform::LocalNow().millisecond, 507);
}

TEST(Clock, RemovingTheFakeRestoresTheRealClock) {
  {
    platform::FakeClock fake(1, 2);
    platform::ScopedClock use(fake);
    EXPECT_EQ(platform::NowWallMillis(), 2);
  }
  int64_t real = static_cast<int64_t>(std::time(nullptr)) * 1000;
  // The 5 s margin takes in the milliseconds that std::time drops and a slow run.
  EXPECT_NEAR(static_cast<double>(platform::NowWallMillis()), static_cast<double>(real), 5000.0);
}

TEST(Clock, LocalTimeFollowsTheZone) {
  const int64_t ms = 1735689599999;  // 2024-12-31 23:59:59.999 UTC
  {
    // Eight hours ahead, so it is 07:59:59.999 on New Year's Day; Berlin, one hour ahead, has
    // 00:59:59.999.
    ScopedTimeZone tz("Asia/Shanghai");
    platform::LocalTime t = platform::ToLocalTime(ms);
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.hour, 7);
    EXPECT_EQ(t.millisecond, 999);
  }
  {
    ScopedTimeZone tz("Europe/Berlin");
    platform::LocalTime t = platform::ToLocalTime(ms);
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.hour, 0);
  }
}

TEST(Clock, MillisecondsBeforeTheEpochStayInRange) {
  ScopedTimeZone tz("UTC");
  // Needs rounding down: plain division would give second 0 and millisecond -1 in place of
  // 23:59:59.999 the day before.
  platform::LocalTime t = platform::ToLocalTime(-1);
  EXPECT_EQ(t.year, 1969);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.millisecond, 999);
}

TEST(Stopwatch, MeasuresOnTheInstalledClock) {
  platform::FakeClock fake(1000, 0);
  platform::ScopedClock use(fake);
  platform::Stopwatch sw;
  fake.Advance(2500);
  EXPECT_EQ(sw.ElapsedMillis(), 2500u);
  EXPECT_DOUBLE_EQ(sw.ElapsedSeconds(), 2.5);
  sw.Restart();
  EXPECT_EQ(sw.ElapsedMillis(), 0u);
}

}  // namespace
