#pragma once
// The thread rule of the UI models: they change only on the UI thread, and other threads read
// them only while holding the model's lock. A breach is a programming error: by default it is
// reported on standard error and the process aborts; tests may install a hook instead.
#include <functional>
#include <string_view>

namespace platform::ui {

using ThreadRuleHook = std::function<void(std::string_view what)>;

// Reports a breach of the thread rule (calls the hook, or aborts without one).
void ReportThreadRuleBreach(std::string_view what);

// Installs a hook for the life of a scope (tests).
class ScopedThreadRuleHook {
 public:
  explicit ScopedThreadRuleHook(ThreadRuleHook hook);
  ~ScopedThreadRuleHook();
  ScopedThreadRuleHook(const ScopedThreadRuleHook&) = delete;
  ScopedThreadRuleHook& operator=(const ScopedThreadRuleHook&) = delete;

 private:
  ThreadRuleHook previous_;
};

}  // namespace platform::ui
