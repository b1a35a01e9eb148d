#pragma once
// The operator's input to a dialog, as the display backend (or a headless test) delivers it on
// the UI thread: each call changes the controls as the real control would and sends the dialog
// the notifications that control sends. Input goes nowhere (false) when the dialog has no window
// or is disabled (a modal dialog of its own runs), or when the control is missing, hidden or
// disabled. Mouse input is also discarded while the UI loop holds an input block (UiLoop.h);
// keyboard input is not.
//
// A control that takes the focus gets it first (the one before gets its kill-focus
// notification), as a mouse press moves the focus before the click lands.
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogOwnerInput.h"

namespace platform::ui {

class DialogInput {
 public:
  explicit DialogInput(Dialog& dialog) : dialog_(dialog) {}

  // --- mouse ---
  // Push button: BN_CLICKED. Check box: toggles (a three-state one steps through its three
  // states), BN_CLICKED. Radio button: checked, the others of its group cleared, BN_CLICKED.
  // Static with "notify": STN_CLICKED. Other controls that take the focus just get it; statics
  // without "notify", group boxes, progress bars and spins take no click (false).
  bool Click(int id);
  // Clicks a check box or radio button until it shows the state; false when it cannot.
  bool CheckButton(int id, int state);
  // Combo box: the item is selected, CBN_SELCHANGE. List box: a single-selection box selects
  // the item, a "multiplesel" box toggles it, an "extendedsel" box selects it alone;
  // LBN_SELCHANGE with "notify". Report list: the row becomes the one selected and focused row
  // (LVN_ITEMCHANGED for every row that changes), the selection mark, then NM_CLICK. Tab: a
  // different tab sends TCN_SELCHANGING (a non-zero result keeps the old tab), is selected,
  // TCN_SELCHANGE.
  bool SelectItem(int id, int index);
  // List box or report list: the item is selected as by SelectItem, then LBN_DBLCLK (with
  // "notify") or NM_DBLCLK.
  bool DoubleClickItem(int id, int index);
  // Ticks or clears a report row's check box (LVS_EX_CHECKBOXES): LVN_ITEMCHANGED.
  bool CheckItem(int id, int row, bool checked);
  // Slider: the position (kept in range), then WM_HSCROLL (WM_VSCROLL when vertical) with
  // TB_THUMBPOSITION and the position, and with TB_ENDTRACK.
  bool MoveSlider(int id, int pos);
  // Spin arrow (see DialogSpin.h); false when the dialog refused the step.
  bool ClickSpin(int id, bool up);
  // Date picker: a valid date, then DTN_DATETIMECHANGE.
  bool PickDate(int id, const DialogDateTime& time);
  // The close box (only a dialog with "sysmenu" has one): WM_CLOSE.
  bool Close();

  // --- keyboard ---
  // Edit: the focus, the text (cut to the limit; a "number" edit refuses anything but digits,
  // a read-only one everything), EN_CHANGE. Combo box with an edit field: the text,
  // CBN_EDITCHANGE.
  bool EnterText(int id, const std::u16string& text);
  // IP address field typed: IPN_FIELDCHANGED (its handler may change the value), EN_CHANGE.
  bool EnterIpField(int id, int field, int value);
  // Tab to a control / away from every control (kill-focus notifications only).
  bool Focus(int id);
  bool LeaveFocus();
  // Enter: the focused push button's click, else the default button's (IDOK without one); a
  // multi-line edit with "wantreturn" keeps the key (false). Esc: IDCANCEL's click. Nothing when
  // that button is disabled.
  bool PressEnter();
  bool PressEscape();

  // --- controls that draw themselves (DialogOwnerInput.h) ---
  // The record goes to the owner-drawn button's input handler; a button press or key first
  // moves the focus to it. False without a handler, or as any input goes nowhere.
  bool OwnerInput(int id, const OwnerInputEvent& event);

 private:
  bool DialogTakesInput(bool mouse) const;
  std::shared_ptr<DialogControl> Target(int id, bool mouse) const;
  void TakeFocus(DialogControl& control);
  void Command(DialogControl& control, uint32_t code);
  intptr_t Notify(DialogControl& control, NotifyHeader& header);
  bool ClickButton(int id);

  Dialog& dialog_;
};

}  // namespace platform::ui
