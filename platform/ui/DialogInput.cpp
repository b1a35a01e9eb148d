/*
 * Plays the operator's part on a dialog: an action checks that its control can take input, moves
 * the focus there, updates the control and then sends the messages a window would send. Target
 * hands out a shared_ptr, so the control object outlives a handler that closes the dialog;
 * IsAttached then tells whether more may be sent. Mouse actions are refused while the loop blocks
 * the mouse, keyboard actions are not. Enter and Escape go through ClickButton, which sends the
 * command without moving the focus.
 */
#include "platform/ui/DialogInput.h"

#include "platform/ui/DialogControls.h"

namespace platform::ui {

bool DialogInput::DialogTakesInput(bool mouse) const {
  dialog_.CheckChange("dialog input");
  if (dialog_.GetSafeHwnd() == 0) return false;
  if (mouse && dialog_.Loop().IsMouseInputBlocked()) return false;
  // A child page takes input only while the dialogs it sits in do.
  for (const Dialog* d = &dialog_; d != nullptr; d = (d->GetStyle() & WS_CHILD) != 0 ? d->GetParent() : nullptr) {
    // The walk climbs through WS_CHILD dialogs and ends at the first one without that style, so a
    // page inside a page checks both and their top dialog, but not that dialog's owner.
    if (!d->IsWindowEnabled()) return false;
  }
  return true;
}

std::shared_ptr<DialogControl> DialogInput::Target(int id, bool mouse) const {
  if (!DialogTakesInput(mouse)) return nullptr;
  std::shared_ptr<DialogControl> control = dialog_.HoldControl(dialog_.GetDlgItem(id));
  if (!control || !control->IsWindowVisible() || !control->IsWindowEnabled()) return nullptr;
  return control;
}

void DialogInput::TakeFocus(DialogControl& control) {
  // A control that already has the focus is skipped, so repeated input causes no further focus
  // change.
  if (control.CanTakeFocus() && dialog_.GetFocus() != &control) dialog_.GotoDlgCtrl(&control);
}

void DialogInput::Command(DialogControl& control, uint32_t code) {
  // The focus change or setter before this call may have run a handler that closed the dialog.
  if (!control.IsAttached()) return;
  dialog_.HandleMessage(WM_COMMAND, MakeWParam(static_cast<uint32_t>(control.GetDlgCtrlID()), code),
                        reinterpret_cast<intptr_t>(&control));
}

intptr_t DialogInput::Notify(DialogControl& control, NotifyHeader& header) {
  if (!control.IsAttached()) return 0;
  header.control = &control;
  header.idFrom = control.GetDlgCtrlID();
  return dialog_.HandleMessage(WM_NOTIFY, static_cast<uintptr_t>(control.GetDlgCtrlID() & 0xFFFF),
                               reinterpret_cast<intptr_t>(&header));
}

bool DialogInput::Click(int id) {
  const auto control = Target(id, true);
  if (!control) return false;
  const ControlKind kind = control->GetKind();
  if (kind == ControlKind::Static) {
    if ((control->GetStyle() & SS_NOTIFY) == 0) return false;
    Command(*control, STN_CLICKED);
    return true;
  }
  // Turns away group boxes, progress bars and spins; a spin is operated through ClickSpin.
  if (!control->CanTakeFocus()) return false;
  TakeFocus(*control);
  auto* button = dynamic_cast<ButtonControl*>(control.get());
  // For other focusable kinds a plain click only moves the focus.
  if (button == nullptr) return true;
  if (kind == ControlKind::CheckBox) {
    const int state = button->GetCheck();
    const bool threeState = (button->GetStyle() & BS_TYPEMASK) == BS_AUTO3STATE;
    // Three-state boxes cycle 0, 1, 2, 0. A two-state box goes to unchecked from any state other
    // than unchecked, including BST_INDETERMINATE set by code.
    button->SetCheck(threeState ? (state + 1) % 3 : (state == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED));
  } else if (kind == ControlKind::RadioButton) {
    // The rest of the group is cleared before this button is checked, so two are not seen checked
    // at once. The cast relies on the group holding only ButtonControls.
    for (DialogControl* other : dialog_.GetRadioGroup(button)) {
      if (other != button) static_cast<ButtonControl*>(other)->SetCheck(BST_UNCHECKED);
    }
    button->SetCheck(BST_CHECKED);
  }
  // Sent last, so the handler reads the new check state.
  Command(*control, BN_CLICKED);
  return true;
}

bool DialogInput::CheckButton(int id, int state) {
  auto* button = dialog_.GetDlgItemAs<ButtonControl>(id);
  if (button == nullptr) return false;
  const ControlKind kind = button->GetKind();
  if (kind != ControlKind::CheckBox && kind != ControlKind::RadioButton) return false;
  // Three clicks cover the longest cycle; going from unchecked to indeterminate takes two, each
  // with its own BN_CLICKED. A state that clicking cannot reach, such as an unchecked radio
  // button, ends in false.
  for (int clicks = 0; clicks < 3; ++clicks) {
    if (button->GetCheck() == state) return true;
    if (!Click(id) || !button->IsAttached()) return false;
  }
  return button->GetCheck() == state;
}

bool DialogInput::SelectItem(int id, int index) {
  const auto control = Target(id, true);
  if (!control) return false;
  if (auto* combo = dynamic_cast<ComboBoxControl*>(control.get())) {
    // The index is checked before the focus moves, so a bad one changes nothing.
    if (index < 0 || index >= combo->GetCount()) return false;
    TakeFocus(*combo);
    combo->SetCurSel(index);
    Command(*combo, CBN_SELCHANGE);
    return true;
  }
  if (auto* list = dynamic_cast<ListBoxControl*>(control.get())) {
    if (index < 0 || index >= list->GetCount()) return false;
    TakeFocus(*list);
    if ((list->GetStyle() & LBS_MULTIPLESEL) != 0) {
      // In a multiple-selection list a click toggles its own row and leaves the others alone.
      list->SetSel(index, list->GetSel(index) == 0);
    } else if (list->IsMultiSelect()) {
      // An extended-selection list drops its old selection first, so only the clicked row remains.
      list->SetSel(-1, false);
      list->SetSel(index, true);
    } else {
      list->SetCurSel(index);
    }
    if ((list->GetStyle() & LBS_NOTIFY) != 0) Command(*list, LBN_SELCHANGE);
    return true;
  }
  if (auto* report = dynamic_cast<ReportListControl*>(control.get())) {
    if (index < 0 || index >= report->GetItemCount()) return false;
    TakeFocus(*report);
    // The row count and attachment are tested again on each pass, because handlers run by a state
    // change could delete rows or close the dialog.
    for (int row = 0; row < report->GetItemCount() && report->IsAttached(); ++row) {
      if (row != index) report->SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The click did take place, so a dialog closed by it still counts as success.
    if (!report->IsAttached()) return true;
    report->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    report->SetSelectionMark(index);
    ListViewNotify click;
    click.code = NM_CLICK;
    click.item = index;
    Notify(*report, click);
    return true;
  }
  if (auto* tab = dynamic_cast<TabControl*>(control.get())) {
    if (index < 0 || index >= tab->GetItemCount()) return false;
    TakeFocus(*tab);
    if (tab->GetCurSel() == index) return true;
    NotifyHeader changing{nullptr, 0, TCN_SELCHANGING};
    // A nonzero answer to TCN_SELCHANGING keeps the old tab. The result is still true, since the
    // click was delivered.
    if (Notify(*tab, changing) != 0) return true;
    tab->SetCurSel(index);
    NotifyHeader changed{nullptr, 0, TCN_SELCHANGE};
    Notify(*tab, changed);
    return true;
  }
  return false;
}

bool DialogInput::DoubleClickItem(int id, int index) {
  if (!SelectItem(id, index)) return false;
  // Looked up again because handlers of the first click may have closed the dialog or hidden or
  // disabled the control; the selection then stands without a double click.
  const auto control = Target(id, true);
  if (!control) return true;
  if (control->GetKind() == ControlKind::ListBox) {
    if ((control->GetStyle() & LBS_NOTIFY) != 0) Command(*control, LBN_DBLCLK);
  } else if (control->GetKind() == ControlKind::ReportList) {
    ListViewNotify activate;
    activate.code = NM_DBLCLK;
    activate.item = index;
    Notify(*control, activate);
  }
  return true;
}

bool DialogInput::CheckItem(int id, int row, bool checked) {
  const auto control = Target(id, true);
  auto* report = dynamic_cast<ReportListControl*>(control.get());
  // A null target also ends here, since dynamic_cast of null gives null.
  if (report == nullptr || (report->GetExtendedStyle() & LVS_EX_CHECKBOXES) == 0 || row < 0 ||
      row >= report->GetItemCount()) {
    return false;
  }
  TakeFocus(*report);
  report->SetCheck(row, checked);
  return true;
}

bool DialogInput::MoveSlider(int id, int pos) {
  const auto control = Target(id, true);
  auto* slider = dynamic_cast<SliderControl*>(control.get());
  if (slider == nullptr) return false;
  TakeFocus(*slider);
  slider->SetPos(pos);
  const uint32_t message = slider->IsVertical() ? WM_VSCROLL : WM_HSCROLL;
  const intptr_t sender = reinterpret_cast<intptr_t>(slider);
  // The position is read back in case SetPos adjusted it. Only its low 16 bits fit the message:
  // 70000 arrives as 4464, so handlers of large ranges must ask the slider.
  dialog_.HandleMessage(message, MakeWParam(TB_THUMBPOSITION, static_cast<uint32_t>(slider->GetPos())), sender);
  if (slider->IsAttached()) dialog_.HandleMessage(message, MakeWParam(TB_ENDTRACK, 0), sender);
  return true;
}

bool DialogInput::ClickSpin(int id, bool up) {
  const auto control = Target(id, true);
  auto* spin = dynamic_cast<SpinControl*>(control.get());
  if (spin == nullptr) return false;
  int lower = 0;
  int upper = 0;
  spin->GetRange32(lower, upper);
  int pos = spin->GetPos32();
  // The spin's own position stands unless ReadBuddyPos stores another one in pos.
  spin->ReadBuddyPos(pos);
  UpDownNotify step;
  step.code = UDN_DELTAPOS;
  step.pos = pos;
  // Up means towards the upper end, even in a reversed range: with lower 100 and upper 0, up gives
  // a delta of -1.
  step.delta = (up ? 1 : -1) * (lower > upper ? -1 : 1);
  if (Notify(*spin, step) != 0 || !spin->IsAttached()) return false;
  // The step is read back from the record, so a handler can change its size: at position 10, a
  // delta raised from 1 to 5 asks StepTarget for 15.
  const int target = spin->StepTarget(step.pos + step.delta);
  spin->SetPos32(target);
  const uint32_t message = (spin->GetStyle() & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
  const intptr_t sender = reinterpret_cast<intptr_t>(spin);
  dialog_.HandleMessage(message, MakeWParam(SB_THUMBPOSITION, static_cast<uint32_t>(spin->GetPos32())), sender);
  if (spin->IsAttached()) dialog_.HandleMessage(message, MakeWParam(SB_ENDSCROLL, 0), sender);
  return true;
}

bool DialogInput::PickDate(int id, const DialogDateTime& time) {
  const auto control = Target(id, true);
  auto* picker = dynamic_cast<DatePickerControl*>(control.get());
  // Checking the date first means SetTime below cannot refuse it, so the notification matches what
  // the picker holds.
  if (picker == nullptr || !IsValidDateTime(time)) return false;
  TakeFocus(*picker);
  picker->SetTime(time);
  DateTimeNotify change;
  change.code = DTN_DATETIMECHANGE;
  change.flags = GDT_VALID;
  change.time = time;
  Notify(*picker, change);
  return true;
}

bool DialogInput::Close() {
  if (!DialogTakesInput(true) || (dialog_.GetStyle() & WS_SYSMENU) == 0) return false;
  // Only the request is sent; whether the dialog closes is up to its WM_CLOSE handling.
  dialog_.HandleMessage(WM_CLOSE, 0, 0);
  return true;
}

bool DialogInput::EnterText(int id, const std::u16string& text) {
  const auto control = Target(id, false);
  if (!control) return false;
  if (auto* edit = dynamic_cast<EditControl*>(control.get())) {
    // AcceptTyped may shorten the text, so it works on a copy. Refused text leaves the focus where
    // it was.
    std::u16string typed = text;
    if (edit->IsReadOnly() || !edit->AcceptTyped(typed)) return false;
    TakeFocus(*edit);
    edit->StoreTyped(typed);
    Command(*edit, EN_CHANGE);
    return true;
  }
  // A drop-down list has no edit field, so typing into it is refused.
  if (auto* combo = dynamic_cast<ComboBoxControl*>(control.get()); combo != nullptr && !combo->IsDropDownList()) {
    TakeFocus(*combo);
    combo->SetWindowText(text);
    Command(*combo, CBN_EDITCHANGE);
    return true;
  }
  return false;
}

bool DialogInput::EnterIpField(int id, int field, int value) {
  const auto control = Target(id, false);
  auto* ip = dynamic_cast<IpAddressControl*>(control.get());
  if (ip == nullptr || field < 0 || field > 3) return false;
  TakeFocus(*ip);
  ip->SetField(field, value);
  IpAddressNotify change;
  change.code = IPN_FIELDCHANGED;
  change.field = field;
  // Reports the value the field really holds, in case SetField adjusted the typed one.
  change.value = ip->GetField(field);
  Notify(*ip, change);
  if (!ip->IsAttached()) return true;
  // A handler may have put another value into the record; it is stored before EN_CHANGE goes out,
  // so that handler sees the final address.
  if (change.value != ip->GetField(field)) ip->SetField(field, change.value);
  Command(*ip, EN_CHANGE);
  return true;
}

bool DialogInput::Focus(int id) {
  const auto control = Target(id, false);
  if (!control || !control->CanTakeFocus()) return false;
  TakeFocus(*control);
  return true;
}

bool DialogInput::LeaveFocus() {
  if (!DialogTakesInput(false)) return false;
  dialog_.GotoDlgCtrl(nullptr);
  return true;
}

bool DialogInput::ClickButton(int id) {
  DialogControl* button = dialog_.GetDlgItem(id);
  // A missing button does not stop the command: it goes out with a null sender, so Escape reaches
  // dialogs that have no cancel button. A hidden button is not refused either, only a disabled
  // one.
  if (button != nullptr && !button->IsWindowEnabled()) return false;
  dialog_.HandleMessage(WM_COMMAND, MakeWParam(static_cast<uint32_t>(id), BN_CLICKED),
                        reinterpret_cast<intptr_t>(button));
  return true;
}

bool DialogInput::PressEnter() {
  if (!DialogTakesInput(false)) return false;
  DialogControl* focus = dialog_.GetFocus();
  // A multi-line edit with ES_WANTRETURN keeps Enter for itself, so no button is pressed.
  if (auto* edit = dynamic_cast<EditControl*>(focus);
      edit != nullptr && edit->IsMultiLine() && (edit->GetStyle() & ES_WANTRETURN) != 0) {
    return false;
  }
  // A focused push button takes precedence over the dialog's default button.
  if (focus != nullptr && focus->GetKind() == ControlKind::PushButton) return ClickButton(focus->GetDlgCtrlID());
  return ClickButton(dialog_.GetDefID());
}

bool DialogInput::PressEscape() {
  if (!DialogTakesInput(false)) return false;
  return ClickButton(IDCANCEL);
}

}  // namespace platform::ui
