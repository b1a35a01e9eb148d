/*
 * Registers the factory of the cleaning page, which gives the dialog its table and refills the
 * step list whenever the onShow hook runs.
 */
#include "calibration/CleanConfigPage.h"

#include "calibration/CCleanConfigWnd.h"
#include "settings/CConfigWnd.h"

void RegisterCleanConfigPage(WizardPageRegistry& registry) {
    registry.Register(CConfigWnd::kCleanPage, [](const WizardPageContext& context) {
        auto page = std::make_unique<CCleanConfigWnd>(*context.loop, context.prompts, context.modelHeadCount);
        page->SetTable(context.cleanTable);
        CCleanConfigWnd* raw = page.get();
        WizardPage out = MakeWizardPage(std::move(page));
        out.onShow = [raw] {
            // The hook may run before the window exists, when there is no list to fill.
            if (raw->GetSafeHwnd() != 0) raw->FillStepList();
        };
        return out;
    });
}
