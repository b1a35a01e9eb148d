/*
 * Checks that calendar fields and seconds convert into each other in the same way whatever time
 * zone is set. The parameterised tests run once for each zone named in the instantiation and
 * switch to it first, while the expected numbers stay the same. A separate test fixes the byte
 * layout of the record.
 */
#include "common/SystemTime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "ProgramFolderFixture.h"

namespace {

SYSTEMTIME Fields(int y, int mo, int d, int h, int mi, int s) {
  SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  st.wSecond = static_cast<uint16_t>(s);
  return st;
}

// Leaves out the weekday and the milliseconds; the round trip checks on its own that these come
// back as 0.
bool SameFields(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

class SystemTimeZones : public testing::TestWithParam<const char*> {};

TEST_P(SystemTimeZones, ConversionsRoundTripExactly) {
  ScopedTimeZone tz(GetParam());
  // Includes the Berlin daylight-saving switches (the skipped and the repeated hour), a leap day,
  // the epoch and the ends of a year.
  const SYSTEMTIME samples[] = {
      Fields(1970, 1, 1, 0, 0, 0),   Fields(1970, 1, 1, 8, 0, 0),    Fields(2024, 2, 29, 12, 30, 15),
      Fields(2025, 3, 30, 2, 30, 0), Fields(2025, 10, 26, 2, 30, 0), Fields(2025, 12, 31, 23, 59, 59),
      Fields(2026, 1, 1, 0, 0, 0),   Fields(2037, 6, 15, 18, 45, 1), Fields(2099, 12, 31, 23, 59, 59),
  };
  for (const auto& st : samples) {
    int64_t secs = SystemTimeToTime(st);
    SYSTEMTIME back = TimeToSystemTime(secs);
    EXPECT_TRUE(SameFields(back, st)) << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour;
    EXPECT_EQ(back.wDayOfWeek, 0);
    EXPECT_EQ(back.wMilliseconds, 0);
    // Second 59 has to wrap to 0, as it does for the samples at 23:59:59.
    EXPECT_EQ(TimeToSystemTime(secs + 1).wSecond, (st.wSecond + 1) % 60);
  }
  for (int64_t secs : {int64_t{0}, int64_t{28800}, int64_t{1762247103}, int64_t{1743296400}, int64_t{4102444799}}) {
    EXPECT_EQ(SystemTimeToTime(TimeToSystemTime(secs)), secs);
  }
}

TEST_P(SystemTimeZones, ValuesAreThoseAUtcPlusEightPcStores) {
  ScopedTimeZone tz(GetParam());
  // The fields are counted from 1970-01-01 00:00:00 with no zone offset, so eight o'clock gives 8
  // x 3600 = 28800.
  EXPECT_EQ(SystemTimeToTime(Fields(1970, 1, 1, 8, 0, 0)), 28800);
  EXPECT_EQ(SystemTimeToTime(Fields(2025, 11, 4, 9, 5, 3)), 1762247103);
  // A difference of two values is the true number of seconds between two wall-clock times.
  EXPECT_EQ(SystemTimeToTime(Fields(2025, 3, 30, 3, 0, 0)) - SystemTimeToTime(Fields(2025, 3, 30, 1, 0, 0)), 7200);
  SYSTEMTIME epoch = TimeToSystemTime(0);
  EXPECT_TRUE(SameFields(epoch, Fields(1970, 1, 1, 0, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Zones, SystemTimeZones, testing::Values("Asia/Shanghai", "Europe/Berlin", "UTC"));

TEST(SystemTime, RecordIsSixteenBytesInWindowsFieldOrder) {
  EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
  // The weekday sits between month and day, so the fields cannot be filled in plain calendar order
  // by position.
  EXPECT_EQ(offsetof(SYSTEMTIME, wDayOfWeek), 4u);
  EXPECT_EQ(offsetof(SYSTEMTIME, wDay), 6u);
  EXPECT_EQ(offsetof(SYSTEMTIME, wMilliseconds), 14u);
}

}  // namespace
