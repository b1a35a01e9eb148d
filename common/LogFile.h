#pragma once
// Day log files and the time stamps every log writer shares. All stamps are local time from
// platform::CurrentClock() (injectable in tests).
#include <string>

#include "common/CriticalSection.h"
#include "platform/os/WideString.h"

// The one name of the log folder beside the program.
inline constexpr const char kLogFolderName[] = "Log";

// GetExeDir() + "Log/".
std::string GetLogDir();
// GetLogDir() + GetDateSuffix() + ".txt": today's log file.
std::string GetDayLogPath();

// "_%04d-%02d-%02d" of the local date, e.g. "_2025-11-04".
std::string GetDateSuffix();
// "_%04d-%02d-%02d-%02d-%02d-%02d-%03d", e.g. "_2025-11-04-09-05-03-007".
std::string GetTimestampSuffix();
// "%04d-%02d-%02d %02d:%02d:%02d:%03d" as wide text.
WString GetTimestampTextW();

// Appends GetTimestampSuffix() + text + line end to today's log file while holding the section
// for the open, write and close. The stamp is taken before the lock. Nothing is written when the
// folder Log is missing. Returns 0.
int AppendLogLine(const std::string& text, CriticalSection* section);
