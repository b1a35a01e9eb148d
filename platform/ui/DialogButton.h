#pragma once
// Push buttons, check boxes, radio buttons and group boxes ("Button"). Check boxes and radio
// buttons are automatic: a click toggles a check box (a three-state one runs unchecked,
// checked, indeterminate) and checks a radio button, clearing the other radio buttons of its
// group (DialogInput::Click). SetCheck from code sends no notification.
#include <functional>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogOwnerInput.h"

namespace platform::ui {

// What an owner-drawn push button (BS_OWNERDRAW) is asked to draw, as WM_DRAWITEM tells it.
struct OwnerDrawState {
  int width = 0;
  int height = 0;
  bool disabled = false;  // ODS_DISABLED
  bool selected = false;  // ODS_SELECTED: pressed
};
using OwnerDrawer = std::function<platform::gfx::Bitmap(const OwnerDrawState& state)>;

class ButtonControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; push buttons and group boxes stay unchecked.
  int GetCheck() const;
  void SetCheck(int state);
  // A push button drawn as the default one (BS_DEFPUSHBUTTON).
  bool IsDefault() const;

  // Owner drawing: the display asks the drawer for the button's picture whenever it paints the
  // button; a null picture (or no drawer) leaves the face to the display. UI thread.
  void SetOwnerDrawer(OwnerDrawer drawer);
  platform::gfx::Bitmap DrawItem(const OwnerDrawState& state) const;
  // The mouse and keys over an owner-drawn button go to this handler (DialogInput::OwnerInput);
  // the button still clicks as before. UI thread.
  void SetOwnerInput(OwnerInputHandler handler);
  OwnerInputHandler GetOwnerInput() const;

 private:
  int check_ = BST_UNCHECKED;
  OwnerDrawer drawer_;
  OwnerInputHandler input_;
};

}  // namespace platform::ui
