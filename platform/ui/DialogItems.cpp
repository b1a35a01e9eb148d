// The dialog's controls: lookup, the item helpers of dialog code, radio groups and focus.
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogButton.h"

namespace platform::ui {

// When controls share an id, the first in controls_ is found. The result is a plain pointer that
// does not keep the control alive; code that runs handlers while using it needs HoldControl.
DialogControl* Dialog::GetDlgItem(int id) const {
  CheckRead("GetDlgItem");
  std::lock_guard<ModelLock> guard(lock_);
  for (const auto& control : controls_) {
    if (control->GetDlgCtrlID() == id) return control.get();
  }
  return nullptr;
}

// Copies the pointers under the lock, so that callers can loop over the controls and call them
// without holding it.
std::vector<DialogControl*> Dialog::GetControls() const {
  CheckRead("GetControls");
  std::lock_guard<ModelLock> guard(lock_);
  std::vector<DialogControl*> controls;
  for (const auto& control : controls_) controls.push_back(control.get());
  return controls;
}

bool Dialog::SetDlgItemText(int id, const std::u16string& text) {
  DialogControl* control = GetDlgItem(id);
  if (control == nullptr) return false;
  control->SetWindowText(text);
  return true;
}

std::u16string Dialog::GetDlgItemText(int id) const {
  DialogControl* control = GetDlgItem(id);
  return control == nullptr ? std::u16string() : control->GetWindowText();
}

bool Dialog::CheckDlgButton(int id, int state) {
  auto* button = GetDlgItemAs<ButtonControl>(id);
  if (button == nullptr) return false;
  button->SetCheck(state);
  return true;
}

int Dialog::IsDlgButtonChecked(int id) const {
  auto* button = GetDlgItemAs<ButtonControl>(id);
  return button == nullptr ? BST_UNCHECKED : button->GetCheck();
}

// Goes by the id range alone and ignores WS_GROUP, unlike GetRadioGroup. When no button in the
// range has checkId, every button in the range is still set to BST_UNCHECKED and the result is
// false.
bool Dialog::CheckRadioButton(int firstId, int lastId, int checkId) {
  bool found = false;
  for (DialogControl* control : GetControls()) {
    const int id = control->GetDlgCtrlID();
    auto* button = dynamic_cast<ButtonControl*>(control);
    if (button == nullptr || id < firstId || id > lastId) continue;
    button->SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
    found = found || id == checkId;
  }
  return found;
}

// A group starts at the nearest control at or before the given one that has WS_GROUP, or at the
// first control of the dialog, and ends before the next one with that style. If controls 0 and 3
// of five have it, control 2 yields the range 0 to 2 and control 4 yields 3 to 4. Other kinds
// inside the range are left out of the result; a control that is not in this dialog gives an empty
// group.
std::vector<DialogControl*> Dialog::GetRadioGroup(const DialogControl* control) const {
  CheckRead("GetRadioGroup");
  std::lock_guard<ModelLock> guard(lock_);
  size_t index = 0;
  while (index < controls_.size() && controls_[index].get() != control) ++index;
  if (index == controls_.size()) return {};
  size_t first = index;
  while (first > 0 && (controls_[first]->GetStyle() & WS_GROUP) == 0) --first;
  // Begins behind the given control, as its own WS_GROUP starts the group and must not end it.
  size_t end = index + 1;
  while (end < controls_.size() && (controls_[end]->GetStyle() & WS_GROUP) == 0) ++end;
  std::vector<DialogControl*> group;
  for (size_t i = first; i < end; ++i) {
    if (controls_[i]->GetKind() == ControlKind::RadioButton) group.push_back(controls_[i].get());
  }
  return group;
}

// The first push button with the default style wins. IDOK is the fallback even if no control has
// that id, so the result need not name an existing control.
int Dialog::GetDefID() const {
  for (DialogControl* control : GetControls()) {
    if (control->GetKind() == ControlKind::PushButton &&
        (control->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return control->GetDlgCtrlID();
    }
  }
  return IDOK;
}

DialogControl* Dialog::GetFocus() const {
  CheckRead("GetFocus");
  return focus_;
}

namespace {

// The kill-focus and set-focus notifications each kind sends its dialog (0: none).
uint32_t FocusCode(const DialogControl& control, bool gained, bool& viaNotify) {
  // Tells the caller which message carries the code: WM_NOTIFY when true, WM_COMMAND when false.
  viaNotify = false;
  switch (control.GetKind()) {
    case ControlKind::Edit:
    case ControlKind::IpAddress:
      return gained ? EN_SETFOCUS : EN_KILLFOCUS;
    case ControlKind::ComboBox:
      return gained ? CBN_SETFOCUS : CBN_KILLFOCUS;
    case ControlKind::ListBox:
      // The 0 only suppresses the notification to the dialog; SetFocusNow still passes the focus
      // message to the box itself.
      if ((control.GetStyle() & LBS_NOTIFY) == 0) return 0;
      return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
    case ControlKind::ReportList:
    case ControlKind::Tab:
    case ControlKind::DatePicker:
      viaNotify = true;
      return gained ? NM_SETFOCUS : NM_KILLFOCUS;
    default:
      return 0;
  }
}

}  // namespace

// The first pass takes the focus from the old control, the second gives it to the new one. In
// each, focus_ changes before any handler runs, so handlers see the new state; the dialog's
// notification comes first, then the control's own WM_KILLFOCUS or WM_SETFOCUS. A null control
// just clears the focus.
void Dialog::SetFocusNow(DialogControl* control) {
  for (int pass = 0; pass < 2; ++pass) {
    const bool gained = pass == 1;
    DialogControl* target = gained ? control : nullptr;
    if (!gained) {
      target = focus_;
      std::lock_guard<ModelLock> guard(lock_);
      focus_ = nullptr;
    } else if (target != nullptr) {
      if (focus_ != nullptr) break;  // a kill-focus handler put the focus elsewhere: that stands
      std::lock_guard<ModelLock> guard(lock_);
      focus_ = target;
    }
    // A handler may remove the control, so this reference keeps the object alive until the pass
    // ends. With no old control the first pass stops here and the second still runs.
    const std::shared_ptr<DialogControl> held = HoldControl(target);
    if (!held) continue;
    bool viaNotify = false;
    const uint32_t code = FocusCode(*held, gained, viaNotify);
    if (code != 0 && viaNotify) {
      // The record can live on the stack because HandleMessage runs the handlers before it
      // returns. idFrom carries the full id, while wParam gets only its low 16 bits.
      NotifyHeader header{held.get(), held->GetDlgCtrlID(), code};
      HandleMessage(WM_NOTIFY, static_cast<uintptr_t>(held->GetDlgCtrlID() & 0xFFFF),
                    reinterpret_cast<intptr_t>(&header));
    } else if (code != 0) {
      HandleMessage(WM_COMMAND, MakeWParam(static_cast<uint32_t>(held->GetDlgCtrlID()), code),
                    reinterpret_cast<intptr_t>(held.get()));
    }
    DialogMessage own;
    own.message = gained ? WM_SETFOCUS : WM_KILLFOCUS;
    own.controlId = held->GetDlgCtrlID();
    own.control = held.get();
    intptr_t ignored = 0;
    // Tested after the notification, since its handler may have changed the state of the control.
    if (held->IsAttached()) held->Handle(own, ignored);
  }
}

// Null is let through even without a window, to clear the focus. A control that already has the
// focus returns early, so its handlers do not see a needless loss and gain.
void Dialog::GotoDlgCtrl(DialogControl* control) {
  CheckChange("GotoDlgCtrl");
  if (control != nullptr && (handle_ == 0 || !HoldControl(control))) return;
  if (control == focus_) return;
  SetFocusNow(control);
  NotifyChanged(nullptr);
}

}  // namespace platform::ui
