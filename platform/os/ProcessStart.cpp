/*
 * Launches programs with posix_spawn, either with arguments and our environment or in a new
 * session with an edited environment. Both routes close descriptors from 3 up in the child and, on
 * success, pass its id to a detached thread that waits for it. Without that wait an ended child
 * would stay a zombie while this process runs.
 */
#include "platform/os/ProcessStart.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

bool StartProcess(const std::vector<std::string>& argv, int* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = EINVAL;
    return false;
  }
  std::vector<char*> args;
  // The array borrows the buffers of argv's strings, which must stay unchanged until the spawn
  // returns.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // The spawn functions return the error number directly, so errno is not consulted.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = rc;
    return false;
  }
  ReapInBackground(pid);
  if (error) *error = 0;
  return true;
}

bool StartDetachedProgram(const std::string& path, const std::string& variable, const std::string* value,
                          int* error) {
  if (path.empty()) {
    if (error) *error = EINVAL;
    return false;
  }
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) {
    // The '=' check demands the whole name: for variable "FOO", "FOO=1" is dropped and "FOOBAR=1"
    // stays.
    const bool named = !variable.empty() && std::strncmp(*e, variable.c_str(), variable.size()) == 0 &&
                       (*e)[variable.size()] == '=';
    if (!named) envp.push_back(*e);
  }
  // Declared outside the block because envp keeps a pointer into its buffer until the spawn.
  std::string added;
  if (value && !variable.empty()) {
    added = variable + "=" + *value;
    envp.push_back(added.data());
  }
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A new session has no controlling terminal, so closing ours does not hang up the child.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error) *error = rc;
  if (rc != 0) return false;
  ReapInBackground(pid);
  return true;
}

}  // namespace platform
