/*
 * Plays user input on a window's controls: a call checks that the control accepts it, updates the
 * state where there is one, then sends the notification, so handlers already see the new state.
 * Mouse calls go through MouseAllowed and return false without any effect when refused; keyboard
 * calls go through Focus instead.
 */
#include "platform/ui/UiInput.h"

#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiOption.h"

namespace platform::ui {

bool UiInput::MouseAllowed(const UiControl* control) const {
  window_.CheckChange("mouse input");
  if (control == nullptr || control->GetWindow() != &window_) return false;
  if (window_.Loop().IsMouseInputBlocked()) return false;
  return control->IsEnabled() && control->IsVisible();
}

bool UiInput::Click(UiControl* control) {
  if (!MouseAllowed(control)) return false;
  if (auto* option = dynamic_cast<UiOption*>(control)) {
    // An option in a group can only be switched on: clicking the selected one sends "click"
    // without "selectchanged". One without a group toggles on each click.
    const bool grouped = !option->GetGroup().empty();
    if (!(grouped && option->IsSelected())) {
      option->Selected(grouped ? true : !option->IsSelected());
      window_.SendNotify(option, "selectchanged");
    }
  }
  window_.SendNotify(control, "click");
  return true;
}

bool UiInput::DoubleClick(UiControl* control) {
  if (!MouseAllowed(control)) return false;
  window_.SendNotify(control, "dbclick");
  return true;
}

bool UiInput::RightClick(UiControl* control) {
  if (!MouseAllowed(control)) return false;
  window_.SendNotify(control, "rclick");
  return true;
}

bool UiInput::MouseDown(UiControl* control) {
  if (!MouseAllowed(control)) return false;
  window_.SendNotify(control, "mousedown");
  return true;
}

bool UiInput::MouseUp(UiControl* control) {
  if (!MouseAllowed(control)) return false;
  window_.SendNotify(control, "mouseup");
  return true;
}

bool UiInput::Wheel(UiControl* control, bool up) {
  if (!MouseAllowed(control)) return false;
  window_.SendNotify(control, up ? "mousewheelup" : "mousewheeldown");
  return true;
}

bool UiInput::ClickRow(UiList* list, int index) {
  if (!MouseAllowed(list) || list->GetItemAt(index) == nullptr) return false;
  list->SelectItem(index);
  window_.SendNotify(list, "itemselect", static_cast<uintptr_t>(index));
  return true;
}

bool UiInput::CheckRow(UiList* list, int index, bool checked) {
  if (!MouseAllowed(list)) return false;
  UiListRow* row = list->GetItemAt(index);
  if (row == nullptr) return false;
  row->SetCheck(checked);
  // Sent from the row itself, whereas "itemselect" comes from the list with the index as its
  // parameter.
  window_.SendNotify(row, "itemcheck", checked ? 1 : 0);
  return true;
}

bool UiInput::PickComboItem(UiCombo* combo, int index) {
  // SelectItem would take -1 as a request to clear the selection; the item test refuses it first.
  if (!MouseAllowed(combo) || combo->GetItemAt(index) == nullptr) return false;
  combo->SelectItem(index);
  window_.SendNotify(combo, "itemselect", static_cast<uintptr_t>(index));
  return true;
}

bool UiInput::Focus(UiControl* control) {
  window_.CheckChange("keyboard input");
  if (control == nullptr || control->GetWindow() != &window_) return false;
  window_.SetFocus(control);
  return true;
}

bool UiInput::Type(UiControl* control, const std::u16string& text) {
  // A disabled control still receives the focus, but its text stays and the result is false.
  if (!Focus(control) || !control->IsEnabled()) return false;
  // Replaces the whole text rather than inserting at the selection.
  control->SetText(text);
  window_.SendNotify(control, "textchanged");
  return true;
}

}  // namespace platform::ui

namespace platform::ui {

bool UiInput::Mouse(UiControl* control, const UiEvent& event) {
  if (!MouseAllowed(control)) return false;
  // True means the event was delivered, even if the control's DoEvent ignores it.
  control->DoEvent(event);
  return true;
}

}  // namespace platform::ui
