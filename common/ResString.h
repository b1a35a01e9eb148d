#pragma once
// The string table: texts by number in the language chosen at start-up (g_englishMode).
// The tables are the built-in resources "strings/en.txt" and "strings/zh.txt" (resources/strings/):
// UTF-8 lines "<id>=<text>", where "\n" in the text stands for a line feed, "\r" for a carriage
// return and "\\" for a backslash; blank lines and lines starting with '#' are ignored.

#include <map>
#include <string>

#include "platform/os/WideString.h"

// Empty when the table has no such text.
CString LoadResString(int id);
std::string LoadResStringAsString(int id);

// The texts of one table file; lines that are not "<id>=<text>" are skipped.
std::map<int, std::string> ParseStringTable(const std::string& text);
