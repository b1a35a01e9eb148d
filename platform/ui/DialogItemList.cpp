/*
 * Keeps the items in one vector whose positions are the indices callers use, so an insertion or
 * removal shifts the items behind it. CompareNoCase decides both the sorted place in Add and the
 * match in FindExact. It folds only A to Z, so other letters that differ in case count as
 * different.
 */
#include "platform/ui/DialogItemList.h"

namespace platform::ui {
namespace {

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

int CompareNoCase(const std::u16string& a, const std::u16string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]);
    const char16_t y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int ItemList::Add(const std::u16string& text, bool sorted) {
  size_t index = items_.size();
  if (sorted) {
    // Stepping over equal texts puts the new one behind them: "B" added to "a", "b", "c" gets
    // index 2.
    index = 0;
    while (index < items_.size() && CompareNoCase(items_[index].text, text) <= 0) ++index;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), ListItem{text, 0, false});
  return static_cast<int>(index);
}

int ItemList::Insert(int index, const std::u16string& text) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  items_.insert(items_.begin() + index, ListItem{text, 0, false});
  return index;
}

bool ItemList::Remove(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int ItemList::FindExact(int start, const std::u16string& text) const {
  const int count = Count();
  if (count == 0) return -1;
  // The search wraps, so start itself is tried last: with three items and start 1 the order is 2,
  // 0, 1.
  const int first = Valid(start) ? start + 1 : 0;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    if (CompareNoCase(items_[static_cast<size_t>(index)].text, text) == 0) return index;
  }
  return -1;
}

}  // namespace platform::ui
