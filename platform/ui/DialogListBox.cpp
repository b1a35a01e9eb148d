/*
 * Builds the box on an ItemList and keeps selected_ on the same item while others come and go. In
 * a single-selection box selected_ is the selection; in a multiple-selection box the mark of each
 * item counts and selected_ is only the caret. Changes run under the guard from BeginChange, and
 * Changed follows after its scope closes; calls that fail inside the guard return without it.
 * SetItemData does not call Changed even on success.
 */
#include "platform/ui/DialogListBox.h"

namespace platform::ui {

ListBoxControl::ListBoxControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
    : DialogControl(dialog, control, rect) {
  for (const std::u16string& item : control.items) items_.Add(item, (control.style & LBS_SORT) != 0);
}

int ListBoxControl::AddString(const std::u16string& text) {
  const bool sorted = (GetStyle() & LBS_SORT) != 0;
  int index = 0;
  {
    auto guard = BeginChange("AddString");
    index = items_.Add(text, sorted);
    // An item inserted at or before the selected one pushes it down: with 2 selected, a new item
    // at 1 or 2 makes it 3. No selection (-1) is below every index and stays.
    if (selected_ >= index) ++selected_;
  }
  Changed();
  return index;
}

int ListBoxControl::InsertString(int index, const std::u16string& text) {
  int at = 0;
  {
    auto guard = BeginChange("InsertString");
    at = items_.Insert(index, text);
    // Has to come before the adjustment below: with nothing selected, -1 >= -1 would hold and turn
    // selected_ into 0.
    if (at < 0) return LB_ERR;
    if (selected_ >= at) ++selected_;
  }
  Changed();
  return at;
}

int ListBoxControl::DeleteString(int index) {
  int left = 0;
  {
    auto guard = BeginChange("DeleteString");
    if (!items_.Remove(index)) return LB_ERR;
    // Deleting the selected item leaves nothing selected rather than its neighbour. Deleting an
    // earlier one closes the gap, so 3 becomes 2.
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

void ListBoxControl::ResetContent() {
  {
    auto guard = BeginChange("ResetContent");
    items_.Clear();
    selected_ = -1;
  }
  Changed();
}

int ListBoxControl::GetCount() const {
  CheckRead("GetCount");
  return items_.Count();
}

std::u16string ListBoxControl::GetText(int index) const {
  CheckRead("GetText");
  const ListItem* item = items_.At(index);
  return item == nullptr ? std::u16string() : item->text;
}

int ListBoxControl::FindStringExact(int start, const std::u16string& text) const {
  CheckRead("FindStringExact");
  const int found = items_.FindExact(start, text);
  return found < 0 ? LB_ERR : found;
}

bool ListBoxControl::SetItemData(int index, uintptr_t data) {
  auto guard = BeginChange("SetItemData");
  ListItem* item = items_.At(index);
  if (item == nullptr) return false;
  item->data = data;
  return true;
}

uintptr_t ListBoxControl::GetItemData(int index) const {
  CheckRead("GetItemData");
  const ListItem* item = items_.At(index);
  return item == nullptr ? 0 : item->data;
}

int ListBoxControl::GetCurSel() const {
  CheckRead("GetCurSel");
  return items_.Valid(selected_) ? selected_ : LB_ERR;
}

int ListBoxControl::SetCurSel(int index) {
  if (IsMultiSelect()) return LB_ERR;
  {
    auto guard = BeginChange("SetCurSel");
    // An index out of range clears the selection just as -1 does. Either way the call returns
    // LB_ERR, so that result does not mean that nothing changed.
    selected_ = items_.Valid(index) ? index : -1;
  }
  Changed();
  return selected_ >= 0 ? selected_ : LB_ERR;
}

int ListBoxControl::GetSel(int index) const {
  CheckRead("GetSel");
  const ListItem* item = items_.At(index);
  if (item == nullptr) return LB_ERR;
  if (IsMultiSelect()) return item->selected ? 1 : 0;
  return index == selected_ ? 1 : 0;
}

bool ListBoxControl::SetSel(int index, bool select) {
  if (!IsMultiSelect()) return false;
  {
    auto guard = BeginChange("SetSel");
    // Marking or clearing every item leaves the caret where it was; the single-item branch moves
    // it, even when it clears the item.
    if (index == -1) {
      for (int i = 0; i < items_.Count(); ++i) items_.At(i)->selected = select;
    } else {
      ListItem* item = items_.At(index);
      if (item == nullptr) return false;
      item->selected = select;
      selected_ = index;
    }
  }
  Changed();
  return true;
}

int ListBoxControl::GetSelCount() const {
  if (!IsMultiSelect()) return LB_ERR;
  return static_cast<int>(GetSelItems().size());
}

// Works for both kinds of box, with the indices in rising order; a single-selection box gives one
// entry or none.
std::vector<int> ListBoxControl::GetSelItems() const {
  CheckRead("GetSelItems");
  std::vector<int> selected;
  for (int i = 0; i < items_.Count(); ++i) {
    if (IsMultiSelect() ? items_.At(i)->selected : i == selected_) selected.push_back(i);
  }
  return selected;
}

}  // namespace platform::ui
