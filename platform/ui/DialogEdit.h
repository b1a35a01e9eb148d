#pragma once
// An edit control ("Edit"). Setting the text of a single-line edit from code sends EN_CHANGE, as
// an edit window does; a multi-line one does not. Typed text (DialogInput::EnterText) always
// sends EN_CHANGE.
#include "platform/ui/DialogControl.h"

namespace platform::ui {

class EditControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  void SetWindowText(const std::u16string& text) override;

  bool IsMultiLine() const { return (GetStyle() & ES_MULTILINE) != 0; }
  bool IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }
  void SetReadOnly(bool readOnly);
  // The most characters (UTF-16 units) the operator may type; 0 restores the default.
  void SetLimitText(int limit);
  int GetLimitText() const;

  // What typing the text would leave in the control: cut to the limit; nothing (false) when a
  // number-only edit gets anything but digits.
  bool AcceptTyped(std::u16string& text) const;
  // Replaces the text without sending EN_CHANGE (for the input path, which sends it itself).
  void StoreTyped(const std::u16string& text);

 private:
  static constexpr int kDefaultLimit = 30000;
  int limit_ = kDefaultLimit;
};

}  // namespace platform::ui
