#include "app/ProgramDialogs.h"

#include "calibration/CleanConfigPage.h"
#include "calibration/CalibrationWizardHost.h"
#include "historyview/InkWizardPage.h"
#include "patterns/PatternPrinting.h"
#include "settings/DevicePages.h"
#include "settings/OperatorDialogOpeners.h"
#include "settings/SetupWizardHost.h"
#include "settings/WizardPages.h"
#include "shell/CQuenloMFCDlg.h"
#include "shell/MainDialogRequests.h"

ProgramDialogs::ProgramDialogs(CQuenlo& window, platform::ui::UiLoop& loop, CQuenloMFCDlg& dialog,
                           MainDialogRequests& requests, platform::ui::UiPrompts* prompts)
{
    patterns_ = std::make_unique<PatternPrinting>(window, requests);
    openers_ = std::make_unique<OperatorDialogOpeners>(
        OperatorDialogOpeners::FromWindow(window, loop, dialog.GetSafeHwnd()));
    openers_->RegisterRequests(requests);
    WizardPageRegistry& pages = WizardPageRegistry::Program();
    RegisterSettingsPages(pages);
    RegisterDevicePages(pages);
    RegisterCleanConfigPage(pages);
    RegisterInkWizardPage(pages);
    wizard_ = std::make_unique<SetupWizardHost>(
        SetupWizardHost::FromWindow(window, loop, dialog.GetSafeHwnd(), prompts, &cleanSaveFlag_), pages);
    wizard_->RegisterRequests(requests);
    dialog.SetShowConfigWnd([this](int page) { wizard_->ShowConfigWnd(page); });
    CalibrationPageRegistry& calibrationPages = CalibrationPageRegistry::Program();
    RegisterCalibrationPages(calibrationPages);
    calibration_ = std::make_unique<CalibrationWizardHost>(
        CalibrationWizardHost::FromWindow(window, loop, dialog.GetSafeHwnd()), calibrationPages);
    calibration_->RegisterRequests(requests);
}

ProgramDialogs::~ProgramDialogs()
{
    wizard_.reset();
    calibration_.reset();
    patterns_.reset();
}
