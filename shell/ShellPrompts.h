#pragma once
// The prompt service the dialog building blocks show their message boxes through. The program
// sets it once at start-up; without one the boxes are not shown (their answer is Cancel).
#include <cstdint>
#include <string>

#include "platform/ui/Prompts.h"

namespace shell {

void SetShellPrompts(platform::ui::UiPrompts* prompts);
platform::ui::UiPrompts* GetShellPrompts();
// IDCANCEL without a prompt service.
int ShellMessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags,
                    platform::ui::WindowHandle owner = 0);

}  // namespace shell
