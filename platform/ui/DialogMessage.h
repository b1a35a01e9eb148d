#pragma once
// A message as a dialog's message map sees it, and the notification records that WM_NOTIFY
// carries (lParam points to one; handlers cast the header to the record of its code).
#include <cstdint>

namespace platform::ui {

class DialogControl;

// The header of every WM_NOTIFY record (NMHDR).
struct NotifyHeader {
  DialogControl* control = nullptr;  // the sender
  int idFrom = 0;
  uint32_t code = 0;
};

// UDN_DELTAPOS (NMUPDOWN). The handler may change both fields; the spin then moves to
// pos + delta. A non-zero result refuses the change.
struct UpDownNotify : NotifyHeader {
  int pos = 0;
  int delta = 0;
};

// LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK of a report list (NMLISTVIEW / NMITEMACTIVATE).
struct ListViewNotify : NotifyHeader {
  int item = -1;
  int subItem = 0;
  uint32_t newState = 0;
  uint32_t oldState = 0;
  uint32_t changed = 0;  // LVIF_STATE for a state change
};

// A calendar time as the date picker keeps it (SYSTEMTIME without milliseconds).
struct DialogDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const DialogDateTime&) const = default;
};
bool IsValidDateTime(const DialogDateTime& time);

// DTN_DATETIMECHANGE (NMDATETIMECHANGE).
struct DateTimeNotify : NotifyHeader {
  uint32_t flags = 0;  // GDT_VALID or GDT_NONE
  DialogDateTime time;
};

// IPN_FIELDCHANGED (NMIPADDRESS). The handler may change value (-1 blanks the field).
struct IpAddressNotify : NotifyHeader {
  int field = 0;
  int value = 0;
};

struct DialogMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  // Decoded: WM_COMMAND: the control id and notification code of wParam; WM_NOTIFY: idFrom and
  // code of the record; WM_HSCROLL / WM_VSCROLL from a control: its id and the scroll code.
  int controlId = 0;
  uint32_t code = 0;
  DialogControl* control = nullptr;  // the sending control of this dialog, if any
  NotifyHeader* notify = nullptr;    // WM_NOTIFY only
};

}  // namespace platform::ui
