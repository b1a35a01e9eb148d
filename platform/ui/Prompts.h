#pragma once
// The prompt service: message boxes, file dialogs and the folder browser. Any thread may ask;
// the prompt is shown on the UI thread and the caller waits for the answer. The backend shows
// it: the display backend's real boxes, or ScriptedPrompts in tests. UiPrompts is also the
// file-dialog service of platform/ui/FileDialogs.h (SetFilePromptService).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/FileDialogs.h"
#include "platform/ui/UiLoop.h"

namespace platform::ui {

// Message box styles and answers (the values the system's callers pass and test).
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_TOPMOST = 0x40000;
constexpr uint32_t kButtonMask = 0xF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  std::u16string text;
  std::u16string caption;
  uint32_t flags = MB_OK;
  WindowHandle owner = 0;
};

struct FolderPromptRequest {
  std::u16string title;
  std::u16string initialFolder;
  WindowHandle owner = 0;
};

// The answer of a box that is closed without a choice: Cancel, No for a Yes/No box, OK for an
// OK box.
int DismissAnswer(uint32_t flags);

class PromptBackend {
 public:
  virtual ~PromptBackend() = default;
  // All three run on the UI thread.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual std::optional<std::u16string> AskForFile(const FilePromptRequest& request) = 0;
  virtual std::optional<std::u16string> AskForFolder(const FolderPromptRequest& request) = 0;
};

class UiPrompts : public FilePromptService {
 public:
  UiPrompts(UiLoop& loop, PromptBackend& backend) : loop_(loop), backend_(backend) {}

  // IDOK, IDCANCEL, IDYES or IDNO; the dismiss answer when the UI loop has ended.
  int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags,
                 WindowHandle owner = 0);
  // The chosen folder, or nothing on Cancel.
  std::optional<std::u16string> BrowseForFolder(const FolderPromptRequest& request);
  std::optional<WString> AskForFile(const FilePromptRequest& request) override;

 private:
  UiLoop& loop_;
  PromptBackend& backend_;
};

}  // namespace platform::ui
