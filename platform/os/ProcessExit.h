#pragma once
// Ending the process: run the registered flushers (logs), then _exit(code). Tests install a hook
// that is called instead of _exit, so code that ends the process can be run inside a test.
#include <functional>

namespace platform {

using ExitHook = std::function<void(int code)>;

// Registers work done before the process ends (flushing logs and the like), in registration order.
void AddExitFlusher(std::function<void()> flusher);
// Installs the hook called in place of _exit; an empty hook restores _exit. Returns the old hook.
ExitHook SetExitHook(ExitHook hook);
// Flushes, then ends the process with the code. Returns only when a test hook is installed and
// returns, so callers must return right after it.
void ExitProcess(int code);

// Installs a hook for the life of a scope (tests).
class ScopedExitHook {
 public:
  explicit ScopedExitHook(ExitHook hook) : previous_(SetExitHook(std::move(hook))) {}
  ~ScopedExitHook() { SetExitHook(std::move(previous_)); }
  ScopedExitHook(const ScopedExitHook&) = delete;
  ScopedExitHook& operator=(const ScopedExitHook&) = delete;

 private:
  ExitHook previous_;
};

}  // namespace platform
