#pragma once
// The operator's input to a kit window, as the display backend (or a test) delivers it on the
// UI thread: each call changes the model as the control would and sends its notifications.
// Mouse input is discarded while the UI loop holds a mouse block; the call then returns false.
#include <string>

#include "platform/ui/UiWindowModel.h"

namespace platform::ui {

class UiCombo;
class UiList;

class UiInput {
 public:
  explicit UiInput(UiWindowModel& window) : window_(window) {}

  // A click: an option or check box toggles (an option of a group only turns on) and sends
  // "selectchanged"; every control then gets "click". Disabled or hidden controls ignore it.
  bool Click(UiControl* control);
  bool DoubleClick(UiControl* control);
  bool RightClick(UiControl* control);
  bool MouseDown(UiControl* control);
  bool MouseUp(UiControl* control);
  // "mousewheelup" or "mousewheeldown".
  bool Wheel(UiControl* control, bool up);
  // Clicks a row of the list: it becomes the only selected row, "itemselect" from the list.
  bool ClickRow(UiList* list, int index);
  // Ticks or clears a row's check box.
  bool CheckRow(UiList* list, int index, bool checked);
  // Picks an item of the combo: "itemselect" from the combo.
  bool PickComboItem(UiCombo* combo, int index);
  // Keyboard: focus moves to the control ("killfocus" to the one before) and its text is
  // replaced ("textchanged").
  bool Type(UiControl* control, const std::u16string& text);
  bool Focus(UiControl* control);
  // Raw mouse input for the control's own handler (custom controls such as the job preview).
  bool Mouse(UiControl* control, const UiEvent& event);

 private:
  bool MouseAllowed(const UiControl* control) const;

  UiWindowModel& window_;
};

}  // namespace platform::ui
