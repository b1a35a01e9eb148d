#pragma once
// A report list ("SysListView32" in report view): columns with heading, width (pixels) and
// alignment; rows with a text per column, a data value and item states (LVIS_SELECTED,
// LVIS_FOCUSED, and the check box as state image 1 unchecked / 2 checked while the extended
// style LVS_EX_CHECKBOXES is on). As a list view does, every change of a row's state - from code
// or from input - sends LVN_ITEMCHANGED to the dialog; a "singlesel" list keeps one selected row.
#include <vector>

#include "platform/ui/DialogControl.h"

namespace platform::ui {

struct ReportColumn {
  std::u16string text;
  int width = 0;
  int format = LVCFMT_LEFT;
};

class ReportListControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  // --- columns ---
  // At the index (beyond the end appends); the new column's index.
  int InsertColumn(int index, const std::u16string& heading, int format = LVCFMT_LEFT, int width = 0);
  bool DeleteColumn(int index);
  int GetColumnCount() const;
  ReportColumn GetColumn(int index) const;
  bool SetColumnWidth(int index, int width);
  int GetColumnWidth(int index) const;

  // --- rows ---
  // At the index (beyond the end appends); the new row's index, -1 for a negative index.
  int InsertItem(int index, const std::u16string& text);
  bool DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const;
  bool SetItemText(int item, int subItem, const std::u16string& text);
  std::u16string GetItemText(int item, int subItem) const;
  bool SetItemData(int item, uintptr_t data);
  uintptr_t GetItemData(int item) const;

  // --- states ---
  uint32_t GetItemState(int item, uint32_t mask) const;
  // Sets the masked state bits of the row (-1: every row).
  bool SetItemState(int item, uint32_t state, uint32_t mask);
  bool GetCheck(int item) const;
  bool SetCheck(int item, bool checked = true);
  int GetSelectedCount() const;
  std::vector<int> GetSelectedItems() const;
  int GetSelectionMark() const;
  // Returns the previous mark.
  int SetSelectionMark(int item);
  uint32_t GetExtendedStyle() const;
  // Turning LVS_EX_CHECKBOXES on gives every row an unticked box; off removes the boxes.
  void SetExtendedStyle(uint32_t exStyle);

 private:
  struct Row {
    std::vector<std::u16string> texts;
    uintptr_t data = 0;
    uint32_t state = 0;
  };
  struct StateChange {
    int item;
    uint32_t oldState;
    uint32_t newState;
  };
  // Under the lock: sets the bits and records what changed.
  void ApplyState(int item, uint32_t state, uint32_t mask, std::vector<StateChange>& changes);
  void SendChanges(const std::vector<StateChange>& changes);
  size_t TextSlots() const { return columns_.empty() ? 1 : columns_.size(); }

  std::vector<ReportColumn> columns_;
  std::vector<Row> rows_;
  int mark_ = -1;
  uint32_t listExStyle_ = 0;
};

}  // namespace platform::ui
