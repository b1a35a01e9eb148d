#pragma once
// The coded log line of the main window and the board links:
//   "_YYYY-MM-DD-hh-mm-ss-mmm: <code> <text>" and a line end (CR LF, as every log file)
// appended to Log/_YYYY-MM-DD.txt beside the program (or to a named file in Log/), one open and
// close per line under the one log lock that the main window shares with every link.
#include <string>

class CriticalSection;

// The line for a code and text at the current local time (no file access).
std::string FormatCodedLogLine(int code, const std::string& text);

// Writes one line; nothing for an empty text. The folder Log/ must exist; a line whose file
// cannot be opened is lost. `lock` may be null (nothing is taken).
void WriteCodedLog(CriticalSection* lock, int code, const std::string& text,
                   const std::string& fileName = std::string());
