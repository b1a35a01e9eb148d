#pragma once
// Starting another program with an argument list: no shell, so no argument is ever parsed as
// shell text. The program name is looked up on PATH when it has no '/'. The child gets standard
// input, output and error only, and is reaped in the background.
#include <string>
#include <vector>

namespace platform {

// argv[0] is the program. False (with the errno-style reason in error) when it cannot be started.
bool StartProcess(const std::vector<std::string>& argv, int* error = nullptr);

// Starts the program at path (no PATH lookup, no arguments) in a session of its own, so it
// outlives this process. The environment is ours without `variable`; when value is given,
// variable=value is added. The child is reaped in the background while this process lives.
bool StartDetachedProgram(const std::string& path, const std::string& variable, const std::string* value,
                          int* error = nullptr);

}  // namespace platform
