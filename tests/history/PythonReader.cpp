/*
 * Runs a Python script as a child process and returns its standard output as parsed JSON. The
 * output goes to a scratch file that is read only after the child has ended, so a long output
 * cannot block it as a full pipe would. A step that fails adds a test failure and returns a null
 * value, so the calling test runs on.
 */
#include "PythonReader.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/os/Files.h"
#include "tests/BuildPaths.h"

extern char** environ;

Json::Value RunPythonJson(const std::string& script, const std::vector<std::string>& arguments,
                          const std::string& scratch, const std::string& what)
{
    std::vector<std::string> argv{"python3", std::string(ZORVIK_SOURCE_DIR) + "/tests/" + script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers refer to the strings in argv, which must not change until the spawn.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "python3 could not be started";
        return {};
    }
    int status = 0;
    // A signal may interrupt the wait; without the retry, status would not be the child's.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << what << " failed";
        return {};
    }
    std::string text;
    platform::ReadFile(scratch, text);
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        ADD_FAILURE() << what << ": output does not parse: " << errors;
        return {};
    }
    return root;
}

Json::Value ReadWithPython(const std::string& kind, const std::string& path, const std::string& scratch)
{
    return RunPythonJson("history/history_reader.py", {kind, path}, scratch, "history_reader.py on " + path);
}
