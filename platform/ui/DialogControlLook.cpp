/*
 * Stores a control's optional colour and font under the model lock and notifies the display only
 * when the value really differs.
 */
#include <utility>

#include "platform/ui/DialogControl.h"

namespace platform::ui {
namespace {

// Two empty fonts are equal, and an empty one differs from a set one. A field added to DialogFont
// must be compared here too, or SetFont would ignore a change to it.
bool SameFont(const std::optional<DialogFont>& a, const std::optional<DialogFont>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->face == b->face && a->points == b->points && a->weight == b->weight);
}

}  // namespace

std::optional<uint32_t> DialogControl::GetTextColor() const {
  CheckRead("GetTextColor");
  return textColor_;
}

void DialogControl::SetTextColor(std::optional<uint32_t> colorRef) {
  {
    auto guard = BeginChange("SetTextColor");
    // Returning here releases the lock and skips Changed, so setting the same colour twice causes
    // one redraw request.
    if (textColor_ == colorRef) return;
    textColor_ = colorRef;
  }
  Changed();
}

std::optional<DialogFont> DialogControl::GetFont() const {
  CheckRead("GetFont");
  return font_;
}

void DialogControl::SetFont(std::optional<DialogFont> font) {
  {
    auto guard = BeginChange("SetFont");
    if (SameFont(font_, font)) return;
    font_ = std::move(font);
  }
  Changed();
}

}  // namespace platform::ui
