/*
 * Hands each prompt to the UI thread through the loop's Send; the lambda writes the backend's
 * answer into a local of the caller.
 */
#include "platform/ui/Prompts.h"

namespace platform::ui {

int DismissAnswer(uint32_t flags) {
  switch (flags & kButtonMask) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    default:
      return IDCANCEL;
  }
}

int UiPrompts::MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags,
                          WindowHandle owner) {
  const MessageBoxRequest request{text, caption, flags, owner};
  // Remains the answer if Send does not run the lambda. Flags 0x24 (MB_YESNO with MB_ICONQUESTION)
  // mask to 4, which gives IDNO.
  int answer = DismissAnswer(flags);
  loop_.Send([&] { answer = backend_.ShowMessageBox(request); });
  return answer;
}

std::optional<std::u16string> UiPrompts::BrowseForFolder(const FolderPromptRequest& request) {
  std::optional<std::u16string> answer;
  loop_.Send([&] { answer = backend_.AskForFolder(request); });
  return answer;
}

std::optional<WString> UiPrompts::AskForFile(const FilePromptRequest& request) {
  std::optional<WString> answer;
  loop_.Send([&] { answer = backend_.AskForFile(request); });
  return answer;
}

}  // namespace platform::ui
