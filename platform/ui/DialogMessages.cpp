// The dialog's messages: decoding, the control's own handler, the message map, the defaults;
// timers and the window-message entry points.
#include "platform/ui/Dialog.h"

namespace platform::ui {

DialogControl* Dialog::FindOwnControl(intptr_t pointer) const {
  // Compared, never dereferenced: a stale or foreign value finds nothing.
  for (const auto& control : controls_) {
    if (reinterpret_cast<intptr_t>(control.get()) == pointer) return control.get();
  }
  return nullptr;
}

// Finds the owner by comparing addresses, so a pointer that is not in controls_ gives null without
// being dereferenced. The returned reference keeps the control alive after the lock is released.
std::shared_ptr<DialogControl> Dialog::HoldControl(const DialogControl* control) const {
  if (control == nullptr) return nullptr;
  std::lock_guard<ModelLock> guard(lock_);
  for (const auto& own : controls_) {
    if (own.get() == control) return own;
  }
  return nullptr;
}

// Decodes the message, then offers it to the sending control, the message maps and DefaultHandling
// in that order; the first taker's result is returned. A control whose Handle returns true
// therefore hides the message from the maps, and a map entry matching the IDOK click keeps OnOK
// from being called here.
intptr_t Dialog::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CheckChange("dialog message");
  DialogMessage m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (message == WM_COMMAND) {
    const uint32_t id = LowWord(wParam);
    // wParam has only 16 bits for the id, so a control with id -1 arrives as 0xFFFF and gets its
    // sign back here.
    m.controlId = id == 0xFFFF ? -1 : static_cast<int>(id);
    m.code = HighWord(wParam);
    if (lParam != 0) m.control = FindOwnControl(lParam);
  } else if (message == WM_NOTIFY && lParam != 0) {
    // The record is read right away, so lParam must point to a live NotifyHeader. The control
    // pointer inside it is only compared, as is lParam in the other two cases.
    m.notify = reinterpret_cast<NotifyHeader*>(lParam);
    m.controlId = m.notify->idFrom;
    m.code = m.notify->code;
    m.control = FindOwnControl(reinterpret_cast<intptr_t>(m.notify->control));
  } else if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam != 0) {
    m.control = FindOwnControl(lParam);
    m.controlId = m.control != nullptr ? m.control->GetDlgCtrlID() : 0;
    m.code = LowWord(wParam);
  }
  // Keeps the sender alive even if a handler destroys the window.
  const std::shared_ptr<DialogControl> sender = HoldControl(m.control);

  if (sender && (message == WM_COMMAND || message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL)) {
    intptr_t result = 0;
    if (sender->Handle(m, result)) return result;
  }
  std::vector<std::shared_ptr<const MessageMap>> maps;
  {
    std::lock_guard<ModelLock> guard(lock_);
    // Copying the list lets handlers run without the lock, and the shared pointers keep each map
    // alive meanwhile. A map added by a handler takes part from the next message on.
    maps = maps_;
  }
  for (const auto& map : maps) {
    for (const MessageMapEntry& entry : *map) {
      if (entry.Matches(m)) return entry.call(*this, m);
    }
  }
  return DefaultHandling(m);
}

// Reached only when neither the sender nor a map took the message. For WM_INITDIALOG the result is
// that of OnInitDialog as 1 or 0; the other cases give 0, except a close that is passed on as a
// click.
intptr_t Dialog::DefaultHandling(DialogMessage& m) {
  switch (m.message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? 1 : 0;
    case WM_COMMAND:
      if (m.code == BN_CLICKED && m.controlId == IDOK) {
        OnOK();
      } else if (m.code == BN_CLICKED && m.controlId == IDCANCEL) {
        OnCancel();
      }
      return 0;
    case WM_CLOSE: {
      // The close box is a Cancel click, unless the Cancel button is switched off.
      DialogControl* cancel = GetDlgItem(IDCANCEL);
      if (cancel != nullptr && !cancel->IsWindowEnabled()) return 0;
      // Sent through HandleMessage instead of calling OnCancel, so that the Cancel button and map
      // entries for IDCANCEL see the close too. Without such a button lParam is 0 and the click
      // has no sender.
      return HandleMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), reinterpret_cast<intptr_t>(cancel));
    }
    default:
      return 0;
  }
}

void Dialog::AddMessageMap(MessageMap entries) {
  std::lock_guard<ModelLock> guard(lock_);
  // New maps go in front, so the entries of the map added last are tried first and override those
  // of earlier ones.
  maps_.insert(maps_.begin(), std::make_shared<const MessageMap>(std::move(entries)));
}

bool Dialog::SetTimer(uintptr_t id, uint32_t ms) {
  CheckChange("SetTimer");
  return handle_ != 0 && loop_.SetTimer(handle_, id, ms);
}

bool Dialog::KillTimer(uintptr_t id) {
  CheckChange("KillTimer");
  return handle_ != 0 && loop_.KillTimer(handle_, id);
}

// Takes the handle under the lock but lets go before calling the loop, so the lock is not held
// during that call. Without a window the result is 0, which a handler may also return.
intptr_t Dialog::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowHandle window = 0;
  {
    std::lock_guard<ModelLock> guard(lock_);
    window = handle_;
  }
  return window == 0 ? 0 : loop_.SendMessage(window, message, wParam, lParam);
}

bool Dialog::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowHandle window = 0;
  {
    std::lock_guard<ModelLock> guard(lock_);
    window = handle_;
  }
  return window != 0 && loop_.PostMessage(window, message, wParam, lParam);
}

}  // namespace platform::ui
