/*
 * Controls keep their state under one discipline: a setter checks the thread and takes the
 * dialog's model lock through BeginChange, writes the field, and lets the lock go before Changed
 * tells the observer. Getters only check the thread rule through CheckRead, so a reader on another
 * thread must already hold the lock. Notifications travel to the dialog through NotifyCommand and
 * NotifyParent, which, like Changed, do nothing once Detach has cleared attached_.
 */
#include "platform/ui/DialogControl.h"

#include "platform/ui/Dialog.h"

namespace platform::ui {

DialogControl::DialogControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect)
    : dialog_(dialog),
      id_(control.id),
      kind_(control.kind),
      templateRect_(control.rect),
      style_(control.style),
      exStyle_(control.exStyle),
      text_(control.text),
      rect_(rect) {}

DialogControl::~DialogControl() = default;

// The lock moves out to the caller and lasts as long as the caller's guard, which is why setters
// wrap it in an inner block; a discarded result would unlock at once.
std::unique_lock<ModelLock> DialogControl::BeginChange(const char* what) const {
  dialog_.CheckChange(what);
  return std::unique_lock<ModelLock>(dialog_.Lock());
}

void DialogControl::CheckRead(const char* what) const { dialog_.CheckRead(what); }

void DialogControl::Changed() const {
  if (attached_) dialog_.NotifyChanged(this);
}

void DialogControl::Detach() { attached_ = false; }

uint32_t DialogControl::GetStyle() const {
  CheckRead("GetStyle");
  return style_;
}

uint32_t DialogControl::GetExStyle() const {
  CheckRead("GetExStyle");
  return exStyle_;
}

void DialogControl::ModifyStyle(uint32_t remove, uint32_t add) {
  {
    auto guard = BeginChange("ModifyStyle");
    // Bits are removed first, so a bit named in both masks ends up set: style 0x3, remove 0x1, add
    // 0x5 gives 0x7.
    style_ = (style_ & ~remove) | add;
  }
  Changed();
}

std::u16string DialogControl::GetWindowText() const {
  CheckRead("GetWindowText");
  return text_;
}

void DialogControl::SetWindowText(const std::u16string& text) {
  {
    auto guard = BeginChange("SetWindowText");
    text_ = text;
  }
  Changed();
}

bool DialogControl::IsWindowEnabled() const { return (GetStyle() & WS_DISABLED) == 0; }

void DialogControl::EnableWindow(bool enable) {
  if (IsWindowEnabled() == enable) return;
  ModifyStyle(enable ? WS_DISABLED : 0, enable ? 0 : WS_DISABLED);
  // A control that is switched off while it has the focus loses it, as a window would.
  if (!enable && dialog_.GetFocus() == this) dialog_.GotoDlgCtrl(nullptr);
}

bool DialogControl::IsWindowVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

bool DialogControl::ShowWindow(int command) {
  const bool was = IsWindowVisible();
  const bool show = command != SW_HIDE;
  if (was != show) {
    ModifyStyle(show ? 0 : WS_VISIBLE, show ? WS_VISIBLE : 0);
    // The visible bit is already cleared here, so code that runs during the focus change finds the
    // control hidden.
    if (!show && dialog_.GetFocus() == this) dialog_.GotoDlgCtrl(nullptr);
  }
  return was;
}

UiRect DialogControl::GetRect() const {
  CheckRead("GetRect");
  return rect_;
}

void DialogControl::MoveWindow(const UiRect& rect) {
  {
    auto guard = BeginChange("MoveWindow");
    rect_ = rect;
  }
  Changed();
}

// Depends on the kind alone; DialogInput::Target tests visibility and the enabled state
// separately.
bool DialogControl::CanTakeFocus() const {
  switch (kind_) {
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::Progress:
    case ControlKind::Spin:
      return false;
    default:
      return true;
  }
}

void DialogControl::SetHandler(ControlHandler handler) {
  auto guard = BeginChange("SetHandler");
  handler_ = std::move(handler);
}

bool DialogControl::Handle(DialogMessage& message, intptr_t& result) {
  dialog_.CheckChange("control message");
  ControlHandler handler;
  {
    std::lock_guard<ModelLock> guard(dialog_.Lock());
    // The handler is copied under the lock and called without it, so it may change this control or
    // even replace itself through SetHandler while it runs.
    handler = handler_;
  }
  return handler && handler(message, result);
}

void DialogControl::NotifyCommand(uint32_t code) {
  if (!attached_) return;
  // Control id 1000 (0x3E8) with EN_CHANGE (0x300) travels as 0x030003E8; an id wider than 16 bits
  // is cut.
  dialog_.HandleMessage(WM_COMMAND, MakeWParam(static_cast<uint32_t>(id_), code), reinterpret_cast<intptr_t>(this));
}

intptr_t DialogControl::NotifyParent(NotifyHeader& header) {
  if (!attached_) return 0;
  header.control = this;
  header.idFrom = id_;
  // The dialog gets the address of the caller's record, so the sender can read back what a handler
  // wrote into it.
  return dialog_.HandleMessage(WM_NOTIFY, static_cast<uintptr_t>(id_ & 0xFFFF), reinterpret_cast<intptr_t>(&header));
}

}  // namespace platform::ui
