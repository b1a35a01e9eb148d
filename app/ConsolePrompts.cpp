/*
 * Answers the window's prompts at once without a display, so the calling thread does not wait for
 * an operator; only the box's text is passed on.
 */
#include "app/ConsolePrompts.h"

#include "platform/os/TextCodec.h"

int ConsolePrompts::ShowMessageBox(const platform::ui::MessageBoxRequest& request)
{
    if (print_) print_(platform::Utf16ToUtf8(request.text));
    return platform::ui::DismissAnswer(request.flags);
}

std::optional<std::u16string> ConsolePrompts::AskForFile(const FilePromptRequest&) { return std::nullopt; }

std::optional<std::u16string> ConsolePrompts::AskForFolder(const platform::ui::FolderPromptRequest&)
{
    return std::nullopt;
}
