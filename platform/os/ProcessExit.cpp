/*
 * Keeps the flushers and an optional exit hook behind one mutex, and on exit runs the flushers
 * before the hook or _exit.
 */
#include "platform/os/ProcessExit.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::mutex g_mutex;
// Built on first use, so registration also works while other files' globals are still being
// initialized.
std::vector<std::function<void()>>& Flushers() {
  static std::vector<std::function<void()>> flushers;
  return flushers;
}
ExitHook& Hook() {
  static ExitHook hook;
  return hook;
}

}  // namespace

void AddExitFlusher(std::function<void()> flusher) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Flushers().push_back(std::move(flusher));
}

ExitHook SetExitHook(ExitHook hook) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ExitHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

void ExitProcess(int code) {
  std::vector<std::function<void()>> flushers;
  ExitHook hook;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied so that flushers run unlocked: one that calls AddExitFlusher would otherwise
    // deadlock.
    flushers = Flushers();
    hook = Hook();
  }
  for (auto& f : flushers) f();
  // _exit does not write out stdio buffers.
  std::fflush(nullptr);
  if (hook) {
    hook(code);
    return;
  }
  ::_exit(code);
}

}  // namespace platform
