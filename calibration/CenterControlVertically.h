#pragma once
// Moves a control, keeping its left edge and size, to the middle between the bottom of a reference
// control and the bottom of a frame (client pixels of the dialog). The control's height counts
// with the screen scale, as the rows above it do.
namespace platform::ui {
class Dialog;
class DialogControl;
}  // namespace platform::ui

void CenterControlVertically(platform::ui::Dialog& dialog, int referenceBottom, int frameBottom,
                             platform::ui::DialogControl* control);
