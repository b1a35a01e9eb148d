#pragma once
// The input block on the display: while the UI loop holds a mouse block, every mouse event of the
// program's windows (buttons, moves, wheel, drags, touch) is discarded before any widget sees it,
// and close requests from the window manager are refused (the close box is mouse input too).
// Closing a window from code still works.
#include <QObject>

#include "platform/ui/UiLoop.h"

namespace platform::qt {

class InputBlockFilter : public QObject {
 public:
  explicit InputBlockFilter(const platform::ui::UiLoop& loop, QObject* parent = nullptr)
      : QObject(parent), loop_(loop) {}

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const platform::ui::UiLoop& loop_;
};

// True for the event types that the block discards.
bool IsMouseInput(const QEvent& event);

}  // namespace platform::qt
