/*
 * Keeps a position inside a range whose ends may be given in either order. Writers change the
 * fields in an inner block under the BeginChange guard and call Changed() only after that block;
 * readers pass CheckRead first.
 */
#include "platform/ui/DialogRange.h"

#include <algorithm>

namespace platform::ui {

RangeControl::RangeControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect, int lower, int upper,
                           int pos)
    : DialogControl(dialog, control, rect), lower_(lower), upper_(upper), pos_(pos) {}

int RangeControl::Clamp(int pos) const {
  // std::clamp needs its low bound first, so the ends are sorted here: for a range of 100 to 0,
  // 130 becomes 100.
  return std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
}

void RangeControl::SetRange32(int lower, int upper) {
  {
    auto guard = BeginChange("SetRange");
    lower_ = lower;
    upper_ = upper;
    pos_ = Clamp(pos_);
  }
  Changed();
}

void RangeControl::GetRange32(int& lower, int& upper) const {
  CheckRead("GetRange");
  lower = lower_;
  upper = upper_;
}

int RangeControl::GetRangeMin() const {
  CheckRead("GetRangeMin");
  return std::min(lower_, upper_);
}

int RangeControl::GetRangeMax() const {
  CheckRead("GetRangeMax");
  return std::max(lower_, upper_);
}

int RangeControl::SetPos(int pos) {
  int previous = 0;
  {
    auto guard = BeginChange("SetPos");
    previous = pos_;
    pos_ = Clamp(pos);
  }
  Changed();
  return previous;
}

int RangeControl::GetPos() const {
  CheckRead("GetPos");
  return pos_;
}

}  // namespace platform::ui
