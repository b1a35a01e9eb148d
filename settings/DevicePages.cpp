/*
 * Registers one factory for each of three wizard pages; a page's dialog is created when its
 * factory runs, not at registration.
 */
#include "settings/DevicePages.h"

#include "settings/CConfigWnd.h"
#include "settings/MediaPage.h"
#include "settings/PeripheralTestPage.h"
#include "settings/ProtectPage.h"

void RegisterDevicePages(WizardPageRegistry& registry) {
    // The factories dereference context.loop, so it must be set by then; only the I/O test page
    // also receives the prompts.
    registry.Register(CConfigWnd::kMaterialPage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<CPaperWidthDlg>(*context.loop));
    });
    registry.Register(CConfigWnd::kIoTestPage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<CPeripheralTestDlg>(*context.loop, context.prompts));
    });
    registry.Register(CConfigWnd::kMoisturePage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<CPrinterProtect>(*context.loop));
    });
}
