#pragma once
// Runs the built update tool as a real process in a program folder of its own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/FileIO.h"
#include "platform/os/Files.h"

extern char** environ;

namespace brenvo_test {

// Starts argv with `extra` added to this process's environment; -1 on failure.
inline pid_t SpawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& extra)
{
    // `extra` replaces a variable of the same name.
    const auto replaced = [&](const char* e) {
        for (const std::string& x : extra) {
            const size_t eq = x.find('=');
            if (eq != std::string::npos && std::strncmp(e, x.c_str(), eq + 1) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "BRENVO_WAIT_PID=", 16) != 0 && !replaced(*e)) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) == 0 ? pid : -1;
}

inline int WaitExit(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The id of a process that has ended and been reaped.
inline pid_t EndedProcessId()
{
    const pid_t pid = SpawnWith({"true"}, {});
    WaitExit(pid);
    return pid;
}

// Polls for a file the started program writes; gives its text or "" when none came.
inline std::string WaitForFile(const std::string& path, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::IsFile(path)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return ReadTextFile(path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

// A program that writes `text` to "started.txt" beside itself.
inline std::string MarkerProgram(const std::string& text)
{
    return "#!/bin/sh\nprintf '" + text + "' > \"$(dirname \"$0\")/started.txt\"\n";
}

}  // namespace brenvo_test
