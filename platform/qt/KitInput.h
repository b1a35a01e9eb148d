#pragma once
// Turns the operator's input on the widgets of a kit window into the model's input (UiInput):
// focus ("setfocus", "killfocus"), presses and releases ("mousedown", "mouseup") and clicks of
// buttons and options ("click", "selectchanged"), the wheel over edits and combos
// ("mousewheelup", "mousewheeldown"), Space and Enter on a focused button, and raw mouse events
// for custom controls (their own DoEvent; window coordinates). Lists and combos add their own
// signals (KitLists.h).
#include <QObject>

#include "platform/qt/KitContext.h"

namespace platform::qt {

class KitInput : public QObject {
 public:
  explicit KitInput(KitContext& context, QObject* parent = nullptr) : QObject(parent), context_(context) {}

  // Watches the widget (and, for scroll areas, their viewport).
  void Watch(QWidget& widget);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Mouse(QWidget& widget, platform::ui::UiControl& control, QEvent& event);
  void FocusOut(platform::ui::UiControl& control, QEvent& event);

  KitContext& context_;
};

// Classes whose mouse input goes to the control's own handler (not the kit's built-in ones).
bool IsCustomControl(const platform::ui::UiControl& control);

}  // namespace platform::qt
