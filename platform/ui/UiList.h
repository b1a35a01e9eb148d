#pragma once
// The report list of the kit ("XListUI"): an optional header ("ListHeaderUI" whose items are
// "ListHeaderItemUI" options; the first one is the check-all box) and rows
// ("ListTextExtElementUI") with text columns, a check box and a selection mark.
#include "platform/ui/UiControl.h"
#include "platform/ui/UiOption.h"

namespace platform::ui {

class UiList;

class UiListRow : public UiControl {
 public:
  UiListRow() : UiControl("ListTextExtElementUI") {}

  using UiControl::GetText;
  using UiControl::SetText;
  std::u16string GetText(int column) const;
  void SetText(int column, const std::u16string& text);
  bool GetCheck() const;
  void SetCheck(bool checked);
  bool IsSelected() const;
  void Select(bool selected);
  // Position among the rows of its list; -1 while in no list.
  int GetIndex() const;
  UiList* GetOwner() const;

 private:
  std::map<int, std::u16string> columns_;
  bool checked_ = false;
  bool selected_ = false;
};

class UiList : public UiControl {
 public:
  explicit UiList(std::string className = "XListUI") : UiControl(std::move(className)) {}

  // A header given to the list becomes its header; other children must be rows.
  bool AddChild(std::shared_ptr<UiControl> child) override;

  UiControl* GetHeader() const;
  // The header's item at the index, or null.
  UiOption* GetHeaderItem(int index) const;

  int GetCount() const;
  UiListRow* GetItemAt(int index) const;
  int GetItemIndex(const UiControl* row) const;
  bool Add(std::shared_ptr<UiListRow> row);
  bool AddAt(std::shared_ptr<UiListRow> row, int index);
  bool Remove(const UiControl* row);
  // Removes every row; the header stays.
  void RemoveAll();
  // Selects the row at the index alone; -1 clears the selection.
  bool SelectItem(int index);
  // The first selected row, -1 when none.
  int GetCurSel() const;

 private:
  size_t FirstRowChild() const { return header_ != nullptr ? 1 : 0; }
  UiControl* header_ = nullptr;
};

}  // namespace platform::ui
