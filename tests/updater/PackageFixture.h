/*
 * Builds test archives by running a Python script as a child process, and flattens a folder into a
 * list of relative paths. Tests call MakePackage first, unpack the result, then compare Tree's
 * list with the one they expect.
 */
#pragma once
// Software packages written by Python's zipfile (make_package.py), and a program folder of its
// own for each test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/common/SpawnProgram.h"
#include "tests/BuildPaths.h"

inline bool MakePackage(const std::string& kind, const std::string& out, const std::string& extra = "")
{
    std::vector<std::string> argv{"python3", std::string(ZORVIK_SOURCE_DIR) + "/tests/updater/make_package.py", kind,
                                  out};
    // An empty extra is left out, so the script gets no blank third argument.
    if (!extra.empty()) argv.push_back(extra);
    const pid_t pid = testproc::Spawn(argv, false);
    if (pid < 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code has meaning only after a normal exit, so a script killed by a signal counts as
    // a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every path below the folder (folders with a trailing '/'), sorted.
inline void ListTree(const std::string& folder, const std::string& prefix, std::vector<std::string>& out)
{
    std::vector<platform::DirEntry> entries;
    platform::ListDir(folder, entries);
    for (const auto& e : entries) {
        if (e.isDir) {
            // The folder is listed before its contents, so an empty one still shows:
            // "empty/inner/" gives "empty/" and "empty/inner/".
            out.push_back(prefix + e.name + "/");
            ListTree(folder + e.name + "/", prefix + e.name + "/", out);
        } else {
            out.push_back(prefix + e.name);
        }
    }
}

// The folder must end in '/', because entry names are appended to it directly.
inline std::vector<std::string> Tree(const std::string& folder)
{
    std::vector<std::string> out;
    ListTree(folder, "", out);
    return out;
}
