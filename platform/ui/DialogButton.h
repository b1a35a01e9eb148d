#pragma once
// Push buttons, check boxes, radio buttons and group boxes ("Button"). Check boxes and radio
// buttons are automatic: a click toggles a check box (a three-state one runs unchecked,
// checked, indeterminate) and checks a radio button, clearing the other radio buttons of its
// group (DialogInput::Click). SetCheck from code sends no notification.
#include "platform/ui/DialogControl.h"

namespace platform::ui {

class ButtonControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; push buttons and group boxes stay unchecked.
  int GetCheck() const;
  void SetCheck(int state);
  // A push button drawn as the default one (BS_DEFPUSHBUTTON).
  bool IsDefault() const;

 private:
  int check_ = BST_UNCHECKED;
};

}  // namespace platform::ui
