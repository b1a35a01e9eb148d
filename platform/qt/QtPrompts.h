#pragma once
// The interactive prompt backend: message boxes, open and save file dialogs and the folder
// browser as Qt dialogs, shown modally on the GUI thread (UiPrompts carries workers' requests
// there). Message boxes take the control skin; the file and folder dialogs are made with
// g_skinSuppressed set and keep the plain look. Button texts follow the GUI thread's UI language
// (1033 English, otherwise Chinese).
#include <QString>

#include "platform/ui/Prompts.h"


namespace platform::qt {

class QtPrompts : public platform::ui::PromptBackend {
 public:
  int ShowMessageBox(const platform::ui::MessageBoxRequest& request) override;
  std::optional<std::u16string> AskForFile(const FilePromptRequest& request) override;
  std::optional<std::u16string> AskForFolder(const platform::ui::FolderPromptRequest& request) override;
};

// The Qt file dialog filter for pairs of description and pattern, each ended by a zero
// character ("Pictures\0*.bmp;*.png\0" -> "Pictures (*.bmp *.png)"), one filter per line.
QString FileDialogFilter(const std::u16string& pairs);

}  // namespace platform::qt
