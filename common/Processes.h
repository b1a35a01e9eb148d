#pragma once
// Finding, ending and starting programs. Names are executable file names (no folder), compared
// exactly, with case. Running processes come from /proc/<pid>/exe (processes whose program we
// may not see, such as those of other users, are not counted).

#include <string>

// Number of running processes whose program has the name.
int CountProcesses(const std::string& name);

// Ends (SIGKILL) the first process, by process id, whose program has the name. False when none
// has it or it could not be ended. To end this program itself use platform::ExitProcess, which
// flushes the logs and cannot hit another instance.
bool KillProcessByName(const std::string& name);

// Starts GetExeDir() + name, without arguments, in the current folder and environment, and
// returns without waiting (the child is reaped in the background). When it cannot be started it
// returns false and, when error is given, the errno-style reason; the caller shows the failure.
bool StartProgram(const std::string& name, int* error = nullptr);
