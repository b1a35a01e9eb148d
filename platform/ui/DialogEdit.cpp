/*
 * Text set by code and text typed by the operator take separate paths here, so that EN_CHANGE is
 * sent once on either.
 */
#include "platform/ui/DialogEdit.h"

namespace platform::ui {

void EditControl::SetWindowText(const std::u16string& text) {
  DialogControl::SetWindowText(text);
  // Sent after the text is stored and the lock released. An EN_CHANGE handler that sets this
  // edit's text again re-enters this method.
  if (!IsMultiLine()) NotifyCommand(EN_CHANGE);
}

void EditControl::StoreTyped(const std::u16string& text) { DialogControl::SetWindowText(text); }

void EditControl::SetReadOnly(bool readOnly) {
  ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
}

void EditControl::SetLimitText(int limit) {
  {
    auto guard = BeginChange("SetLimitText");
    limit_ = limit <= 0 ? kDefaultLimit : limit;
  }
  Changed();
}

int EditControl::GetLimitText() const {
  CheckRead("GetLimitText");
  return limit_;
}

bool EditControl::AcceptTyped(std::u16string& text) const {
  if ((GetStyle() & ES_NUMBER) != 0) {
    for (char16_t c : text) {
      // Digits are checked before the cut: with a limit of 2, "12a" is refused, not shortened to
      // "12".
      if (c < u'0' || c > u'9') return false;
    }
  }
  const size_t limit = static_cast<size_t>(GetLimitText());
  if (text.size() > limit) text.resize(limit);
  return true;
}

}  // namespace platform::ui
