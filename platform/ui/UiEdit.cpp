/*
 * Keeps the selection as two offsets, limited to the text's length when SetSel runs.
 */
#include "platform/ui/UiEdit.h"

#include <algorithm>

namespace platform::ui {

void UiEdit::SetSel(int start, int end) {
  const int length = static_cast<int>(GetText().size());
  {
    auto guard = BeginChange("SetSel");
    if (start == -1 && end == -1) start = 0;
    if (start < 0) {
      selStart_ = selEnd_ = length;
    } else {
      selStart_ = std::min(start, length);
      // With 5 units of text, SetSel(2, 9) selects 2 to 5 and SetSel(3, 1) gives the empty range 3
      // to 3.
      selEnd_ = end < 0 ? length : std::clamp(end, selStart_, length);
    }
  }
  Changed();
}

int UiEdit::GetSelStart() const {
  CheckRead("GetSelStart");
  return selStart_;
}

int UiEdit::GetSelEnd() const {
  CheckRead("GetSelEnd");
  return selEnd_;
}

}  // namespace platform::ui
