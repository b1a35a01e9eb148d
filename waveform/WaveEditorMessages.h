#pragma once
// The editor's message boxes: Chinese text, caption "警告", OK and Cancel, kept on top; the
// answer is not used. Without a prompt service the box is left out.
#include <string>

#include "platform/ui/Prompts.h"

void ShowWaveWarning(platform::ui::UiPrompts* prompts, const std::string& text);
