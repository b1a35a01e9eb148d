#include "updater/UpdateToolStart.h"

#include <unistd.h>

#include "platform/os/ProcessStart.h"

bool StartUpdateTool(const std::string& programFolder, int* error)
{
    // The tool waits for this process to end before it replaces the program's files.
    const std::string pid = std::to_string(::getpid());
    return platform::StartDetachedProgram(programFolder + kUpdateToolName, kWaitPidVariable, &pid, error);
}
