#pragma once
// What the program adds above the main dialog: the pattern gate and printer, the operator dialogs
// opened by requests, the calibration and setup wizards with their pages. Made once the request
// table exists and gone before it (and before the window).
#include <memory>

#include "platform/ui/UiLoop.h"

class CQuenlo;
class CQuenloMFCDlg;
class MainDialogRequests;
class OperatorDialogOpeners;
class JobSettingsOpener;
class PatternPrinting;
class SetupWizardHost;
class WaveEditorOpener;
class ProgramCommands;
class CalibrationWizardHost;
namespace platform::ui {
class UiPrompts;
}

class ProgramDialogs {
public:
    ProgramDialogs(CQuenlo& window, platform::ui::UiLoop& loop, CQuenloMFCDlg& dialog, MainDialogRequests& requests,
                 platform::ui::UiPrompts* prompts);
    ~ProgramDialogs();
    ProgramDialogs(const ProgramDialogs&) = delete;
    ProgramDialogs& operator=(const ProgramDialogs&) = delete;

private:
    bool cleanSaveFlag_ = false;
    std::unique_ptr<PatternPrinting> patterns_;
    std::unique_ptr<OperatorDialogOpeners> openers_;
    std::unique_ptr<JobSettingsOpener> jobSettings_;
    std::unique_ptr<CalibrationWizardHost> calibration_;
    std::unique_ptr<WaveEditorOpener> waveEditor_;
    std::unique_ptr<ProgramCommands> commands_;  // its openers use the windows above
    std::unique_ptr<SetupWizardHost> wizard_;  // last: its wizard goes first
};
