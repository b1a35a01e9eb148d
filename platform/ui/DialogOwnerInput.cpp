#include "platform/ui/DialogOwnerInput.h"

#include <utility>

#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"

namespace platform::ui {

void ButtonControl::SetOwnerInput(OwnerInputHandler handler) {
  auto guard = BeginChange("SetOwnerInput");
  input_ = std::move(handler);
}

OwnerInputHandler ButtonControl::GetOwnerInput() const {
  CheckRead("GetOwnerInput");
  return input_;
}

bool DialogInput::OwnerInput(int id, const OwnerInputEvent& event) {
  const auto control = Target(id, IsMouseKind(event.kind));
  auto* button = dynamic_cast<ButtonControl*>(control.get());
  if (button == nullptr) return false;
  // A copy: the handler may replace itself or end the dialog while it runs.
  const OwnerInputHandler handler = button->GetOwnerInput();
  if (!handler) return false;
  switch (event.kind) {
    case OwnerInputKind::LButtonDown:
    case OwnerInputKind::LButtonDblClk:
    case OwnerInputKind::RButtonDown:
    case OwnerInputKind::RButtonDblClk:
    case OwnerInputKind::KeyDown:
      TakeFocus(*button);
      // The focus change may have ended the window or switched the control off.
      if (!button->IsAttached() || !button->IsWindowEnabled()) return false;
      break;
    default:
      break;
  }
  handler(event);
  return true;
}

}  // namespace platform::ui
