/*
 * Builds the operator windows above the main dialog and ties them to its requests. The parts take
 * what they need from the window, and those with requests of their own register them. The page
 * registries are filled before the hosts that take them, and the command map comes last because
 * its openers call parts made earlier. The destructor starts with that map, so its openers go
 * before the parts they use.
 */
#include "app/ProgramDialogs.h"

#include "app/ProgramCommands.h"
#include "calibration/CMoveTestDlg.h"
#include "calibration/CleanConfigPage.h"
#include "calibration/CalibrationWizardHost.h"
#include "calibration/HorizontalCalibrationPages.h"
#include "historyview/InkWizardPage.h"
#include "patterns/PatternPrinting.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/ui/DialogHost.h"
#include "settings/DevicePages.h"
#include "settings/JobSettingsOpener.h"
#include "settings/NozzleDiscardForJob.h"
#include "settings/OperatorDialogOpeners.h"
#include "settings/SetupWizardHost.h"
#include "settings/WizardPages.h"
#include "shell/CQuenloMFCDlg.h"
#include "shell/MainDialogCommands.h"
#include "shell/MainDialogRequests.h"
#include "waveform/WaveEditorOpener.h"

ProgramDialogs::ProgramDialogs(CQuenlo& window, platform::ui::UiLoop& loop, CQuenloMFCDlg& dialog,
                           MainDialogRequests& requests, platform::ui::UiPrompts* prompts)
{
    patterns_ = std::make_unique<PatternPrinting>(window, requests);
    openers_ = std::make_unique<OperatorDialogOpeners>(
        OperatorDialogOpeners::FromWindow(window, loop, dialog.GetSafeHwnd()));
    openers_->RegisterRequests(requests);
    JobSettingsOpener::Sources jobSources = JobSettingsOpener::FromWindow(window, loop, dialog.GetSafeHwnd());
    // The picker is a kit window: on a display it gets a maximised, frameless Qt window (its
    // own close button is the only way out, so the modal run always ends).
    if (platform::ui::GetDialogHost())
        jobSources.showKitWindow = [](platform::ui::UiWindowModel& model) -> std::shared_ptr<void> {
            // The caller gets only a shared_ptr<void>, but that keeps the right deleter, so the Qt
            // window goes with the last copy.
            auto shown = std::make_shared<platform::qt::QtKitWindow>(model);
            // Flags and modality are set before Show, because Qt hides a visible window whose
            // flags change and applies a new modality only when the window is next shown.
            shown->Window().setWindowFlag(Qt::FramelessWindowHint);
            shown->Window().setWindowModality(Qt::ApplicationModal);
            shown->Show();
            shown->Window().showMaximized();
            return shown;
        };
    jobSettings_ = std::make_unique<JobSettingsOpener>(std::move(jobSources));
    jobSettings_->RegisterRequests(requests);
    window.SetNozzleDiscardSource(NozzleDiscardTableForJob);
    WizardPageRegistry& pages = WizardPageRegistry::Program();
    RegisterSettingsPages(pages);
    RegisterDevicePages(pages);
    RegisterCleanConfigPage(pages);
    RegisterMoveTestPage(pages);
    RegisterInkWizardPage(pages);
    // The host gets the address of cleanSaveFlag_, which is declared before wizard_ and so
    // outlives it.
    wizard_ = std::make_unique<SetupWizardHost>(
        SetupWizardHost::FromWindow(window, loop, dialog.GetSafeHwnd(), prompts, &cleanSaveFlag_), pages);
    wizard_->RegisterRequests(requests);
    dialog.SetShowConfigWnd([this](int page) { wizard_->ShowConfigWnd(page); });
    CalibrationPageRegistry& calibrationPages = CalibrationPageRegistry::Program();
    RegisterCalibrationPages(calibrationPages);
    RegisterHorizontalCalibrationPages(calibrationPages);
    calibration_ = std::make_unique<CalibrationWizardHost>(
        CalibrationWizardHost::FromWindow(window, loop, dialog.GetSafeHwnd()), calibrationPages);
    calibration_->RegisterRequests(requests);
    waveEditor_ = std::make_unique<WaveEditorOpener>(
        WaveEditorOpener::FromWindow(window, loop, dialog.GetSafeHwnd(), prompts));
    commands_ = std::make_unique<ProgramCommands>(window, loop, dialog, requests, prompts);
    // ProgramCommands does not make these two windows, so their openers are filled in here; both
    // find their part through this when called.
    commands_->Commands().GetOpeners().waveEditor = [this] { waveEditor_->Open(); };
    commands_->Commands().GetOpeners().jobSettings = [this] { jobSettings_->ShowJobSettingsDialog(); };
}

// What is not reset here goes with the members, in reverse order of declaration: jobSettings_,
// then openers_.
ProgramDialogs::~ProgramDialogs()
{
    commands_.reset();  // waits for an import still writing
    waveEditor_.reset();  // joins an upload still running
    wizard_.reset();
    calibration_.reset();
    patterns_.reset();
}
