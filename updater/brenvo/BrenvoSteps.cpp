#include "updater/brenvo/BrenvoSteps.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr char kWaitPidVariable[] = "BRENVO_WAIT_PID";

bool ProcessAlive(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    // An ended child its parent has not reaped yet still has an entry: state 'Z'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace

WaitResult WaitForProgramEnd(std::chrono::milliseconds limit)
{
    const char* text = std::getenv(kWaitPidVariable);
    if (!text || !*text) return WaitResult::NoProcess;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (*end != '\0' || pid <= 1) return WaitResult::NoProcess;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ProcessAlive(static_cast<pid_t>(pid))) {
        if (std::chrono::steady_clock::now() >= deadline) return WaitResult::StillRunning;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WaitResult::Ended;
}

std::string ReadProgramName(const std::string& programFolder, std::string& why)
{
    why.clear();
    std::ifstream file(programFolder + "exe_name.txt", std::ios::binary);
    if (!file) {
        why = "exe_name.txt missing";
        return kDefaultProgramName;
    }
    // One byte more than the buffer tells a full buffer from a longer name.
    std::vector<char> buffer(kProgramNameBuffer + 1, '\0');
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t count = static_cast<size_t>(file.gcount());
    const std::string name(buffer.data(), strnlen(buffer.data(), count));
    if (count >= kProgramNameBuffer) {
        why = "exe_name.txt holds 256 bytes or more";
        return kDefaultProgramName;
    }
    if (name.empty()) {
        why = "exe_name.txt empty";
        return kDefaultProgramName;
    }
    if (name == "." || name == ".." || name.find('/') != std::string::npos) {
        why = "exe_name.txt names no file beside the program";
        return kDefaultProgramName;
    }
    return name;
}

bool StartProgramDetached(const std::string& path, std::string& why)
{
    std::vector<char*> envp;
    const size_t prefix = std::strlen(kWaitPidVariable);
    for (char** e = environ; e && *e; ++e)
        if (!(std::strncmp(*e, kWaitPidVariable, prefix) == 0 && (*e)[prefix] == '=')) envp.push_back(*e);
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = "cannot start " + path + ": " + std::strerror(rc);
        return false;
    }
    return true;
}
