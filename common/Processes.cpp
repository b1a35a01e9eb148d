/*
 * Finds, ends and starts programs on Linux. Counting and killing both walk the sorted ids from
 * /proc and compare each program's file name with the wanted one; starting spawns a file from the
 * program folder and leaves a detached thread to collect its exit status. The list is only a
 * snapshot, as processes may come and go during the walk.
 */
#include "common/Processes.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "common/Paths.h"

extern char** environ;

namespace {

std::vector<pid_t> ProcessIds() {
    std::vector<pid_t> pids;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return pids;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Takes only names that are a number to the last character, which drops entries such as
        // "self" and "meminfo".
        if (end != entry->d_name && *end == '\0' && pid > 0) pids.push_back(pid_t(pid));
    }
    closedir(dir);
    // readdir promises no order; sorting makes KillProcessByName pick the lowest matching id.
    std::sort(pids.begin(), pids.end());
    return pids;
}

// File name of the process's program; empty when it cannot be read.
std::string ProgramName(pid_t pid) {
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no zero byte, so the path is built from the returned length.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    // A process that has ended since the listing, or whose link may not be read, gives an empty
    // name and so matches no real program name.
    if (n <= 0) return {};
    std::string path(target, size_t(n));
    const std::string deleted = " (deleted)";  // the program file was replaced while it runs
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int CountProcesses(const std::string& name) {
    int count = 0;
    for (pid_t pid : ProcessIds())
        if (ProgramName(pid) == name) ++count;
    return count;
}

bool KillProcessByName(const std::string& name) {
    for (pid_t pid : ProcessIds())
        if (ProgramName(pid) == name) return kill(pid, SIGKILL) == 0;
    return false;
}

bool StartProgram(const std::string& name, int* error) {
    const std::string path = GetExeDir() + name;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // Like a start without handle inheritance: the child gets only standard input and output,
    // not our sockets or the lock file of the single-instance check.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closes descriptors from 3 upwards in the child only; ours stay open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, so rc can go straight
    // to the caller.
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = rc;
        return false;
    }
    // An ended child stays a zombie until its parent waits for it. The pid is captured by value
    // because this function returns while the thread still waits, and a wait interrupted by a
    // signal is repeated.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (error) *error = 0;
    return true;
}
