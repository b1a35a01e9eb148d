/*
 * Keeps the items and one selected index in step, so that adding or removing other items leaves
 * the same item selected. Methods that change the list or the selection do so inside a BeginChange
 * scope and call Changed after it, while failed inserts and deletes return without that call. A
 * drop-down list takes its text from the selection; the other kinds use the text stored in the
 * base class.
 */
#include "platform/ui/DialogComboBox.h"

namespace platform::ui {

ComboBoxControl::ComboBoxControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
    : DialogControl(dialog, control, rect) {
  // Fills items_ directly, without Changed, as the control is still being built.
  for (const std::u16string& item : control.items) items_.Add(item, (control.style & CBS_SORT) != 0);
}

int ComboBoxControl::AddString(const std::u16string& text) {
  const bool sorted = (GetStyle() & CBS_SORT) != 0;
  int index = 0;
  {
    auto guard = BeginChange("AddString");
    index = items_.Add(text, sorted);
    // Items from index on have moved down by one: with 2 selected, a new item at 1 makes it 3. No
    // selection stays -1.
    if (selected_ >= index) ++selected_;
  }
  Changed();
  return index;
}

int ComboBoxControl::InsertString(int index, const std::u16string& text) {
  int at = 0;
  {
    auto guard = BeginChange("InsertString");
    at = items_.Insert(index, text);
    if (at < 0) return CB_ERR;
    if (selected_ >= at) ++selected_;
  }
  Changed();
  return at;
}

int ComboBoxControl::DeleteString(int index) {
  int left = 0;
  {
    auto guard = BeginChange("DeleteString");
    if (!items_.Remove(index)) return CB_ERR;
    // Deleting the selected item clears the selection; deleting item 1 while 3 is selected makes
    // it 2.
    if (selected_ == index) {
      selected_ = -1;
    } else if (selected_ > index) {
      --selected_;
    }
    left = items_.Count();
  }
  Changed();
  return left;
}

void ComboBoxControl::ResetContent() {
  {
    auto guard = BeginChange("ResetContent");
    items_.Clear();
    selected_ = -1;
    // Done in the same scope, so a reader holding the lock never sees old text beside an empty
    // list.
    StoreText(u"");
  }
  Changed();
}

int ComboBoxControl::GetCount() const {
  CheckRead("GetCount");
  return items_.Count();
}

int ComboBoxControl::GetCurSel() const {
  CheckRead("GetCurSel");
  return selected_;
}

int ComboBoxControl::SetCurSel(int index) {
  {
    auto guard = BeginChange("SetCurSel");
    // An invalid index clears the selection and the text instead of keeping the old ones: with
    // three items, SetCurSel(3) returns CB_ERR.
    selected_ = items_.Valid(index) ? index : -1;
    StoreText(selected_ >= 0 ? items_.At(selected_)->text : std::u16string());
  }
  Changed();
  return selected_ >= 0 ? selected_ : CB_ERR;
}

std::u16string ComboBoxControl::GetLBText(int index) const {
  CheckRead("GetLBText");
  const ListItem* item = items_.At(index);
  return item == nullptr ? std::u16string() : item->text;
}

int ComboBoxControl::FindStringExact(int start, const std::u16string& text) const {
  CheckRead("FindStringExact");
  const int found = items_.FindExact(start, text);
  return found < 0 ? CB_ERR : found;
}

bool ComboBoxControl::SetItemData(int index, uintptr_t data) {
  auto guard = BeginChange("SetItemData");
  ListItem* item = items_.At(index);
  if (item == nullptr) return false;
  item->data = data;
  return true;
}

uintptr_t ComboBoxControl::GetItemData(int index) const {
  CheckRead("GetItemData");
  const ListItem* item = items_.At(index);
  return item == nullptr ? 0 : item->data;
}

std::u16string ComboBoxControl::GetWindowText() const {
  if (!IsDropDownList()) return DialogControl::GetWindowText();
  CheckRead("GetWindowText");
  const ListItem* item = items_.At(selected_);
  return item == nullptr ? std::u16string() : item->text;
}

void ComboBoxControl::SetWindowText(const std::u16string& text) {
  if (!IsDropDownList()) {
    DialogControl::SetWindowText(text);
    return;
  }
  const int found = FindStringExact(-1, text);
  // Goes through SetCurSel so that the stored text and the change notice follow the selection.
  if (found >= 0) SetCurSel(found);
}

}  // namespace platform::ui
