/*
 * Ties a spin's position to the text of its buddy in both directions: SetPos32 writes the clamped
 * position out and ReadBuddyPos parses it back. Both touch the text only with a buddy and
 * UDS_SETBUDDYINT.
 */
#include "platform/ui/DialogSpin.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/os/TextCodec.h"

namespace platform::ui {

DialogControl* SpinControl::SetBuddy(DialogControl* buddy) {
  DialogControl* previous = nullptr;
  {
    auto guard = BeginChange("SetBuddy");
    previous = buddy_;
    buddy_ = buddy;
  }
  const uint32_t style = GetStyle();
  if (buddy != nullptr && (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0) {
    const UiRect mine = GetRect();
    UiRect room = buddy->GetRect();
    const int width = mine.Width();
    if ((style & UDS_ALIGNRIGHT) != 0) {
      // With a buddy from 10 to 110 and a spin 15 wide, the buddy keeps 10 to 95 and the spin
      // takes 95 to 110.
      room.right -= width;
      MoveWindow(UiRect{room.right, room.top, room.right + width, room.bottom});
    } else {
      MoveWindow(UiRect{room.left, room.top, room.left + width, room.bottom});
      room.left += width;
    }
    buddy->MoveWindow(room);
  }
  Changed();
  return previous;
}

DialogControl* SpinControl::GetBuddy() const {
  CheckRead("GetBuddy");
  return buddy_;
}

int SpinControl::SetPos32(int pos) {
  const int previous = SetPos(pos);
  DialogControl* buddy = GetBuddy();
  if (buddy != nullptr && (GetStyle() & UDS_SETBUDDYINT) != 0) buddy->SetWindowText(FormatPos(GetPos()));
  return previous;
}

std::u16string SpinControl::FormatPos(int pos) const {
  // Widened before negating, as -INT_MIN does not fit an int.
  const std::string digits = std::to_string(pos < 0 ? -static_cast<long long>(pos) : static_cast<long long>(pos));
  const bool grouped = (GetStyle() & UDS_NOTHOUSANDS) == 0;
  std::u16string text = pos < 0 ? u"-" : u"";
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 a comma goes in before digits 1 and 4 (counted from 0): 1,234,567.
    if (grouped && i > 0 && (digits.size() - i) % 3 == 0) text += u',';
    text += static_cast<char16_t>(digits[i]);
  }
  return text;
}

bool SpinControl::ReadBuddyPos(int& pos) const {
  DialogControl* buddy = GetBuddy();
  if (buddy == nullptr || (GetStyle() & UDS_SETBUDDYINT) == 0) return false;
  std::string text;
  for (char c : Utf16ToUtf8(buddy->GetWindowText())) {
    if (c != ',') text += c;
  }
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Text with anything left after the number, such as "12a", is refused and pos stays untouched.
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  pos = Clamp(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
  return true;
}

int SpinControl::StepTarget(int target) const {
  const int low = GetRangeMin();
  const int high = GetRangeMax();
  if (target >= low && target <= high) return target;
  // The overshoot is not carried over: in 0 to 100, both 101 and 105 wrap to 0.
  if ((GetStyle() & UDS_WRAP) != 0) return target > high ? low : high;
  return target > high ? high : low;
}

}  // namespace platform::ui
