/*
 * Converts between a count of seconds and calendar fields with the UTC functions, so the machine's
 * time zone plays no part: 86400 becomes 1970-01-02 00:00:00 and back.
 */
#include "common/SystemTime.h"

#include <ctime>

SYSTEMTIME TimeToSystemTime(int64_t seconds) {
  SYSTEMTIME st{};
  time_t t = static_cast<time_t>(seconds);
  struct tm tmv {};
  // If the year does not fit, the result has all fields 0, including a month of 0.
  if (!gmtime_r(&t, &tmv)) return st;
  st.wYear = static_cast<uint16_t>(tmv.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(tmv.tm_mon + 1);
  st.wDay = static_cast<uint16_t>(tmv.tm_mday);
  st.wHour = static_cast<uint16_t>(tmv.tm_hour);
  st.wMinute = static_cast<uint16_t>(tmv.tm_min);
  st.wSecond = static_cast<uint16_t>(tmv.tm_sec);
  return st;
}

int64_t SystemTimeToTime(const SYSTEMTIME& time) {
  struct tm tmv {};
  tmv.tm_year = static_cast<int>(time.wYear) - 1900;
  tmv.tm_mon = static_cast<int>(time.wMonth) - 1;
  tmv.tm_mday = time.wDay;
  tmv.tm_hour = time.wHour;
  tmv.tm_min = time.wMinute;
  tmv.tm_sec = time.wSecond;
  // timegm normalizes fields out of range instead of failing: January 32 counts as February 1.
  return static_cast<int64_t>(timegm(&tmv));
}
