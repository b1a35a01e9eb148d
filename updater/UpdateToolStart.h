#pragma once
// Starting the update tool beside the program. It gets this process's id in its environment so
// it waits for this program to end before it replaces any file, and runs in a session of its own
// so it outlives us.
#include <string>

inline constexpr const char kUpdateToolName[] = "Brenvo";
inline constexpr const char kWaitPidVariable[] = "BRENVO_WAIT_PID";

// False (with the errno-style reason) when the program cannot be started.
bool StartUpdateTool(const std::string& programFolder, int* error = nullptr);
