#pragma once
// Number texts of the dialogs, read and written in the "C" locale whatever LC_NUMERIC says (Qt
// sets it from the environment, and a decimal comma would turn "2.5" into 2).
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The whole text as one finite number, blanks around it allowed; nothing otherwise ("nan",
// "inf", "", "12abc", "1o0").
std::optional<double> ParseWholeNumber(std::string_view text);
// A number at the start of the text as strtod reads it, and whether one was there.
std::optional<double> ParseLeadingNumber(std::string_view text);
// printf with one double (or integer) argument, in the "C" locale.
std::string FormatDouble(const char* format, double value);
std::string FormatInt(const char* format, int value);
std::string FormatUnsigned(const char* format, unsigned value);

}  // namespace shell
