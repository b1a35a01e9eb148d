/*
 * Enters this folder's page factories into the registry; a dialog is built only when its factory
 * is called, from that call's context. RegisterMachinePages runs first, so for an equal page
 * number the factories here would win.
 */
#include "settings/CNormalSenserConfigWnd.h"
#include "settings/MachinePages.h"
#include "settings/COthersConfigWnd.h"
#include "settings/CConfigWnd.h"
#include "settings/WizardPages.h"

void RegisterSettingsPages(WizardPageRegistry& registry) {
    RegisterMachinePages(registry);
    registry.Register(CConfigWnd::kOtherPage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<COthersConfigWnd>(*context.loop, context.prompts));
    });
    registry.Register(CConfigWnd::kSensorPage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<CNormalSenserConfigWnd>(*context.loop));
    });
}
