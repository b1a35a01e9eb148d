#pragma once
// Stand-in for the debugger output channel: diagnostic text nobody reads in normal use.
#include <string_view>

namespace platform {

// Writes the text to standard error as one line: a line end is added when it has none, so the
// next output never runs on in the same line.
void DebugOutput(std::string_view text);

}  // namespace platform
