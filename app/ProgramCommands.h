#pragma once
// The main dialog's command map with the program's windows behind it: the history dialogs, the
// board upgrade, the waveform editor, the job settings, and popups shown as Qt menus at the mouse.
#include <functional>
#include <memory>

#include "platform/ui/UiLoop.h"

class CQuenlo;
class CQuenloMFCDlg;
class MainDialogCommands;
class MainDialogRequests;
namespace platform::ui {
class UiPrompts;
}

class ProgramCommands {
public:
    ProgramCommands(CQuenlo& window, platform::ui::UiLoop& loop, CQuenloMFCDlg& dialog, MainDialogRequests& requests,
                    platform::ui::UiPrompts* prompts);
    ~ProgramCommands();
    ProgramCommands(const ProgramCommands&) = delete;
    ProgramCommands& operator=(const ProgramCommands&) = delete;

    MainDialogCommands& Commands() { return *commands_; }

private:
    std::unique_ptr<MainDialogCommands> commands_;
};
