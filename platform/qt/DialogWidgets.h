#pragma once
// The widget of each control kind of the dialog model: statics (QLabel), push buttons, check
// boxes and radio buttons, group boxes, edits (QLineEdit; multi-line QPlainTextEdit), combo
// boxes, list boxes (QListWidget), report lists (QTreeWidget), progress bars, sliders, spins (two
// arrow buttons), tabs (a tab bar over a frame), date pickers (QDateTimeEdit) and IP address
// fields (four fields). Each widget names the standard control it stands for (its class and
// style), so the control skin knows it. Its input goes to the dialog through DialogInput; after
// input the widget shows the model again, so input the dialog refused leaves no trace.
#include <QWidget>

#include <functional>

#include "platform/ui/Dialog.h"

namespace platform::qt {

struct DialogWidgetContext {
  platform::ui::Dialog& dialog;
  // True while the widgets are brought in step: what they signal then is not input.
  bool syncing = false;
  // Brings the widgets in step with the model at once.
  std::function<void()> refresh;
};

QWidget* MakeDialogWidget(DialogWidgetContext& context, platform::ui::DialogControl& control, QWidget* parent);

// Text, states and contents of the control; not its place or visibility.
void UpdateDialogWidget(DialogWidgetContext& context, QWidget& widget, const platform::ui::DialogControl& control);

// The control a widget (or a part of one) stands for; null for other widgets.
platform::ui::DialogControl* DialogControlOf(const QWidget* widget);

}  // namespace platform::qt
