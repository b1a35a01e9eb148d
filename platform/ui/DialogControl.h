#pragma once
// A control of a dialog: template id, kind, style bits, text, enabled and visible states and its
// rectangle in pixels of the dialog's client area. The kinds with more state derive from it
// (DialogButton.h, DialogEdit.h, ...); static controls are plain DialogControls.
//
// Thread rule (as the kit model): controls change only on the UI thread, each change holding the
// dialog's model lock; other threads read them only while holding that lock (Dialog::Lock()).
// Every change is told to the dialog's change observer. Controls live as long as their dialog's
// window; a control kept beyond it (shared_ptr) is detached: its changes notify nobody.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogMessage.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModelLock.h"
#include "platform/ui/UiControl.h"  // UiRect

namespace platform::ui {

class Dialog;

// A control's own handling of its messages (what a subclassed control class of MFC code does):
// it sees the control's notifications (WM_COMMAND, WM_NOTIFY, WM_HSCROLL / WM_VSCROLL) before
// the dialog's message map and takes them by returning true (with the result set); it also gets
// the control's WM_SETFOCUS and WM_KILLFOCUS, after the control's default handling (which sends
// the focus notifications to the dialog), where its result does not count.
using ControlHandler = std::function<bool(DialogMessage& message, intptr_t& result)>;

class DialogControl {
 public:
  DialogControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect);
  virtual ~DialogControl();
  DialogControl(const DialogControl&) = delete;
  DialogControl& operator=(const DialogControl&) = delete;

  Dialog& GetDialog() const { return dialog_; }
  int GetDlgCtrlID() const { return id_; }
  ControlKind GetKind() const { return kind_; }
  // The Windows class the kind stands for ("Button", "Edit", "SysListView32", ...).
  const char* GetClassName() const { return ControlClassName(kind_); }
  // Where the template placed the control, in dialog units.
  const DluRect& GetTemplateRect() const { return templateRect_; }

  uint32_t GetStyle() const;
  uint32_t GetExStyle() const;
  void ModifyStyle(uint32_t remove, uint32_t add);

  virtual std::u16string GetWindowText() const;
  virtual void SetWindowText(const std::u16string& text);

  // The control's own WS_DISABLED / WS_VISIBLE bits.
  bool IsWindowEnabled() const;
  void EnableWindow(bool enable);
  bool IsWindowVisible() const;
  // SW_HIDE hides, any other command shows. Returns whether it was visible.
  bool ShowWindow(int command);

  // The rectangle in pixels of the dialog's client area.
  UiRect GetRect() const;
  void MoveWindow(const UiRect& rect);

  // Whether the control takes the keyboard focus when clicked or tabbed to.
  bool CanTakeFocus() const;

  // The control's own text colour (COLORREF 0x00BBGGRR, what WM_CTLCOLOR* sets) and font (what
  // WM_SETFONT gives it); none: the display's. Set on the UI thread (DialogControlLook.cpp).
  std::optional<uint32_t> GetTextColor() const;
  void SetTextColor(std::optional<uint32_t> colorRef);
  std::optional<DialogFont> GetFont() const;
  void SetFont(std::optional<DialogFont> font);

  void SetHandler(ControlHandler handler);
  // Offers the message to the handler; true when it took it.
  bool Handle(DialogMessage& message, intptr_t& result);

  // Asks the display to redraw the control.
  void Invalidate() const { Changed(); }

  // The dialog's window is gone: later changes notify nobody.
  void Detach();
  bool IsAttached() const { return attached_; }

 protected:
  // Checks the thread rule for a change and holds the model lock meanwhile.
  std::unique_lock<ModelLock> BeginChange(const char* what) const;
  void CheckRead(const char* what) const;
  // Tells the dialog's change observer.
  void Changed() const;
  // Sends the control's WM_COMMAND notification / WM_NOTIFY record to the dialog (UI thread,
  // never while holding the model lock). Nothing once detached; the WM_NOTIFY result otherwise.
  void NotifyCommand(uint32_t code);
  intptr_t NotifyParent(NotifyHeader& header);
  // The text without the thread checks, for kinds that keep their text elsewhere.
  void StoreText(const std::u16string& text) { text_ = text; }

 private:
  Dialog& dialog_;
  const int id_;
  const ControlKind kind_;
  const DluRect templateRect_;
  uint32_t style_;
  uint32_t exStyle_;
  std::u16string text_;
  UiRect rect_;
  ControlHandler handler_;
  std::optional<uint32_t> textColor_;
  std::optional<DialogFont> font_;
  bool attached_ = true;
};

}  // namespace platform::ui
