#pragma once
// The mouse and keys over an owner-drawn button, as the model's records
// (platform/ui/DialogOwnerInput.h): Qt's events of the widget are turned into them and go to the
// control's input handler through DialogInput::OwnerInput. The widget follows the mouse without a
// button held, takes the keyboard focus when pressed, and keeps its click.
#include <QWidget>

#include <optional>

#include "platform/qt/DialogWidgets.h"
#include "platform/ui/DialogOwnerInput.h"

class QEvent;

namespace platform::qt {

void ForwardOwnerDrawInput(DialogWidgetContext& context, int id, QWidget& widget);

// The record of a Qt event in the widget's pixels; none for events the model has no message for.
std::optional<platform::ui::OwnerInputEvent> OwnerInputOf(const QEvent& event);

// The Windows virtual-key code of a Qt key; 0 for keys the dialog keeps (Tab, Enter, Esc) and
// keys without one here.
int VirtualKeyOf(int qtKey);

}  // namespace platform::qt
