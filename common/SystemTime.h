#pragma once
// Calendar time fields and their conversion to and from a count of seconds.
#include <cstdint>

// The Windows calendar record: 8 little-endian 16-bit fields, 16 bytes.
struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;  // 1..12
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is 16 bytes");

// Seconds since 1970-01-01 read as wall-clock fields without a time zone: year, month (1-12), day,
// hour, minute, second; day of week and milliseconds are 0.
SYSTEMTIME TimeToSystemTime(int64_t seconds);
// The wall-clock fields (day of week and milliseconds ignored) as seconds since 1970-01-01, without
// a time zone, so the two conversions are exact inverses in every zone and season. The values
// equal what a UTC+8 PC computes.
int64_t SystemTimeToTime(const SYSTEMTIME& time);
