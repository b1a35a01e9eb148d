#pragma once
// A spin (up-down control, "msctls_updown32"). Its buddy is the control it steps: set by
// SetBuddy, or at creation the control before it in the template when it has "autobuddy".
// With "alignright" ("alignleft") the spin keeps its own width and takes that much of the
// buddy's right (left) side, the buddy shrinking by it; the spin gets the buddy's top and
// height. With "setbuddyint" every position change (not the choice of a buddy) writes the
// position into the buddy's text
// (in groups of three digits with ',' unless "nothousands"), and a click first reads the
// position back from that text.
//
// A click (DialogInput::ClickSpin) sends UDN_DELTAPOS with the position and the step (+1 for
// the up arrow, -1 for down; reversed when lower > upper). The handler may change both or refuse
// (result not 0); the spin then moves to pos + delta (kept in range, or wrapped round with
// "wrap") and sends WM_VSCROLL (WM_HSCROLL with "horz"): SB_THUMBPOSITION with the position,
// then SB_ENDSCROLL. The default range is 100 (lower) to 0 (upper), as for an up-down control.
#include "platform/ui/DialogRange.h"

namespace platform::ui {

class SpinControl : public RangeControl {
 public:
  SpinControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
      : RangeControl(dialog, control, rect, 100, 0, 0) {}

  // Returns the previous buddy.
  DialogControl* SetBuddy(DialogControl* buddy);
  DialogControl* GetBuddy() const;

  // Also writes the buddy's text with "setbuddyint".
  int SetPos32(int pos);
  int GetPos32() const { return GetPos(); }

  // The buddy's text as a position, when "setbuddyint" is on and the text is a number.
  bool ReadBuddyPos(int& pos) const;
  // Where a step ends: in range, or wrapped round with "wrap".
  int StepTarget(int target) const;
  // The position as "setbuddyint" writes it.
  std::u16string FormatPos(int pos) const;

 private:
  DialogControl* buddy_ = nullptr;
};

}  // namespace platform::ui
