#pragma once
// The prompt backend of the windowless program: a box's text goes to the status output and gets
// the answer of a box closed without a choice (No, Cancel or OK); file and folder dialogs cancel.
#include <functional>
#include <string>

#include "platform/ui/Prompts.h"

class ConsolePrompts : public platform::ui::PromptBackend {
public:
    using PrintFn = std::function<void(const std::string&)>;

    explicit ConsolePrompts(PrintFn print) : print_(std::move(print)) {}

    int ShowMessageBox(const platform::ui::MessageBoxRequest& request) override;
    std::optional<std::u16string> AskForFile(const FilePromptRequest& request) override;
    std::optional<std::u16string> AskForFolder(const platform::ui::FolderPromptRequest& request) override;

private:
    PrintFn print_;
};
