#pragma once
// The widget of each kind of kit control: edits (QLineEdit; rich edits QPlainTextEdit), combos
// (QComboBox), report lists (QTreeWidget, KitLists.h), progress bars, sliders, and the painted
// controls (KitControlWidget) for everything else. Made once per control, then brought in step
// with it after its changes.
#include <QWidget>

#include "platform/qt/KitContext.h"
#include "platform/qt/KitInput.h"

namespace platform::qt {

// The widget for the control, a child of parent, wired to the input.
QWidget* MakeKitWidget(KitContext& context, KitInput& input, platform::ui::UiControl& control, QWidget* parent);

// Text, states and contents of the control, without its place (the window sets that).
void UpdateKitWidget(KitContext& context, QWidget& widget, const platform::ui::UiControl& control);

}  // namespace platform::qt
