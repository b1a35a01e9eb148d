/*
 * Keeps a calendar time and a separate flag for "no date". The stored time survives SetNone but is
 * not reported until SetTime clears the flag.
 */
#include "platform/ui/DialogDatePicker.h"

#include "platform/os/Clock.h"

namespace platform::ui {

bool IsValidDateTime(const DialogDateTime& t) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must pass this test before it indexes kDays below.
  if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  // By this rule 29 February exists in 2000 (divisible by 400) but not in 1900 (divisible by 100
  // only).
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  const int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
  return t.day <= days && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60;
}

DatePickerControl::DatePickerControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
    : DialogControl(dialog, control, rect) {
  const platform::LocalTime now = platform::LocalNow();
  time_ = DialogDateTime{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

uint32_t DatePickerControl::GetTime(DialogDateTime& time) const {
  CheckRead("GetTime");
  // The caller's time is left untouched when no date is set.
  if (none_) return GDT_NONE;
  time = time_;
  return GDT_VALID;
}

bool DatePickerControl::SetTime(const DialogDateTime& time) {
  if (!IsValidDateTime(time)) return false;
  {
    auto guard = BeginChange("SetTime");
    time_ = time;
    none_ = false;
  }
  Changed();
  return true;
}

bool DatePickerControl::SetNone() {
  // Without DTS_SHOWNONE the picker must keep a date, so the request is refused before anything
  // changes.
  if ((GetStyle() & DTS_SHOWNONE) == 0) return false;
  {
    auto guard = BeginChange("SetNone");
    none_ = true;
  }
  Changed();
  return true;
}

}  // namespace platform::ui
