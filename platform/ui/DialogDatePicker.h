#pragma once
// A date and time picker ("SysDateTimePick32"): a calendar time, or none with "shownone". It
// starts at the local time of the clock in use (platform/os/Clock.h) when made. Setting the time
// from code sends nothing; a date picked by the operator (DialogInput::PickDate) sends
// DTN_DATETIMECHANGE. The display formats the text (short or long date, or time with "time").
#include "platform/ui/DialogControl.h"

namespace platform::ui {

class DatePickerControl : public DialogControl {
 public:
  DatePickerControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect);

  // GDT_VALID with the time, or GDT_NONE when no date is set.
  uint32_t GetTime(DialogDateTime& time) const;
  // False (nothing changes) for a date or time that does not exist.
  bool SetTime(const DialogDateTime& time);
  // Clears the date; only a "shownone" picker can (false otherwise).
  bool SetNone();

 private:
  DialogDateTime time_;
  bool none_ = false;
};

}  // namespace platform::ui
