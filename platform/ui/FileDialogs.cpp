/*
 * Routes file dialogs to one process-wide prompt service held in an atomic pointer. The two Show
 * functions build a request, Ask passes it to the service, and the outcome is written back to the
 * caller's path. ScriptedFilePrompts is a service that answers from a queue.
 */
#include "platform/ui/FileDialogs.h"

#include <atomic>

namespace {

std::atomic<FilePromptService*> g_service{nullptr};

constexpr size_t kOpenPathChars = 1040;
constexpr size_t kSavePathChars = 128;

std::optional<WString> Ask(const FilePromptRequest& request) {
    FilePromptService* service = g_service.load();
    if (service == nullptr) return std::nullopt;
    auto answer = service->AskForFile(request);
    // An overlong answer is dropped whole, not cut, so callers see it as Cancel; exactly maxChars
    // still passes.
    if (answer && answer->size() > request.maxChars) return std::nullopt;  // does not fit the field
    return answer;
}

}  // namespace

FilePromptService* SetFilePromptService(FilePromptService* service) { return g_service.exchange(service); }

bool OfferFilePromptService(FilePromptService* service) {
    FilePromptService* none = nullptr;
    // Compare and install are one atomic step, so of two simultaneous offers just one succeeds.
    return g_service.compare_exchange_strong(none, service);
}

void WithdrawFilePromptService(FilePromptService* service) {
    FilePromptService* expected = service;
    // Leaves a service installed by someone else in place.
    g_service.compare_exchange_strong(expected, nullptr);
}

std::optional<WString> ShowOpenFileDialog(WString& path, const WString& initialFolder, const WString& filter) {
    // The request takes its own copy of path, which is overwritten below.
    const FilePromptRequest request{FilePromptRequest::Kind::Open, path, initialFolder, filter, nullptr,
                                    kOpenPathChars, false, false};
    auto chosen = Ask(request);
    path = chosen ? *chosen : WString();
    return chosen;
}

void ShowSaveFileDialog(WString& path, const WString& initialFolder, const WString& filter, const void* owner) {
    const FilePromptRequest request{FilePromptRequest::Kind::Save, path, initialFolder, filter, owner,
                                    kSavePathChars, true, false};
    auto chosen = Ask(request);
    path = chosen ? *chosen : WString();
}

void ScriptedFilePrompts::Answer(std::optional<WString> answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(std::move(answer));
}

std::optional<WString> ScriptedFilePrompts::AskForFile(const FilePromptRequest& request) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Recorded before the queue is checked, so a dialog shown after the script ran out still
    // appears in Shown().
    m_shown.push_back(request);
    if (m_answers.empty()) return std::nullopt;
    auto answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

std::vector<FilePromptRequest> ScriptedFilePrompts::Shown() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shown;
}
