#pragma once
// The string table: texts by number in the language chosen at start-up (g_englishMode).
// The tables are the built-in resources "strings/en.txt" and "strings/zh.txt": UTF-8 lines
// "<id>=<text>", where "\n" in the text stands for a line break and "\\" for a backslash;
// blank lines and lines starting with '#' are ignored.

#include <string>

#include "platform/os/WideString.h"

// Empty when the table has no such text.
CString LoadResString(int id);
std::string LoadResStringAsString(int id);
