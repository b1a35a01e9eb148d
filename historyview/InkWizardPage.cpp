/*
 * Registers a function that builds a new ink statistics dialog for the wizard and ties the page's
 * onInkQuantity to loading its figures.
 */
#include "historyview/InkWizardPage.h"

#include "historyview/CPrintInkDlg.h"
#include "settings/WizardPages.h"

void RegisterInkWizardPage(WizardPageRegistry& registry) {
    registry.Register(kWizardInkQuantityPage, [](const WizardPageContext& context) {
        auto page = std::make_unique<CPrintInkDlg>(*context.loop, nullptr, context.prompts);
        // Taken before the move empties page. The callback keeps this bare pointer, so it may run
        // only while the dialog is alive.
        CPrintInkDlg* ink = page.get();
        WizardPage out = MakeWizardPage(std::move(page));
        out.onInkQuantity = [ink] { ink->LoadInkStatistics(); };
        return out;
    });
}
