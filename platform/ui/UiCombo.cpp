/*
 * Stores the selection as an index into the child controls, so inserting at or before it shifts
 * it, clearing the children resets it to -1, and GetText reads the item's text through it.
 */
#include "platform/ui/UiCombo.h"

namespace platform::ui {

std::shared_ptr<UiControl> UiCombo::MakeItem(const std::u16string& text) {
  auto item = std::make_shared<UiControl>("ListLabelElementUI");
  if (!text.empty()) item->SetText(text);
  return item;
}

UiControl* UiCombo::GetItemAt(int index) const {
  return index < 0 ? nullptr : GetChildAt(static_cast<size_t>(index));
}

bool UiCombo::AddAt(std::shared_ptr<UiControl> item, int index) {
  if (index < 0) return false;
  auto guard = BeginChange("AddAt");
  const int selected = selected_;
  if (!AddChildAt(std::move(item), static_cast<size_t>(index))) return false;
  // With item 2 selected, an insert at 1 makes it 3 and an insert at 3 leaves it at 2; no
  // selection (-1) is below any accepted index and stays -1.
  if (selected >= index) selected_ = selected + 1;  // the selected item keeps its selection
  return true;
}

UiControl* UiCombo::AddItem(const std::u16string& text) {
  auto item = MakeItem(text);
  UiControl* raw = item.get();
  return Add(std::move(item)) ? raw : nullptr;
}

void UiCombo::RemoveAll() {
  auto guard = BeginChange("RemoveAll");
  RemoveAllChildren();
  selected_ = -1;
}

bool UiCombo::SelectItem(int index) {
  {
    auto guard = BeginChange("SelectItem");
    if (index < -1 || index >= GetCount()) return false;
    selected_ = index;
  }
  Changed();
  return true;
}

int UiCombo::GetCurSel() const {
  CheckRead("GetCurSel");
  return selected_;
}

std::u16string UiCombo::GetText() const {
  // With no selection GetItemAt(-1) gives null, hence the empty text.
  const UiControl* item = GetItemAt(GetCurSel());
  return item != nullptr ? item->GetText() : std::u16string();
}

}  // namespace platform::ui
