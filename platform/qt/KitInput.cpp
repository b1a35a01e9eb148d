/*
 * An event filter that finds the model control behind a widget and hands the event to the
 * context's input object. Most paths return false, so Qt still handles the event; key clicks and
 * the wheel over edits and combos are consumed. While the context is syncing nothing is passed on,
 * which keeps changes written from the model to the widgets from coming back as input. A widget
 * takes part once Watch has been called for it.
 */
#include "platform/qt/KitInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <set>
#include <string>

#include "platform/qt/KitControlWidget.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiEdit.h"

namespace platform::qt {

using platform::ui::UiControl;
using platform::ui::UiEvent;

// Decided by exclusion: a class missing from this list counts as custom, and its mouse input then
// goes out as raw events instead of clicks. A new built-in class has to be added here.
bool IsCustomControl(const UiControl& control) {
  static const std::set<std::string> kBuiltIn = {
      "WindowUI",      "ControlUI",        "ContainerUI",         "VerticalLayoutUI", "HorizontalLayoutUI",
      "TabLayoutUI",   "LabelUI",          "TextUI",              "ButtonUI",         "OptionUI",
      "CheckBoxUI",    "ComboUI",          "EditUI",              "RichEditUI",       "XListUI",
      "ProgressUI",    "SliderUI",         "CircleProgress",      "MenuUI",           "MenuElementUI",
      "ListHeaderUI",  "ListHeaderItemUI", "ListLabelElementUI",  "ListTextExtElementUI",
  };
  return kBuiltIn.count(control.GetClass()) == 0;
}

void KitInput::Watch(QWidget& widget) {
  widget.installEventFilter(this);
  // Mouse and wheel events of a scroll area arrive at its viewport, focus and keys at the area
  // itself, so both need the filter.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) area->viewport()->installEventFilter(this);
}

bool KitInput::eventFilter(QObject* watched, QEvent* event) {
  if (context_.Syncing() || !watched->isWidgetType()) return false;
  // A scroll area's viewport speaks for its area.
  QWidget* widget = static_cast<QWidget*>(watched);
  if (BoundControl(widget) == 0 && widget->parentWidget() != nullptr && BoundControl(widget->parentWidget()) != 0)
    widget = widget->parentWidget();
  UiControl* control = context_.ControlOf(widget);
  if (control == nullptr) return false;

  switch (event->type()) {
    case QEvent::FocusIn:
      context_.Input().Focus(control);
      return false;
    case QEvent::FocusOut:
      FocusOut(*control, *event);
      return false;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // The key clicks at once on the press, without the MouseDown and MouseUp calls that a mouse
      // click makes.
      if (IsClickable(*control) && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        context_.Input().Click(control);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      return Mouse(*widget, *control, *event);
    default:
      return false;
  }
}

void KitInput::FocusOut(UiControl& control, QEvent& event) {
  const Qt::FocusReason reason = static_cast<QFocusEvent&>(event).reason();
  // A popup or a switch to another window takes the keyboard for a while; the model keeps its
  // focus meanwhile.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  // Focus that moves to another control of the window arrives there as "setfocus", after the
  // "killfocus" of this one; focus that leaves the window only takes it from this control.
  const QWidget* next = QApplication::focusWidget();
  if (next != nullptr && context_.Window() != nullptr && context_.Window()->isAncestorOf(next)) return;
  // Cleared only if this control still holds it, since the model may have moved its focus on
  // already.
  if (context_.Model().GetFocus() == &control) context_.Model().SetFocus(nullptr);
}

bool KitInput::Mouse(QWidget& widget, UiControl& control, QEvent& event) {
  auto& input = context_.Input();
  if (event.type() == QEvent::Wheel) {
    const bool takesWheel = dynamic_cast<platform::ui::UiEdit*>(&control) != nullptr ||
                            dynamic_cast<platform::ui::UiCombo*>(&control) != nullptr;
    if (!takesWheel) return false;
    const int delta = static_cast<QWheelEvent&>(event).angleDelta().y();
    // A purely sideways wheel has a vertical delta of 0: the model hears nothing, yet the event is
    // consumed.
    if (delta != 0) input.Wheel(&control, delta > 0);
    return true;  // combos do not step through their items on the wheel
  }
  const auto& mouse = static_cast<QMouseEvent&>(event);
  // mapTo needs the window to be an ancestor of the widget.
  const QPoint at = context_.Window() != nullptr ? widget.mapTo(context_.Window(), mouse.position().toPoint())
                                                 : mouse.position().toPoint();
  if (IsCustomControl(control)) {
    // The event starts as a move, and the switch changes the type for presses, releases and double
    // clicks. Buttons that have no raw type return before anything is sent.
    UiEvent raw{UiEvent::Type::MouseMove, at.x(), at.y()};
    switch (event.type()) {
      case QEvent::MouseButtonPress:
        raw.type = mouse.button() == Qt::RightButton ? UiEvent::Type::RightButtonDown : UiEvent::Type::ButtonDown;
        if (mouse.button() != Qt::LeftButton && mouse.button() != Qt::RightButton) return false;
        break;
      case QEvent::MouseButtonRelease:
        if (mouse.button() != Qt::LeftButton) return false;
        raw.type = UiEvent::Type::ButtonUp;
        break;
      case QEvent::MouseButtonDblClick:
        if (mouse.button() != Qt::LeftButton) return false;
        raw.type = UiEvent::Type::DoubleClick;
        break;
      default:
        break;
    }
    input.Mouse(&control, raw);
    return false;
  }
  // Qt reports no button for a move, so moves over clickable controls end here too.
  if (!IsClickable(control) || mouse.button() != Qt::LeftButton) return false;
  auto* painted = dynamic_cast<KitControlWidget*>(&widget);
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // a double click is two clicks, as on the kit
      // The pressed look is set only when the model accepts the press, and its flag later decides
      // whether the release is a click.
      if (input.MouseDown(&control) && painted != nullptr) painted->SetPressed(true);
      return false;
    case QEvent::MouseButtonRelease: {
      // Read before it is cleared. A click needs an accepted press on this same widget and a
      // release inside it: dragging off and letting go gives a MouseUp but no Click.
      const bool wasPressed = painted != nullptr && painted->IsPressed();
      if (painted != nullptr) painted->SetPressed(false);
      if (!input.MouseUp(&control)) return false;
      if (wasPressed && widget.rect().contains(mouse.position().toPoint())) {
        // The control may leave the window in a handler of "mouseup".
        if (UiControl* still = context_.ControlOf(&widget)) input.Click(still);
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace platform::qt
