/*
 * Keeps one process-wide, unowned pointer to the prompt service in an atomic and forwards message
 * boxes to it.
 */
#include "shell/ShellPrompts.h"

#include <atomic>

namespace shell {
namespace {
std::atomic<platform::ui::UiPrompts*> g_prompts{nullptr};
}  // namespace

void SetShellPrompts(platform::ui::UiPrompts* prompts) { g_prompts = prompts; }
platform::ui::UiPrompts* GetShellPrompts() { return g_prompts.load(); }

int ShellMessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags,
                    platform::ui::WindowHandle owner) {
  // Loaded once, so the null test and the call use the same pointer.
  platform::ui::UiPrompts* prompts = g_prompts.load();
  if (prompts == nullptr) return platform::ui::IDCANCEL;
  return prompts->MessageBox(text, caption, flags, owner);
}

}  // namespace shell
