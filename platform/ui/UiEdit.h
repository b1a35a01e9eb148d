#pragma once
// A text field ("EditUI", "RichEditUI") with a text selection.
#include "platform/ui/UiControl.h"

namespace platform::ui {

class UiEdit : public UiControl {
 public:
  explicit UiEdit(std::string className = "EditUI") : UiControl(std::move(className)) {}

  // start -1 selects nothing; end -1 selects to the end (SetSel(0, -1) selects the whole text,
  // and so does SetSel(-1, -1) as the main window's wheel handler uses it).
  void SetSel(int start, int end);
  int GetSelStart() const;
  int GetSelEnd() const;  // exclusive

 private:
  int selStart_ = 0;
  int selEnd_ = 0;
};

}  // namespace platform::ui
