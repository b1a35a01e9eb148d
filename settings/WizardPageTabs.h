#pragma once
// The page switching both wizards share: pages are added to the tab sheet in the order of first
// use, so a page-to-tab map finds a page's tab and a tab's page; each tab keeps the title the
// wizard's title line shows with it. Pages without a dialog of their own get an empty one.
// UI thread only.
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/TabSheet.h"

class WizardPageTabs {
public:
    CTabSheet& Sheet() { return sheet_; }
    // The page's dialog becomes the next tab (its window made from its template) and is shown.
    void Add(int page, platform::ui::Dialog& dialog, const std::u16string& label, const std::u16string& title);
    // -1 for a page not added.
    int TabOf(int page) const;
    // The page of the sheet's current tab; -1 when no page has it.
    int PageOfCurrentTab() const;
    // The page's tab becomes current and its title goes into the owner's control titleId. The
    // owner takes the size of its template, larger where the page's shown controls need more.
    void Select(int page, platform::ui::Dialog& owner, int titleId);

private:
    void FitPage(platform::ui::Dialog& page, platform::ui::Dialog& owner, int titleId);

    CTabSheet sheet_;
    // The owner's window, sheet and title as its template made them; set on the first fit.
    bool based_ = false;
    platform::ui::UiRect baseWindow_{}, baseSheet_{}, baseTitle_{}, basePage_{};
    std::vector<std::u16string> titles_;
    std::map<int, int> tabOf_;
};

// A page whose dialog is not part of the program yet.
class EmptyWizardPage : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 63090;
    explicit EmptyWizardPage(platform::ui::UiLoop& loop) : Dialog(loop, kTemplateId) {}
    void OnOK() override {}
    void OnCancel() override {}
};
