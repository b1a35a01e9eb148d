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

 private:
  std::vector<TabItem> items_;
  int selected_ = -1;
};

}  // namespace platform::ui
