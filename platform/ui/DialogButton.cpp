/*
 * Keeps a button's check state and drawing callback, changing them inside a BeginChange scope and
 * calling Changed after that scope has ended.
 */
#include "platform/ui/DialogButton.h"

#include <utility>

namespace platform::ui {

int ButtonControl::GetCheck() const {
  CheckRead("GetCheck");
  return check_;
}

void ButtonControl::SetCheck(int state) {
  const ControlKind kind = GetKind();
  if (kind != ControlKind::CheckBox && kind != ControlKind::RadioButton) return;
  // Any unknown value counts as unchecked, so check_ only ever holds one of the three states.
  if (state != BST_CHECKED && state != BST_INDETERMINATE) state = BST_UNCHECKED;
  // Only a three-state box shows the third state; others take it as checked.
  if (state == BST_INDETERMINATE && (GetStyle() & BS_TYPEMASK) != BS_AUTO3STATE) state = BST_CHECKED;
  {
    auto guard = BeginChange("SetCheck");
    // Setting the same state again returns before Changed, so a repeated call causes no notice.
    if (check_ == state) return;
    check_ = state;
  }
  Changed();
}

bool ButtonControl::IsDefault() const {
  return GetKind() == ControlKind::PushButton && (GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void ButtonControl::SetOwnerDrawer(OwnerDrawer drawer) {
  {
    auto guard = BeginChange("SetOwnerDrawer");
    drawer_ = std::move(drawer);
  }
  Changed();
}

platform::gfx::Bitmap ButtonControl::DrawItem(const OwnerDrawState& state) const {
  CheckRead("DrawItem");
  return drawer_ ? drawer_(state) : platform::gfx::Bitmap();
}

}  // namespace platform::ui
