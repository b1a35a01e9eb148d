/*
 * Maps page numbers to the tabs of one sheet and fits the owner window to the page shown. Add
 * appends the tab, its title and the map entry together, so a tab's index is also its index in
 * titles_. Select needs a page that was added before; it switches the tab, sets the title and lets
 * FitPage resize owner, sheet and title line.
 */
#include "settings/WizardPageTabs.h"

#include <algorithm>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogControls.h"

void WizardPageTabs::Add(int page, platform::ui::Dialog& dialog, const std::u16string& label,
                         const std::u16string& title) {
    sheet_.AddPage(label, &dialog, uint32_t(dialog.GetTemplateId()), -1);
    dialog.ShowWindow(platform::ui::SW_SHOWNORMAL);
    titles_.push_back(title);
    // Holds only while Add alone puts pages into the sheet; a page added through Sheet() would
    // shift the tabs against titles_.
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
    // Throws std::out_of_range for a page that was not added; TabOf tells beforehand.
    const int tab = tabOf_.at(page);
    sheet_.SetCurPage(tab);
    owner.SetDlgItemText(titleId, titles_.at(size_t(tab)));
    if (platform::ui::Dialog* shown = sheet_.GetPage(tab)) FitPage(*shown, owner, titleId);
}

void WizardPageTabs::FitPage(platform::ui::Dialog& page, platform::ui::Dialog& owner, int titleId) {
    using platform::ui::UiRect;
    platform::ui::TabControl* tab = sheet_.GetControl();
    platform::ui::DialogControl* title = owner.GetDlgItem(titleId);
    if (tab == nullptr || page.GetSafeHwnd() == 0) return;
    // Measured once, before the first growth. Later fits add to these sizes and not to the current
    // ones, so the window shrinks again for a smaller page and growth does not pile up.
    if (!based_) {
        based_ = true;
        baseWindow_ = owner.GetWindowRect();
        baseSheet_ = tab->GetRect();
        baseTitle_ = title != nullptr ? title->GetRect() : UiRect{};
        basePage_ = page.GetWindowRect();
    }
    // The page templates are larger than the sheet their wizard gives them, and some pages move
    // their controls at run time: what must fit is what the page shows once it is made.
    int right = 0, bottom = 0;
    for (const platform::ui::DialogControl* control : page.GetControls()) {
        if (!control->IsWindowVisible()) continue;
        const UiRect r = control->GetRect();
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    const int margin = page.MapDialogRect(UiRect{0, 0, 4, 4}).right;
    // With a base width of 400, a right edge at 430 and a margin of 6 the growth is 36; a right
    // edge at 380 gives 0, so the window never falls below its base size.
    const int growX = std::max(0, right + margin - basePage_.Width());
    const int growY = std::max(0, bottom + margin - basePage_.Height());
    const UiRect now = owner.GetWindowRect();
    if (now.Width() == baseWindow_.Width() + growX && now.Height() == baseWindow_.Height() + growY) return;
    // The current top left corner is kept, so a window the operator has moved stays where it is.
    owner.MoveWindow(UiRect{now.left, now.top, now.left + baseWindow_.Width() + growX, now.top + baseWindow_.Height() + growY});
    tab->MoveWindow(UiRect{baseSheet_.left, baseSheet_.top, baseSheet_.right + growX, baseSheet_.bottom + growY});
    if (title != nullptr)
        title->MoveWindow(UiRect{baseTitle_.left, baseTitle_.top, baseTitle_.right + growX, baseTitle_.bottom});
    // All pages are laid out again, not just the current one, because they share the resized
    // sheet.
    for (int n = 0; n < sheet_.GetPageCount(); ++n) sheet_.LayoutPage(n);
}
