#pragma once
// Numbers as text.

#include <string>

#include "platform/os/WideString.h"

// printf-formatted value (e.g. "%.02f"), at most 99 characters.
WString FormatDoubleW(double value, const char* format);
// "%g" text of the value.
std::string DoubleToString(double value);
// In a text with a point, drops trailing zeros but keeps one digit after the point, and drops
// the point when the text ends with it ("2.500" -> "2.5", "2.000" -> "2.0", "3." -> "3"). In
// exponent form only the part before the exponent is trimmed. length bounds the text.
void TrimTrailingZeros(char* buffer, int length);
// Digits of value (read as unsigned 32-bit) in base 2..16, upper case, then with suffix 'b', 'o'
// or 'h' for bases 2, 8, 16, then a zero byte. The buffer holds at least 34 bytes.
void IntToRadixText(char* buffer, int value, int base, bool suffix);
// NaN and infinities become 0.
void ZeroIfNotFinite(double& value);
// "%g \n" of the value to the debug output.
void DebugPrintDouble(double value);
