#pragma once
// Centres a control vertically in the gap between the bottoms of two reference rectangles,
// keeping its size and left edge. Rectangles are in the dialog's client pixels.
#include "platform/ui/UiControl.h"  // UiRect

namespace platform::ui {
class Dialog;
class DialogControl;
}  // namespace platform::ui

platform::ui::UiRect CenteredBetween(const platform::ui::UiRect& upper, const platform::ui::UiRect& lower,
                                     const platform::ui::UiRect& control);
void CenterControlBetween(platform::ui::Dialog& dialog, const platform::ui::UiRect& upper,
                          const platform::ui::UiRect& lower, platform::ui::DialogControl* control);
