#pragma once
// A combo box ("ComboBox"): items with data values, one or no selection, and the text of its
// edit field ("simple" and "dropdown"); a drop-down list ("dropdownlist") shows the selected
// item's text. Items of the template are added as by AddString. Changes from code send no
// notification; DialogInput sends CBN_SELCHANGE and CBN_EDITCHANGE.
#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogItemList.h"

namespace platform::ui {

class ComboBoxControl : public DialogControl {
 public:
  ComboBoxControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect);

  bool IsDropDownList() const { return (GetStyle() & CBS_TYPEMASK) == CBS_DROPDOWNLIST; }

  // The index of the new item (its sorted place with "sort").
  int AddString(const std::u16string& text);
  // At the index (-1 appends); CB_ERR for an index out of range.
  int InsertString(int index, const std::u16string& text);
  // The number of items left, or CB_ERR.
  int DeleteString(int index);
  // Removes every item and clears the selection and the edit text.
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // Selects the item (its text goes into the edit field); -1 clears the selection. The index,
  // or CB_ERR when nothing is selected afterwards.
  int SetCurSel(int index);
  std::u16string GetLBText(int index) const;
  int FindStringExact(int start, const std::u16string& text) const;
  bool SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;

  // The edit text; of a drop-down list the selected item's text.
  std::u16string GetWindowText() const override;
  // A drop-down list selects the item of that text (nothing changes when there is none).
  void SetWindowText(const std::u16string& text) override;

 private:
  ItemList items_;
  int selected_ = -1;
};

}  // namespace platform::ui
