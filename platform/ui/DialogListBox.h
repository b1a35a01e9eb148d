#pragma once
// A list box ("ListBox"): items with data values; one selected item, or with "multiplesel" /
// "extendedsel" any number. Items of the template are added as by AddString. Changes from code
// send no notification; DialogInput sends LBN_SELCHANGE and LBN_DBLCLK when the box has
// "notify" (LBS_NOTIFY), as list boxes do.
#include <vector>

#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogItemList.h"

namespace platform::ui {

class ListBoxControl : public DialogControl {
 public:
  ListBoxControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect);

  bool IsMultiSelect() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

  int AddString(const std::u16string& text);
  // At the index (-1 appends); LB_ERR for an index out of range.
  int InsertString(int index, const std::u16string& text);
  // The number of items left, or LB_ERR.
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  std::u16string GetText(int index) const;
  int FindStringExact(int start, const std::u16string& text) const;
  bool SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;

  // Single selection: the selected item or LB_ERR. Multiple selection: the item with the caret.
  int GetCurSel() const;
  // Single selection only (LB_ERR otherwise); -1 clears it.
  int SetCurSel(int index);
  // Whether the item is selected (1 or 0), LB_ERR for a bad index.
  int GetSel(int index) const;
  // Multiple selection only: selects or clears the item (-1: every item); false otherwise.
  bool SetSel(int index, bool select);
  // Multiple selection: the number of selected items; LB_ERR for a single-selection box.
  int GetSelCount() const;
  std::vector<int> GetSelItems() const;

 private:
  ItemList items_;
  int selected_ = -1;  // single selection; the caret of a multiple-selection box
};

}  // namespace platform::ui
