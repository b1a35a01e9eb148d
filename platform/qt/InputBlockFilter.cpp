/*
 * Sorts the events of watched objects by type first and asks the UI loop about its block only for
 * mouse input and close events, so keys, painting and timers pass whatever the loop says. The
 * answer is fetched anew for each such event.
 */
#include "platform/qt/InputBlockFilter.h"

#include <QContextMenuEvent>
#include <QEvent>

namespace platform::qt {

bool IsMouseInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    // A menu opened from the keyboard is not mouse input, so it still works during a block.
    case QEvent::ContextMenu:
      return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Mouse;
    default:
      return false;
  }
}

bool InputBlockFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Close && !IsMouseInput(*event)) return QObject::eventFilter(watched, event);
  if (!loop_.IsMouseInputBlocked()) return false;
  if (type == QEvent::Close) {
    // Only events from the window system are spontaneous.
    if (!event->spontaneous()) return false;  // closed by the program itself
    // A close event starts out accepted, and Qt would close the window although the filter
    // swallowed it.
    event->ignore();
    return true;
  }
  return true;
}

}  // namespace platform::qt
