#pragma once
// Prompt backend for tests: every prompt takes the next scripted answer of its kind (message
// boxes without one get their dismiss answer, dialogs without one cancel) and is recorded with
// the thread it was shown on.
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/Prompts.h"

namespace platform::ui {

struct ShownPrompt {
  enum class Kind { MessageBox, File, Folder } kind;
  MessageBoxRequest box;       // for MessageBox
  FilePromptRequest file{};    // for File
  FolderPromptRequest folder;  // for Folder
  std::thread::id thread;      // where it was shown
};

class ScriptedPrompts : public PromptBackend {
 public:
  void AnswerMessageBox(int answer);
  void AnswerFile(std::optional<std::u16string> path);
  void AnswerFolder(std::optional<std::u16string> folder);

  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::u16string> AskForFile(const FilePromptRequest& request) override;
  std::optional<std::u16string> AskForFolder(const FolderPromptRequest& request) override;

  std::vector<ShownPrompt> Shown() const;

 private:
  mutable std::mutex lock_;
  std::deque<int> boxAnswers_;
  std::deque<std::optional<std::u16string>> fileAnswers_;
  std::deque<std::optional<std::u16string>> folderAnswers_;
  std::vector<ShownPrompt> shown_;
};

}  // namespace platform::ui
