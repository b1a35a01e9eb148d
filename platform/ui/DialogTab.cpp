/*
 * Keeps the tab list and the selected index in step: an edit that shifts tabs moves selected_ with
 * them, and one that removes the selected tab sets it to -1. Each mutator edits inside a block
 * that holds the guard from BeginChange, then calls Changed() once the guard is gone; a rejected
 * index returns before Changed(). Readers call CheckRead first, and GetItemRect computes its
 * result from the control's current size, font and style.
 */
#include "platform/ui/DialogTab.h"

#include "platform/ui/Dialog.h"

namespace platform::ui {

int TabControl::InsertItem(int index, const std::u16string& text, int image) {
  if (index < 0) return -1;
  int at = 0;
  {
    auto guard = BeginChange("InsertItem");
    at = index > static_cast<int>(items_.size()) ? static_cast<int>(items_.size()) : index;
    items_.insert(items_.begin() + at, TabItem{text, image, 0});
    if (selected_ < 0) {
      selected_ = 0;
    } else if (selected_ >= at) {
      // With tab 1 selected, inserting at 0 or 1 pushes that tab to 2 and the selection follows;
      // inserting at 2 leaves it alone.
      ++selected_;
    }
  }
  Changed();
  return at;
}

bool TabControl::DeleteItem(int index) {
  {
    auto guard = BeginChange("DeleteItem");
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    items_.erase(items_.begin() + index);
    // Deleting the selected tab selects no neighbour.
    if (selected_ == index) {
      selected_ = -1;
    } else if (selected_ > index) {
      --selected_;
    }
  }
  Changed();
  return true;
}

void TabControl::DeleteAllItems() {
  {
    auto guard = BeginChange("DeleteAllItems");
    items_.clear();
    selected_ = -1;
  }
  Changed();
}

int TabControl::GetItemCount() const {
  CheckRead("GetItemCount");
  return static_cast<int>(items_.size());
}

TabItem TabControl::GetItem(int index) const {
  CheckRead("GetItem");
  if (index < 0 || index >= static_cast<int>(items_.size())) return {};
  return items_[static_cast<size_t>(index)];
}

bool TabControl::SetItem(int index, const TabItem& item) {
  {
    auto guard = BeginChange("SetItem");
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    items_[static_cast<size_t>(index)] = item;
  }
  Changed();
  return true;
}

int TabControl::GetCurSel() const {
  CheckRead("GetCurSel");
  return selected_;
}

int TabControl::SetCurSel(int index) {
  int previous = -1;
  {
    auto guard = BeginChange("SetCurSel");
    if (index < 0 || index >= static_cast<int>(items_.size())) return -1;
    previous = selected_;
    selected_ = index;
  }
  Changed();
  return previous;
}

UiRect TabControl::GetItemRect(int index) const {
  CheckRead("GetItemRect");
  if (index < 0 || index >= static_cast<int>(items_.size())) return UiRect{};
  const UiRect client = GetRect();
  const int w = client.Width();
  const int h = client.Height();
  const int thick = GetDialog().GetFontPixelHeight() + 8;
  // Tab 2 runs from 162 to 242 along the strip.
  const int from = 2 + index * kItemLength;
  const uint32_t style = GetStyle();
  // Tested first because Windows gives TCS_RIGHT and TCS_BOTTOM the same bit; the vertical style
  // decides which one is meant.
  if (style & TCS_VERTICAL) {
    const int left = (style & TCS_RIGHT) ? w - 2 - thick : 2;
    return UiRect{left, from, left + thick, from + kItemLength};
  }
  const int top = (style & TCS_BOTTOM) ? h - 2 - thick : 2;
  return UiRect{from, top, from + kItemLength, top + thick};
}

}  // namespace platform::ui
