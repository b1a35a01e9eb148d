/*
 * Turns Qt mouse, wheel and key events of an owner-drawn control into input records and hands them
 * to the dialog. ForwardOwnerDrawInput puts a filter on the widget; the filter asks OwnerInputOf
 * for a record and passes it on under the control's id. Events without a record go their usual way
 * through Qt. The handler may destroy the widget, so the filter checks that it still exists before
 * going on.
 */
#include "platform/qt/OwnerDrawInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

#include "platform/ui/DialogInput.h"

namespace platform::qt {
namespace {

using namespace platform::ui;

// Combines buttons and modifiers into one Windows MK_ mask: the left button held with Shift gives
// MK_LBUTTON | MK_SHIFT, 0x0001 | 0x0004 = 0x0005.
uint32_t KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint32_t state = 0;
  if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
  return state;
}

// Buttons other than left and right give no record, so a middle press goes on to the widget
// untouched.
std::optional<OwnerInputKind> ButtonKind(QEvent::Type type, Qt::MouseButton button) {
  const bool left = button == Qt::LeftButton;
  if (!left && button != Qt::RightButton) return std::nullopt;
  switch (type) {
    case QEvent::MouseButtonPress: return left ? OwnerInputKind::LButtonDown : OwnerInputKind::RButtonDown;
    case QEvent::MouseButtonRelease: return left ? OwnerInputKind::LButtonUp : OwnerInputKind::RButtonUp;
    case QEvent::MouseButtonDblClick: return left ? OwnerInputKind::LButtonDblClk : OwnerInputKind::RButtonDblClk;
    default: return OwnerInputKind::MouseMove;
  }
}

bool MovesFocus(OwnerInputKind kind) {
  return kind == OwnerInputKind::LButtonDown || kind == OwnerInputKind::LButtonDblClk ||
         kind == OwnerInputKind::RButtonDown || kind == OwnerInputKind::RButtonDblClk;
}

class OwnerDrawInputFilter : public QObject {
 public:
  OwnerDrawInputFilter(DialogWidgetContext& context, int id, QObject* parent) : QObject(parent), context_(context), id_(id) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (context_.syncing || !watched->isWidgetType()) return false;
    const std::optional<OwnerInputEvent> record = OwnerInputOf(*event);
    if (!record) return false;
    QPointer<QWidget> widget(static_cast<QWidget*>(watched));
    // The focus moves before the handler is called, so focus changes reach the dialog ahead of the
    // press. StrongFocus and WheelFocus contain the ClickFocus bit and pass this test too.
    if (MovesFocus(record->kind) && (widget->focusPolicy() & Qt::ClickFocus) && !widget->hasFocus())
      widget->setFocus(Qt::MouseFocusReason);
    // Handlers run by setFocus may have deleted the widget; returning true keeps Qt from
    // delivering the event to it.
    if (!widget) return true;
    // What the handler changes reaches the widgets through the dialog's change observer; a
    // sync after every move would repaint the surface for nothing.
    const bool taken = DialogInput(context_.dialog).OwnerInput(id_, *record);
    // The handler may have run a modal loop in which this window went.
    if (!widget) return true;
    // Wheel steps and keys the control took go no further (the dialog would move the focus);
    // presses still make the button's click.
    return taken && (record->kind == OwnerInputKind::MouseWheel || record->kind == OwnerInputKind::KeyDown);
  }

 private:
  DialogWidgetContext& context_;
  int id_;
};

}  // namespace

std::optional<OwnerInputEvent> OwnerInputOf(const QEvent& event) {
  OwnerInputEvent record;
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      const auto& mouse = static_cast<const QMouseEvent&>(event);
      // Moves must skip ButtonKind: Qt reports NoButton for them, which ButtonKind answers with
      // none, and the move would be lost.
      if (event.type() != QEvent::MouseMove) {
        const std::optional<OwnerInputKind> kind = ButtonKind(event.type(), mouse.button());
        if (!kind) return std::nullopt;
        record.kind = *kind;
      }
      // Rounds down instead of towards zero, so a drag just outside the left edge stays outside:
      // -0.5 becomes -1, where a plain cast would give 0.
      record.x = static_cast<int>(std::floor(mouse.position().x()));
      record.y = static_cast<int>(std::floor(mouse.position().y()));
      record.buttons = KeyState(mouse.buttons(), mouse.modifiers());
      return record;
    }
    case QEvent::Wheel: {
      const auto& wheel = static_cast<const QWheelEvent&>(event);
      record.kind = OwnerInputKind::MouseWheel;
      record.x = static_cast<int>(std::floor(wheel.position().x()));
      record.y = static_cast<int>(std::floor(wheel.position().y()));
      record.buttons = KeyState(wheel.buttons(), wheel.modifiers());
      // Some platforms turn a Shift + wheel step sideways; the message is the same step.
      record.wheelDelta = wheel.angleDelta().y();
      if (record.wheelDelta == 0 && (wheel.modifiers() & Qt::ShiftModifier)) record.wheelDelta = wheel.angleDelta().x();
      // A purely sideways step without Shift ends here and is left to Qt.
      if (record.wheelDelta == 0) return std::nullopt;
      return record;
    }
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(event);
      record.kind = OwnerInputKind::KeyDown;
      record.key = VirtualKeyOf(key.key());
      if (record.key == 0) return std::nullopt;
      // A key event carries no mouse buttons, so the mask holds at most the Shift and Control
      // bits.
      record.buttons = KeyState(Qt::NoButton, key.modifiers());
      return record;
    }
    default:
      return std::nullopt;
  }
}

// Digits, letters and F1 to F12 are consecutive in both numberings, so an offset is enough: Key_C
// gives 0x41 + 2 = 0x43 and Key_F5 gives 0x70 + 4 = 0x74. OwnerInputOf takes 0 as no record.
int VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

void ForwardOwnerDrawInput(DialogWidgetContext& context, int id, QWidget& widget) {
  widget.setMouseTracking(true);
  // The widget owns the filter, which goes with it. The filter keeps a reference to the context,
  // so the context must outlive the widget.
  widget.installEventFilter(new OwnerDrawInputFilter(context, id, &widget));
}

}  // namespace platform::qt
