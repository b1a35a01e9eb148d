/*
 * Formats coded log lines and appends them to a file in the log folder. Both public functions go
 * through one formatter, so a line built without file access has the same layout as a written one.
 */
#include "boardlink/link/CodedLog.h"

#include <cstdio>

#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/Clock.h"

namespace {
std::string FormatLine(const platform::LocalTime& t, int code, const std::string& text) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d-%02d-%02d-%02d-%03d: %d ", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.millisecond, code);
    return stamp + text + "\n";
}
}  // namespace

std::string FormatCodedLogLine(int code, const std::string& text) {
    return FormatLine(platform::LocalNow(), code, text);
}

void WriteCodedLog(CriticalSection* lock, int code, const std::string& text,
                   const std::string& fileName) {
    if (text.empty()) return;
    // One reading for stamp and file, so a line near midnight lands in the day it names.
    const platform::LocalTime t = platform::LocalNow();
    const std::string line = FormatLine(t, code, text);
    std::string path = GetLogDir();
    if (fileName.empty()) {
        char day[32];
        std::snprintf(day, sizeof day, "_%04d-%02d-%02d.txt", t.year, t.month, t.day);
        path += day;
    } else {
        // The name is joined to the folder as it stands, with no separator added and no date.
        path += fileName;
    }
    // The line is complete before this call, so the clock reading and formatting happen outside
    // the lock.
    AppendToFileLocked(path, line, lock);
}
