/*
 * Builds time stamps from the local clock and appends stamped lines to a file named after the day.
 * The public stamp functions each read the clock for themselves, so two calls in a row may differ,
 * even in the date around midnight. AppendLogLine therefore takes one reading and formats both
 * parts from it.
 */
#include "common/LogFile.h"

#include <cstdio>

#include "common/FileIO.h"
#include "common/Paths.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"

namespace {

std::string DateSuffix(const platform::LocalTime& t) {
  char buf[64];
  // Zero padding to fixed widths makes the names sort by date as plain text.
  std::snprintf(buf, sizeof buf, "_%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

}  // namespace

std::string GetLogDir() { return GetExeDir() + kLogFolderName + "/"; }

std::string GetDayLogPath() { return GetLogDir() + GetDateSuffix() + ".txt"; }

std::string GetDateSuffix() { return DateSuffix(platform::LocalNow()); }

std::string GetTimestampSuffix() {
  platform::LocalTime t = platform::LocalNow();
  char buf[96];
  std::snprintf(buf, sizeof buf, "_%04d-%02d-%02d-%02d-%02d-%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

WString GetTimestampTextW() {
  platform::LocalTime t = platform::LocalNow();
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return platform::Utf8ToUtf16(buf);
}

int AppendLogLine(const std::string& text, CriticalSection* section) {
  // One reading of the clock names both the line and the file, so a line never lands in the
  // neighbouring day's file.
  int64_t now = platform::NowWallMillis();
  platform::LocalTime t = platform::ToLocalTime(now);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d-%02d-%02d-%02d-%03d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  std::string line = stamp + text + "\n";
  // The result is dropped, so a caller is not told when a line could not be written.
  AppendToFileLocked(GetLogDir() + DateSuffix(t) + ".txt", line, section);
  return 0;
}
