/*
 * Holds a table of columns and rows, where the texts of each row stay in step with the columns:
 * one slot per column, and one slot while there are no columns. Column and row edits change the
 * data under the BeginChange guard and call Changed() after it. Ticks and selection share one
 * path, SetItemState, which collects the real changes under the guard and reports them to the
 * dialog afterwards. The selection mark is an index, so inserting and deleting rows moves it.
 */
#include "platform/ui/DialogReportList.h"

namespace platform::ui {
namespace {

// State images lie in the LVIS_STATEIMAGEMASK bits, apart from LVIS_SELECTED, so a row's tick and
// its selection change independently.
constexpr uint32_t kUnchecked = IndexToStateImageMask(1);
constexpr uint32_t kChecked = IndexToStateImageMask(2);

}  // namespace

int ReportListControl::InsertColumn(int index, const std::u16string& heading, int format, int width) {
  if (index < 0) return -1;
  int at = 0;
  {
    auto guard = BeginChange("InsertColumn");
    // An index past the end appends: with 3 columns, index 10 becomes 3, and that is the index
    // returned.
    at = index > static_cast<int>(columns_.size()) ? static_cast<int>(columns_.size()) : index;
    // Read before the insert, as columns_ is not empty afterwards. Rows already own one slot while
    // there are no columns, so the first column must not add another; each later column adds an
    // empty text at the same index.
    const bool hadColumns = !columns_.empty();
    columns_.insert(columns_.begin() + at, ReportColumn{heading, width < 0 ? 0 : width, format});
    // The first column holds the row texts set before there were columns.
    if (hadColumns) {
      for (Row& row : rows_) row.texts.insert(row.texts.begin() + at, std::u16string());
    }
  }
  Changed();
  return at;
}

bool ReportListControl::DeleteColumn(int index) {
  {
    auto guard = BeginChange("DeleteColumn");
    if (index < 0 || index >= static_cast<int>(columns_.size())) return false;
    columns_.erase(columns_.begin() + index);
    // Deleting the last column keeps the single text of each row, which is the one slot
    // TextSlots() still counts. The next first column then shows that text again.
    if (!columns_.empty()) {
      for (Row& row : rows_) row.texts.erase(row.texts.begin() + index);
    }
  }
  Changed();
  return true;
}

int ReportListControl::GetColumnCount() const {
  CheckRead("GetColumnCount");
  return static_cast<int>(columns_.size());
}

ReportColumn ReportListControl::GetColumn(int index) const {
  CheckRead("GetColumn");
  if (index < 0 || index >= static_cast<int>(columns_.size())) return {};
  return columns_[static_cast<size_t>(index)];
}

bool ReportListControl::SetColumnWidth(int index, int width) {
  {
    auto guard = BeginChange("SetColumnWidth");
    if (index < 0 || index >= static_cast<int>(columns_.size()) || width < 0) return false;
    columns_[static_cast<size_t>(index)].width = width;
  }
  Changed();
  return true;
}

// A bad index gives 0, the width of the default ReportColumn that GetColumn returns.
int ReportListControl::GetColumnWidth(int index) const { return GetColumn(index).width; }

int ReportListControl::InsertItem(int index, const std::u16string& text) {
  if (index < 0) return -1;
  int at = 0;
  {
    auto guard = BeginChange("InsertItem");
    at = index > static_cast<int>(rows_.size()) ? static_cast<int>(rows_.size()) : index;
    Row row;
    // TextSlots() is at least 1, so texts[0] exists even before there are columns.
    row.texts.assign(TextSlots(), std::u16string());
    row.texts[0] = text;
    if ((listExStyle_ & LVS_EX_CHECKBOXES) != 0) row.state = kUnchecked;
    rows_.insert(rows_.begin() + at, std::move(row));
    // The mark follows its row: with the mark at 2, an insert at 1 or 2 moves it to 3, while an
    // insert at 3 leaves it. A mark of -1 is below every index and stays.
    if (mark_ >= at) ++mark_;
  }
  Changed();
  return at;
}

bool ReportListControl::DeleteItem(int index) {
  {
    auto guard = BeginChange("DeleteItem");
    if (index < 0 || index >= static_cast<int>(rows_.size())) return false;
    rows_.erase(rows_.begin() + index);
    // With the mark at 4, deleting row 4 clears it, deleting row 2 moves it to 3, and deleting row
    // 6 leaves it.
    if (mark_ == index) {
      mark_ = -1;
    } else if (mark_ > index) {
      --mark_;
    }
  }
  Changed();
  return true;
}

void ReportListControl::DeleteAllItems() {
  {
    auto guard = BeginChange("DeleteAllItems");
    rows_.clear();
    mark_ = -1;
  }
  Changed();
}

int ReportListControl::GetItemCount() const {
  CheckRead("GetItemCount");
  return static_cast<int>(rows_.size());
}

bool ReportListControl::SetItemText(int item, int subItem, const std::u16string& text) {
  {
    auto guard = BeginChange("SetItemText");
    if (item < 0 || item >= static_cast<int>(rows_.size()) || subItem < 0 ||
        subItem >= static_cast<int>(TextSlots())) {
      return false;
    }
    rows_[static_cast<size_t>(item)].texts[static_cast<size_t>(subItem)] = text;
  }
  Changed();
  return true;
}

std::u16string ReportListControl::GetItemText(int item, int subItem) const {
  CheckRead("GetItemText");
  if (item < 0 || item >= static_cast<int>(rows_.size()) || subItem < 0 || subItem >= static_cast<int>(TextSlots())) {
    return {};
  }
  return rows_[static_cast<size_t>(item)].texts[static_cast<size_t>(subItem)];
}

bool ReportListControl::SetItemData(int item, uintptr_t data) {
  auto guard = BeginChange("SetItemData");
  if (item < 0 || item >= static_cast<int>(rows_.size())) return false;
  rows_[static_cast<size_t>(item)].data = data;
  return true;
}

uintptr_t ReportListControl::GetItemData(int item) const {
  CheckRead("GetItemData");
  if (item < 0 || item >= static_cast<int>(rows_.size())) return 0;
  return rows_[static_cast<size_t>(item)].data;
}

uint32_t ReportListControl::GetItemState(int item, uint32_t mask) const {
  CheckRead("GetItemState");
  if (item < 0 || item >= static_cast<int>(rows_.size())) return 0;
  return rows_[static_cast<size_t>(item)].state & mask;
}

// The caller holds the guard and has checked the index. Bits outside the mask keep their value,
// and a row that ends up with the same state is not recorded, so it causes no notification.
void ReportListControl::ApplyState(int item, uint32_t state, uint32_t mask, std::vector<StateChange>& changes) {
  Row& row = rows_[static_cast<size_t>(item)];
  const uint32_t next = (row.state & ~mask) | (state & mask);
  if (next == row.state) return;
  changes.push_back(StateChange{item, row.state, next});
  row.state = next;
}

bool ReportListControl::SetItemState(int item, uint32_t state, uint32_t mask) {
  // Filled under the guard and sent after its block ends, so when the first notification goes out
  // every row already has its new state.
  std::vector<StateChange> changes;
  {
    auto guard = BeginChange("SetItemState");
    const int count = static_cast<int>(rows_.size());
    if (item < -1 || item >= count) return false;
    const bool selecting = (mask & LVIS_SELECTED) != 0 && (state & LVIS_SELECTED) != 0;
    // Selecting a row in a single-selection list first clears the others, so their records come
    // first: with row 1 selected, selecting row 3 reports row 1 losing the bit, then row 3 gaining
    // it.
    if (item >= 0 && selecting && (GetStyle() & LVS_SINGLESEL) != 0) {
      for (int other = 0; other < count; ++other) {
        if (other != item) ApplyState(other, 0, LVIS_SELECTED, changes);
      }
    }
    // Item -1 runs over 0 to count - 1, any other item over itself alone. On an empty list -1
    // changes nothing and still succeeds.
    for (int i = item < 0 ? 0 : item; i < (item < 0 ? count : item + 1); ++i) ApplyState(i, state, mask, changes);
  }
  if (!changes.empty()) Changed();
  SendChanges(changes);
  return true;
}

void ReportListControl::SendChanges(const std::vector<StateChange>& changes) {
  for (const StateChange& change : changes) {
    ListViewNotify notify;
    notify.code = LVN_ITEMCHANGED;
    notify.item = change.item;
    notify.oldState = change.oldState;
    notify.newState = change.newState;
    notify.changed = LVIF_STATE;
    NotifyParent(notify);
  }
}

bool ReportListControl::GetCheck(int item) const {
  // Without check boxes the masked bits are 0, as they are for a bad index, so both read as
  // unchecked.
  return GetItemState(item, LVIS_STATEIMAGEMASK) == kChecked;
}

bool ReportListControl::SetCheck(int item, bool checked) {
  // The mask covers the box alone, so the selection stays as it is. Item -1 sets the box of every
  // row.
  return SetItemState(item, checked ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

int ReportListControl::GetSelectedCount() const { return static_cast<int>(GetSelectedItems().size()); }

std::vector<int> ReportListControl::GetSelectedItems() const {
  CheckRead("GetSelectedItems");
  std::vector<int> selected;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if ((rows_[i].state & LVIS_SELECTED) != 0) selected.push_back(static_cast<int>(i));
  }
  return selected;
}

int ReportListControl::GetSelectionMark() const {
  CheckRead("GetSelectionMark");
  return mark_;
}

int ReportListControl::SetSelectionMark(int item) {
  int previous = 0;
  {
    auto guard = BeginChange("SetSelectionMark");
    previous = mark_;
    mark_ = item >= 0 && item < static_cast<int>(rows_.size()) ? item : -1;
  }
  Changed();
  return previous;
}

uint32_t ReportListControl::GetExtendedStyle() const {
  CheckRead("GetExtendedStyle");
  return listExStyle_;
}

void ReportListControl::SetExtendedStyle(uint32_t exStyle) {
  {
    auto guard = BeginChange("SetExtendedStyle");
    const bool boxesBefore = (listExStyle_ & LVS_EX_CHECKBOXES) != 0;
    const bool boxesAfter = (exStyle & LVS_EX_CHECKBOXES) != 0;
    listExStyle_ = exStyle;
    // Rows are touched only when the check box style flips, so changing another extended style
    // keeps the ticks.
    if (boxesBefore != boxesAfter) {
      for (Row& row : rows_) row.state = (row.state & ~LVIS_STATEIMAGEMASK) | (boxesAfter ? kUnchecked : 0);
    }
  }
  Changed();
}

}  // namespace platform::ui
