/*
 * Shows a warning in a message box, converting the UTF-8 text to UTF-16 first.
 */
#include "waveform/WaveEditorMessages.h"

#include "platform/os/TextCodec.h"

using namespace platform::ui;

void ShowWaveWarning(UiPrompts* prompts, const std::string& text) {
    if (prompts == nullptr) return;
    prompts->MessageBox(platform::Utf8ToUtf16(text), u"警告", MB_OKCANCEL | MB_TOPMOST);
}
