#pragma once
// The open-file and save-file dialogs, shown through a prompt service: the display backend offers
// its interactive one as the default (platform/qt/QtUiLoop) and the program installs its own;
// tests install ScriptedFilePrompts. Only a process without any display has none: there every
// dialog cancels.

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/os/WideString.h"

struct FilePromptRequest {
    enum class Kind { Open, Save } kind;
    WString path;           // the file name field's start text
    WString initialFolder;
    WString filter;         // pairs of description and pattern, each ended by a zero character
    const void* owner;      // owner window of a save dialog, may be null
    size_t maxChars;        // the longest path the dialog can hand back
    bool confirmOverwrite;  // the save dialog asks before an existing file is replaced
    // Open only: several files may be chosen; the answer is then the folder followed by the
    // file names, each ended by a zero character (one file: its full path, as without).
    bool multiSelect;
};

class FilePromptService {
public:
    virtual ~FilePromptService() = default;
    // The chosen path, or nothing on Cancel.
    virtual std::optional<WString> AskForFile(const FilePromptRequest& request) = 0;
};

// Installs the service (null: none); returns the previous one. The caller keeps it alive.
FilePromptService* SetFilePromptService(FilePromptService* service);
// Installs the service only when none is installed; true when it was.
bool OfferFilePromptService(FilePromptService* service);
// Removes the service when it is the installed one (its owner is going).
void WithdrawFilePromptService(FilePromptService* service);

// On OK stores the chosen path in path and returns it; on Cancel path becomes empty text and
// nothing is returned. The path may hold up to 1040 characters.
std::optional<WString> ShowOpenFileDialog(WString& path, const WString& initialFolder, const WString& filter);

// On OK stores the chosen path in path; on Cancel, or when the choice is longer than the 128
// characters of the dialog's file name field, path becomes empty text.
void ShowSaveFileDialog(WString& path, const WString& initialFolder, const WString& filter,
                        const void* owner = nullptr);

// Scripted answers for tests: each dialog takes the next answer (nothing = Cancel; Cancel too
// when the script is used up) and is recorded.
class ScriptedFilePrompts : public FilePromptService {
public:
    void Answer(std::optional<WString> answer);
    std::optional<WString> AskForFile(const FilePromptRequest& request) override;
    std::vector<FilePromptRequest> Shown() const;

private:
    mutable std::mutex m_lock;
    std::deque<std::optional<WString>> m_answers;
    std::vector<FilePromptRequest> m_shown;
};
