/*
 * Turns a template entry into the control object of the class that matches its kind. The choice
 * matters later: DialogInput finds out what a control can do by casting it to these classes.
 */
#include "platform/ui/DialogControls.h"

namespace platform::ui {

std::shared_ptr<DialogControl> MakeDialogControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect) {
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
      // These four kinds share one class, so code that must tell a check box from a push button
      // asks GetKind, as DialogInput::Click does.
      return std::make_shared<ButtonControl>(dialog, control, rect);
    case ControlKind::Edit:
      return std::make_shared<EditControl>(dialog, control, rect);
    case ControlKind::ComboBox:
      return std::make_shared<ComboBoxControl>(dialog, control, rect);
    case ControlKind::ListBox:
      return std::make_shared<ListBoxControl>(dialog, control, rect);
    case ControlKind::ReportList:
      return std::make_shared<ReportListControl>(dialog, control, rect);
    case ControlKind::Progress:
      return std::make_shared<ProgressControl>(dialog, control, rect);
    case ControlKind::Slider:
      return std::make_shared<SliderControl>(dialog, control, rect);
    case ControlKind::Spin:
      return std::make_shared<SpinControl>(dialog, control, rect);
    case ControlKind::Tab:
      return std::make_shared<TabControl>(dialog, control, rect);
    case ControlKind::DatePicker:
      return std::make_shared<DatePickerControl>(dialog, control, rect);
    case ControlKind::IpAddress:
      return std::make_shared<IpAddressControl>(dialog, control, rect);
    // With no default label, a compiler's switch warning can point out a new kind that has no case
    // here. Without one it would become a plain DialogControl, and casts to its own class would
    // fail.
    case ControlKind::Static:
      break;
  }
  return std::make_shared<DialogControl>(dialog, control, rect);
}

}  // namespace platform::ui
