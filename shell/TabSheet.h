#pragma once
// A tab control that owns one child dialog per tab and shows the dialog of the current tab in the
// control's display area. The owner creates and destroys the page objects; the sheet creates
// their windows (with the sheet's dialog as parent and the tab control as host) and switches
// them. Labels are shown in full-width characters. Only a click on a tab switches the page; the
// click's TCN_SELCHANGE still reaches the owner's message map. UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTab.h"

class CTabSheet {
public:
    CTabSheet() = default;
    virtual ~CTabSheet();
    CTabSheet(const CTabSheet&) = delete;
    CTabSheet& operator=(const CTabSheet&) = delete;

    // Takes over the dialog's tab control of that id (owner-drawn from then on).
    bool SubclassDlgItem(int id, platform::ui::Dialog* dialog);
    bool Attach(platform::ui::TabControl* tab);
    platform::ui::TabControl* GetControl() const;

    // Appends a page: its window is made from its template, the first page is shown, later ones
    // hidden. Returns 1.
    int AddPage(const std::u16string& label, platform::ui::Dialog* page, uint32_t templateId, int image = -1);
    // The previous current page; -1 (nothing changes) for an index out of range.
    int SetCurPage(int index);
    int GetCurPage() const { return current_; }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    platform::ui::Dialog* GetPage(int index) const;
    const std::u16string& GetLabel(int index) const { return labels_.at(static_cast<size_t>(index)); }
    uint32_t GetDialogId(int index) const { return ids_.at(static_cast<size_t>(index)); }
    // Moves page index's window over the display area (or the whole control in fill mode).
    void LayoutPage(int index);
    // Not 0: pages cover the whole control, tabs included. Returns the new mode.
    int SetPagesFillClient(int mode);
    // Forgets the pages and deletes the tabs; the page windows stay as they are.
    void RemoveAllPages();
    virtual int GetPageFlag(int index) const;

protected:
    // A click selected a tab: show its page.
    void OnTabClicked();

private:
    std::vector<int32_t> flags_;
    int32_t fillMode_ = 0;
    std::vector<std::u16string> labels_;
    std::vector<uint32_t> ids_;
    std::vector<platform::ui::Dialog*> pages_;
    int32_t current_ = 0;

    std::weak_ptr<platform::ui::DialogControl> control_;
    platform::ui::TabControl* tab_ = nullptr;
};

// flag not 0: full-width forms (U+FF01..U+FF5E, U+3000) to plain ASCII; 0: the other way round.
std::u16string ToHalfWidthText(const std::u16string& text, int32_t flag);
