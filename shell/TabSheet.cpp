/*
 * Keeps parallel lists of dialogs, template ids, labels and flags, one entry per tab, and shows
 * the dialog at current_. Attach has to come before AddPage, since a page added with no control
 * gets no window and no tab here. A user's click arrives as TCN_SELCHANGE through the installed
 * handler and ends in OnTabClicked; code switches through SetCurPage, which also moves the
 * control's selection. Both hide the old page before showing the new one. Positions come from
 * LayoutPage, which runs when a page is added and when the fill mode is set.
 */
#include "shell/TabSheet.h"

using platform::ui::DialogMessage;
using platform::ui::UiRect;

CTabSheet::~CTabSheet() {
    // The handler installed by Attach captures this, so it must be removed when the control
    // outlives the sheet; lock() yields null once the control is gone.
    if (auto control = control_.lock()) control->SetHandler(nullptr);
}

bool CTabSheet::SubclassDlgItem(int id, platform::ui::Dialog* dialog) {
    return dialog != nullptr && Attach(dialog->GetDlgItemAs<platform::ui::TabControl>(id));
}

bool CTabSheet::Attach(platform::ui::TabControl* tab) {
    if (tab == nullptr) return false;
    if (auto old = control_.lock()) old->SetHandler(nullptr);
    // tab_ is a plain pointer; this weak reference is what tells whether it may still be used, and
    // GetControl checks it first.
    control_ = tab->GetDialog().HoldControl(tab);
    tab_ = tab;
    tab->ModifyStyle(0, platform::ui::TCS_OWNERDRAWFIXED);
    tab->SetHandler([this](DialogMessage& message, intptr_t&) {
        if (message.message == platform::ui::WM_NOTIFY && message.notify != nullptr &&
            message.notify->code == platform::ui::TCN_SELCHANGE)
            OnTabClicked();
        return false;  // the owner routes TCN_SELCHANGE as well
    });
    return true;
}

platform::ui::TabControl* CTabSheet::GetControl() const { return control_.expired() ? nullptr : tab_; }

platform::ui::Dialog* CTabSheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CTabSheet::AddPage(const std::u16string& label, platform::ui::Dialog* page, uint32_t templateId, int image) {
    const int n = GetPageCount();
    pages_.push_back(page);
    ids_.push_back(templateId);
    labels_.push_back(ToHalfWidthText(label, 0));
    platform::ui::TabControl* tab = GetControl();
    if (page != nullptr && tab != nullptr) page->Create(&tab->GetDialog(), tab);
    // The tab goes in before LayoutPage, which measures tab 0 to find the edge of the display
    // area.
    if (tab != nullptr) tab->InsertItem(n, labels_.back(), image);
    LayoutPage(n);
    if (page != nullptr) page->ShowWindow(n == 0 ? platform::ui::SW_SHOW : platform::ui::SW_HIDE);
    flags_.push_back(1);
    return 1;
}

int CTabSheet::SetCurPage(int index) {
    if (index < 0 || index >= GetPageCount()) return -1;
    const int previous = current_;
    if (index != current_) {
        if (platform::ui::Dialog* page = GetPage(current_)) page->ShowWindow(platform::ui::SW_HIDE);
        current_ = index;
        if (platform::ui::Dialog* page = GetPage(current_)) page->ShowWindow(platform::ui::SW_SHOW);
        // current_ is already the new index here, so a selection notice raised by this call would
        // make OnTabClicked return early.
        if (platform::ui::TabControl* tab = GetControl()) tab->SetCurSel(index);
    }
    return previous;
}

void CTabSheet::OnTabClicked() {
    platform::ui::TabControl* tab = GetControl();
    if (tab == nullptr) return;
    // The control has already moved its own selection, so only the pages need switching.
    const int focused = tab->GetCurSel();
    if (focused == current_ || focused < 0 || focused >= GetPageCount()) return;
    if (platform::ui::Dialog* page = GetPage(current_)) page->ShowWindow(platform::ui::SW_HIDE);
    current_ = focused;
    if (platform::ui::Dialog* page = GetPage(current_)) page->ShowWindow(platform::ui::SW_SHOW);
}

void CTabSheet::LayoutPage(int index) {
    platform::ui::TabControl* tab = GetControl();
    platform::ui::Dialog* page = GetPage(index);
    if (tab == nullptr || page == nullptr || page->GetSafeHwnd() == 0) return;
    const UiRect place = tab->GetRect();
    const UiRect k{0, 0, place.Width(), place.Height()};
    const UiRect t = tab->GetItemRect(0);
    const uint32_t style = tab->GetStyle();
    UiRect r = k;
    if (fillMode_ == 0) {
        if (style & platform::ui::TCS_VERTICAL) {
            r.top = k.top + 2;
            r.bottom = k.bottom - 3;
            if (style & platform::ui::TCS_RIGHT) {
                r.left = k.left + 2;
                r.right = t.left - 3;
            } else {
                r.left = t.right + 2;
                r.right = k.right - 3;
            }
        } else {
            r.left = k.left + 2;
            r.right = k.right - 3;
            if (style & platform::ui::TCS_BOTTOM) {
                r.top = k.top + 2;
                r.bottom = t.top - 3;
            } else {
                // For a 200 x 100 control at (10, 20) whose tab 0 ends at y 22, r becomes (2, 24,
                // 197, 97), and the move below turns it into (12, 44, 207, 117).
                r.top = t.bottom + 2;
                r.bottom = k.bottom - 3;
            }
        }
    }
    // The page is a child of the sheet's dialog: tab coordinates move by the control's place.
    page->MoveWindow(UiRect{r.left + place.left, r.top + place.top, r.right + place.left, r.bottom + place.top});
}

int CTabSheet::SetPagesFillClient(int mode) {
    fillMode_ = mode;
    for (int n = 0; n < GetPageCount(); ++n) LayoutPage(n);
    return fillMode_;
}

void CTabSheet::RemoveAllPages() {
    flags_.clear();
    if (platform::ui::TabControl* tab = GetControl()) tab->DeleteAllItems();
    pages_.clear();
    ids_.clear();
    labels_.clear();
}

int CTabSheet::GetPageFlag(int index) const {
    return index >= 0 && index < static_cast<int>(flags_.size()) ? flags_[static_cast<size_t>(index)] : 0;
}

std::u16string ToHalfWidthText(const std::u16string& text, int32_t flag) {
    std::u16string out = text;
    for (char16_t& c : out) {
        if (flag != 0) {
            if (c == u'\u3000')
                c = u' ';
            else if (c >= 0xFF01 && c <= 0xFF5E)
                c = static_cast<char16_t>(c - 0xFEE0);
        } else {
            // The space needs its own case: 0x20 + 0xFEE0 would give U+FF00, not U+3000. Letters
            // take the offset, so 'A' (0x41) becomes U+FF21.
            if (c == u' ')
                c = u'\u3000';
            else if (c < 0x7F)
                c = static_cast<char16_t>(c + 0xFEE0);
        }
    }
    return out;
}
