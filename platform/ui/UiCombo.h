#pragma once
// A combo box ("ComboUI"): its items are child controls ("ListLabelElementUI") with their own
// text, tool tip and background colour; one or none is selected. Its text is the selected
// item's text.
#include "platform/ui/UiControl.h"

namespace platform::ui {

class UiCombo : public UiControl {
 public:
  UiCombo() : UiControl("ComboUI") {}

  // A new item control (not yet added).
  static std::shared_ptr<UiControl> MakeItem(const std::u16string& text = {});

  int GetCount() const { return static_cast<int>(GetChildCount()); }
  UiControl* GetItemAt(int index) const;
  bool Add(std::shared_ptr<UiControl> item) { return AddChild(std::move(item)); }
  bool AddAt(std::shared_ptr<UiControl> item, int index);
  // Appends an item with the text; returns it.
  UiControl* AddItem(const std::u16string& text);
  void RemoveAll();
  // -1 clears the selection; an index out of range changes nothing and gives false.
  bool SelectItem(int index);
  int GetCurSel() const;

  std::u16string GetText() const override;

 private:
  int selected_ = -1;
};

}  // namespace platform::ui
