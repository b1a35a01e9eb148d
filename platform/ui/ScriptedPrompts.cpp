/*
 * Plays back prompt answers queued in advance, in first-in, first-out order, with a separate queue
 * for each kind of prompt. Each prompt is recorded before its answer is looked up, so one that
 * finds its queue empty still appears in Shown. A single mutex covers the queues and the record,
 * which lets a test thread script and inspect while prompts arrive on another thread.
 */
#include "platform/ui/ScriptedPrompts.h"

namespace platform::ui {

void ScriptedPrompts::AnswerMessageBox(int answer) {
  std::lock_guard<std::mutex> guard(lock_);
  boxAnswers_.push_back(answer);
}

void ScriptedPrompts::AnswerFile(std::optional<std::u16string> path) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty optional scripts an explicit cancel, which takes its turn in the queue like a path
  // does.
  fileAnswers_.push_back(std::move(path));
}

void ScriptedPrompts::AnswerFolder(std::optional<std::u16string> folder) {
  std::lock_guard<std::mutex> guard(lock_);
  folderAnswers_.push_back(std::move(folder));
}

int ScriptedPrompts::ShowMessageBox(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  ShownPrompt shown{ShownPrompt::Kind::MessageBox, request, {}, {}, std::this_thread::get_id()};
  shown_.push_back(std::move(shown));
  if (boxAnswers_.empty()) return DismissAnswer(request.flags);
  const int answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  return answer;
}

std::optional<std::u16string> ScriptedPrompts::AskForFile(const FilePromptRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  shown_.push_back(ShownPrompt{ShownPrompt::Kind::File, {}, request, {}, std::this_thread::get_id()});
  if (fileAnswers_.empty()) return std::nullopt;
  // Moved out first, because pop_front destroys the element.
  auto answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

std::optional<std::u16string> ScriptedPrompts::AskForFolder(const FolderPromptRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  shown_.push_back(ShownPrompt{ShownPrompt::Kind::Folder, {}, {}, request, std::this_thread::get_id()});
  if (folderAnswers_.empty()) return std::nullopt;
  auto answer = std::move(folderAnswers_.front());
  folderAnswers_.pop_front();
  return answer;
}

std::vector<ShownPrompt> ScriptedPrompts::Shown() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Returns a copy, so the caller can walk it while further prompts are being recorded.
  return shown_;
}

}  // namespace platform::ui
