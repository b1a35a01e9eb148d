#pragma once
// Option buttons and check boxes ("OptionUI", "CheckBoxUI"; the list header's items use it for
// their check box too). Options that share a "group" attribute are exclusive in their window.
#include "platform/ui/UiControl.h"

namespace platform::ui {

class UiOption : public UiControl {
 public:
  explicit UiOption(std::string className = "OptionUI") : UiControl(std::move(className)) {}

  bool IsSelected() const;
  // Selecting an option of a group clears the others of the group.
  void Selected(bool selected);
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool checked) { Selected(checked); }
  std::u16string GetGroup() const { return GetAttribute(u"group"); }

  void SetAttribute(const std::u16string& name, const std::u16string& value) override;

 private:
  bool selected_ = false;
};

}  // namespace platform::ui
