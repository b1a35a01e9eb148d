#pragma once
// The item list of combo and list boxes: texts with a data value and a selection mark, sorted
// on insertion when the box sorts (case-insensitively, equal texts in insertion order).
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

struct ListItem {
  std::u16string text;
  uintptr_t data = 0;
  bool selected = false;  // multiple-selection list boxes
};

class ItemList {
 public:
  // Appends, or inserts in sorted place; returns the index.
  int Add(const std::u16string& text, bool sorted);
  // Inserts at the index (-1 appends); -1 when the index is out of range.
  int Insert(int index, const std::u16string& text);
  bool Remove(int index);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListItem* At(int index) { return Valid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }
  const ListItem* At(int index) const { return Valid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }
  // The first item after start (-1: from the top, wrapping round) whose text equals the text
  // without regard to case; -1 when none.
  int FindExact(int start, const std::u16string& text) const;

 private:
  std::vector<ListItem> items_;
};

// Compares two texts as sorted boxes do: letters without regard to case.
int CompareNoCase(const std::u16string& a, const std::u16string& b);

}  // namespace platform::ui
