#include "settings/WizardPageTabs.h"

#include "platform/ui/DialogConstants.h"

void WizardPageTabs::Add(int page, platform::ui::Dialog& dialog, const std::u16string& label,
                         const std::u16string& title) {
    sheet_.AddPage(label, &dialog, uint32_t(dialog.GetTemplateId()), -1);
    dialog.ShowWindow(platform::ui::SW_SHOWNORMAL);
    titles_.push_back(title);
    tabOf_[page] = int(titles_.size()) - 1;
}

int WizardPageTabs::TabOf(int page) const {
    const auto it = tabOf_.find(page);
    return it != tabOf_.end() ? it->second : -1;
}

int WizardPageTabs::PageOfCurrentTab() const {
    const int tab = sheet_.GetCurPage();
    for (const auto& [page, index] : tabOf_)
        if (index == tab) return page;
    return -1;
}

void WizardPageTabs::Select(int page, platform::ui::Dialog& owner, int titleId) {
    const int tab = tabOf_.at(page);
    sheet_.SetCurPage(tab);
    owner.SetDlgItemText(titleId, titles_.at(size_t(tab)));
}
