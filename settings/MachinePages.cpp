#include "settings/MachinePages.h"

#include "settings/CAdvancedConfigWnd.h"
#include "settings/CAdvancedSetupWnd.h"
#include "settings/CConfigWnd.h"
#include "settings/WizardPages.h"

void RegisterMachinePages(WizardPageRegistry& registry) {
    registry.Register(CConfigWnd::kPrintPage, [](const WizardPageContext& context) {
        auto page = std::make_unique<CAdvancedSetupWnd>(*context.loop, context.vsdNames);
        page->SetHeadGroupCount(context.headGroupCount);
        return MakeWizardPage(std::move(page));
    });
    registry.Register(CConfigWnd::kMotorPage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<CAdvancedConfigWnd>(*context.loop));
    });
}
