/*
 * Sends each breach to one process-wide hook, or prints it and aborts when none is set.
 */
#include "platform/ui/UiThreadCheck.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace platform::ui {
namespace {

std::mutex g_hookLock;
ThreadRuleHook g_hook;

}  // namespace

void ReportThreadRuleBreach(std::string_view what) {
  ThreadRuleHook hook;
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    // Copied so that the hook runs without g_hookLock and may itself install another hook.
    hook = g_hook;
  }
  if (hook) {
    hook(what);
    return;
  }
  std::fprintf(stderr, "UI thread rule broken: %s\n", std::string(what).c_str());
  std::fflush(stderr);
  std::abort();
}

ScopedThreadRuleHook::ScopedThreadRuleHook(ThreadRuleHook hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  previous_ = std::move(g_hook);
  g_hook = std::move(hook);
}

ScopedThreadRuleHook::~ScopedThreadRuleHook() {
  std::lock_guard<std::mutex> guard(g_hookLock);
  // Restores the hook found at construction, so nested scopes must end in reverse order.
  g_hook = std::move(previous_);
}

}  // namespace platform::ui
