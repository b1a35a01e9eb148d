/*
 * Hands the page registry three builders, one per page number; a page object comes into being when
 * its builder is called, from the values in the context it is given.
 */
#include "settings/MachinePages.h"

#include "settings/CAdvancedConfigWnd.h"
#include "settings/CAdvancedSetupWnd.h"
#include "settings/CConfigWnd.h"
#include "settings/CInkConfigWnd.h"
#include "settings/WizardPages.h"

void RegisterMachinePages(WizardPageRegistry& registry) {
    registry.Register(CConfigWnd::kPrintPage, [](const WizardPageContext& context) {
        auto page = std::make_unique<CAdvancedSetupWnd>(*context.loop, context.vsdNames);
        // The group count is set before the page is wrapped, because the move into MakeWizardPage
        // leaves the local pointer empty.
        page->SetHeadGroupCount(context.headGroupCount);
        return MakeWizardPage(std::move(page));
    });
    registry.Register(CConfigWnd::kMotorPage, [](const WizardPageContext& context) {
        return MakeWizardPage(std::make_unique<CAdvancedConfigWnd>(*context.loop));
    });
    registry.Register(CConfigWnd::kInkOrderPage, [](const WizardPageContext& context) {
        // The loop pointer is dereferenced unchecked, here as in the other builders, so the
        // context must carry one.
        auto page = std::make_unique<CInkConfigWnd>(*context.loop, context.modelHeadCount, context.totalHeadCount);
        page->SetColorNames(context.colourNames);
        return MakeWizardPage(std::move(page));
    });
}
