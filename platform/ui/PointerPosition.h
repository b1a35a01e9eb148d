#pragma once
// Where the pointer is over a dialog, for controls that react to it hovering (spins shown only
// over their cell). The display backend installs the source; headless there is none, and the
// pointer is never over a dialog.
#include <functional>
#include <optional>

namespace platform::ui {

class Dialog;

struct PointerPoint {
  int x = 0;
  int y = 0;
};

// The pointer in the dialog's client pixels; none when it is not over the dialog's window or one
// of its child windows (elsewhere, or another window covers the place). Called on the UI thread.
using PointerSource = std::function<std::optional<PointerPoint>(const Dialog& dialog)>;

// `owner` tags the source: only the same owner removes it, so a backend that goes never leaves a
// source behind, nor takes away a newer one.
void SetPointerSource(const void* owner, PointerSource source);
void RemovePointerSource(const void* owner);
std::optional<PointerPoint> GetPointerIn(const Dialog& dialog);

}  // namespace platform::ui
