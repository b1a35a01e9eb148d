#pragma once
// Controls with a range and a position: the progress bar ("msctls_progress32") and the slider
// ("msctls_trackbar32"); the spin (DialogSpin.h) shares the base. The position always lies in
// the range; setting it from code sends no notification. A slider moved by the operator sends
// WM_HSCROLL (WM_VSCROLL when "vertical") to the dialog (DialogInput::MoveSlider).
#include "platform/ui/DialogControl.h"

namespace platform::ui {

class RangeControl : public DialogControl {
 public:
  RangeControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect, int lower, int upper, int pos);

  // The range as given (lower may exceed upper for a spin that counts down).
  void SetRange32(int lower, int upper);
  void GetRange32(int& lower, int& upper) const;
  int GetRangeMin() const;  // the smaller end
  int GetRangeMax() const;  // the larger end
  // Clamped into the range; returns the previous position.
  int SetPos(int pos);
  int GetPos() const;

 protected:
  // The position clamped into the range.
  int Clamp(int pos) const;

 private:
  int lower_;
  int upper_;
  int pos_;
};

class ProgressControl : public RangeControl {
 public:
  ProgressControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
      : RangeControl(dialog, control, rect, 0, 100, 0) {}
  // Moves the position by delta; returns the previous position.
  int OffsetPos(int delta) { return SetPos(GetPos() + delta); }
};

class SliderControl : public RangeControl {
 public:
  SliderControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
      : RangeControl(dialog, control, rect, 0, 100, 0) {}
  bool IsVertical() const { return (GetStyle() & TBS_VERT) != 0; }
};

}  // namespace platform::ui
