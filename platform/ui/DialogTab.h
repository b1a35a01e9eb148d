#pragma once
// A tab control ("SysTabControl32"): tab items with a text, an image index and a data value,
// and the selected tab. The first tab inserted into an empty control becomes the selected one.
// Selecting from code sends nothing; a click (DialogInput::SelectItem) sends TCN_SELCHANGING
// (a non-zero result keeps the old tab) and then TCN_SELCHANGE.
#include <vector>

#include "platform/ui/DialogControl.h"

namespace platform::ui {

struct TabItem {
  std::u16string text;
  int image = -1;
  uintptr_t data = 0;
};

class TabControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  // At the index (beyond the end appends); the new tab's index, -1 for a negative index.
  int InsertItem(int index, const std::u16string& text, int image = -1);
  bool DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const;
  TabItem GetItem(int index) const;
  bool SetItem(int index, const TabItem& item);
  int GetCurSel() const;
  // Returns the previously selected tab, or -1 for an index out of range (nothing changes).
  int SetCurSel(int index);
  // Tab item index in the control's client area (TCM_GETITEMRECT); empty for an index out of
  // range. The tabs lie in a strip along the side the style names (top; bottom with TCS_BOTTOM;
  // left with TCS_VERTICAL; right with TCS_VERTICAL | TCS_RIGHT), 2 pixels in from the edge and
  // as thick as the font's pixel height plus 8; each tab is kItemLength long. The display draws
  // its tabs in that strip, so only the strip's edges are exact, not each tab's length.
  static constexpr int kItemLength = 80;
  UiRect GetItemRect(int index) const;

 private:
  std::vector<TabItem> items_;
  int selected_ = -1;
};

}  // namespace platform::ui
