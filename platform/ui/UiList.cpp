/*
 * Rows and the optional header are all plain children of the list. The header goes in at child 0,
 * so while there is one, a row's child index is its row index plus one, and the list methods
 * convert through FirstRowChild. Row setters write inside a BeginChange guard and call Changed
 * once that guard has ended.
 */
#include "platform/ui/UiList.h"

namespace platform::ui {

std::u16string UiListRow::GetText(int column) const {
  CheckRead("GetText");
  auto it = columns_.find(column);
  return it == columns_.end() ? std::u16string() : it->second;
}

void UiListRow::SetText(int column, const std::u16string& text) {
  {
    auto guard = BeginChange("SetText");
    // Creates the column if it is absent; GetText reads an absent column as empty text without
    // adding it.
    columns_[column] = text;
  }
  Changed();
}

bool UiListRow::GetCheck() const {
  CheckRead("GetCheck");
  return checked_;
}

void UiListRow::SetCheck(bool checked) {
  {
    auto guard = BeginChange("SetCheck");
    checked_ = checked;
  }
  Changed();
}

bool UiListRow::IsSelected() const {
  CheckRead("IsSelected");
  return selected_;
}

void UiListRow::Select(bool selected) {
  {
    auto guard = BeginChange("Select");
    selected_ = selected;
  }
  Changed();
}

UiList* UiListRow::GetOwner() const { return dynamic_cast<UiList*>(GetParent()); }

int UiListRow::GetIndex() const {
  const UiList* owner = GetOwner();
  return owner != nullptr ? owner->GetItemIndex(this) : -1;
}

bool UiList::AddChild(std::shared_ptr<UiControl> child) {
  if (!child) return false;
  if (child->GetClass() == "ListHeaderUI") {
    if (header_ != nullptr) return false;
    UiControl* raw = child.get();
    // Goes in front of rows already present, which keep their row indexes because header_ then
    // shifts the offset. A refused insert leaves header_ null and the offset at 0.
    if (!InsertChild(std::move(child), 0)) return false;
    header_ = raw;
    return true;
  }
  // A child that is neither a header nor a UiListRow is refused.
  auto row = std::dynamic_pointer_cast<UiListRow>(child);
  return row != nullptr && Add(std::move(row));
}

UiControl* UiList::GetHeader() const {
  CheckRead("GetHeader");
  return header_;
}

UiOption* UiList::GetHeaderItem(int index) const {
  UiControl* header = GetHeader();
  if (header == nullptr || index < 0) return nullptr;
  return dynamic_cast<UiOption*>(header->GetChildAt(static_cast<size_t>(index)));
}

// With a header and three rows: 4 children - 1 = 3.
int UiList::GetCount() const { return static_cast<int>(GetChildCount() - FirstRowChild()); }

UiListRow* UiList::GetItemAt(int index) const {
  if (index < 0) return nullptr;
  return dynamic_cast<UiListRow*>(GetChildAt(FirstRowChild() + static_cast<size_t>(index)));
}

int UiList::GetItemIndex(const UiControl* row) const {
  if (row == nullptr || row == header_) return -1;
  const int child = GetChildIndex(row);
  return child < 0 ? -1 : child - static_cast<int>(FirstRowChild());
}

bool UiList::Add(std::shared_ptr<UiListRow> row) { return AddAt(std::move(row), GetCount()); }

bool UiList::AddAt(std::shared_ptr<UiListRow> row, int index) {
  // An index equal to the count is valid and appends.
  if (!row || index < 0 || index > GetCount()) return false;
  return InsertChild(std::move(row), FirstRowChild() + static_cast<size_t>(index));
}

bool UiList::Remove(const UiControl* row) {
  const int index = GetItemIndex(row);
  return index >= 0 && TakeChild(FirstRowChild() + static_cast<size_t>(index)) != nullptr;
}

void UiList::RemoveAll() {
  // Each pass takes the same child position, as the later rows move down into it.
  auto guard = BeginChange("RemoveAll");
  while (GetCount() > 0) TakeChild(FirstRowChild());
}

bool UiList::SelectItem(int index) {
  auto guard = BeginChange("SelectItem");
  if (index < -1 || index >= GetCount()) return false;
  // An index of -1 matches no row, so every row is cleared. Changed runs for each row, even one
  // whose mark stays the same.
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->Select(i == index);
  return true;
}

int UiList::GetCurSel() const {
  CheckRead("GetCurSel");
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i)->IsSelected()) return i;
  }
  return -1;
}

}  // namespace platform::ui
