/*
 * Selecting an option walks its window's whole control tree and clears the other selected options
 * with the same group text, wherever they sit.
 */
#include "platform/ui/UiOption.h"

#include <functional>

#include "platform/ui/UiWindowModel.h"

namespace platform::ui {
namespace {

void ForEach(UiControl* control, const std::function<void(UiControl*)>& visit) {
  if (control == nullptr) return;
  visit(control);
  for (size_t i = 0; i < control->GetChildCount(); ++i) ForEach(control->GetChildAt(i), visit);
}

}  // namespace

bool UiOption::IsSelected() const {
  CheckRead("IsSelected");
  return selected_;
}

void UiOption::Selected(bool selected) {
  {
    auto guard = BeginChange("Selected");
    selected_ = selected;
    const std::u16string group = GetGroup();
    // Without a group or a window only this option changes. Deselecting does not pick another
    // option, so a group may have none selected.
    if (selected && !group.empty() && GetWindow() != nullptr) {
      ForEach(GetWindow()->GetRoot(), [&](UiControl* control) {
        auto* option = dynamic_cast<UiOption*>(control);
        // Options already off are passed over, so they send no needless Changed.
        if (option != nullptr && option != this && option->GetGroup() == group && option->selected_) {
          option->selected_ = false;
          option->Changed();
        }
      });
    }
  }
  Changed();
}

void UiOption::SetAttribute(const std::u16string& name, const std::u16string& value) {
  UiControl::SetAttribute(name, value);
  if (name == u"selected" || name == u"checked") Selected(ParseBool(value));
}

}  // namespace platform::ui
