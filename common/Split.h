#pragma once
// Splitting one line of text into fields.
#include <string>
#include <string_view>
#include <vector>

// Splits at every separator up to the first LF or zero byte. Every separator ends a field, which
// is kept also when empty; the last field is kept only when it is not empty. A CR before the LF
// stays in the last field.
std::vector<std::string> SplitLine(std::string_view text, char separator);
// The same rule (a second entry point).
std::vector<std::string> SplitFields(std::string_view text, char separator);
