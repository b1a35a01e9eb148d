#pragma once
// Stand-in for the debugger output channel: diagnostic text nobody reads in normal use.
#include <string_view>

namespace platform {

// Writes the text to standard error.
void DebugOutput(std::string_view text);

}  // namespace platform
