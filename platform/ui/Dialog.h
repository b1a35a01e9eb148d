#pragma once
// The dialog model: a dialog built from a template of resources/dialogs/ (DialogResources.h) in
// the UI language, with its controls, a message map, modal (DoModal) and modeless (Create) life
// on the UI thread, timers and window messages. Derived classes add handlers through
// AddMessageMap and override OnInitDialog / OnOK / OnCancel, as MFC dialog code does.
//
// A dialog is a MessageTarget: while its window exists it has a WindowHandle, and other threads
// reach it with UiLoop::SendMessage / PostMessage (or the dialog's own SendMessage and
// PostMessage), which run the handler on the UI thread.
//
// Thread rule: everything that changes the dialog or its controls runs on the UI thread and
// holds the model lock while it changes; other threads read only while holding Lock(). Breaches
// go to ReportThreadRuleBreach (UiThreadCheck.h).
//
// Sizes: the template's dialog units become pixels by the template font's base units
// (DialogUnits.h); the font's pixel height follows the screen's dpi (DpiScale.h). The model
// knows only client areas: the window rectangle is the client area's place and size; frames and
// caption bars are the display's business.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ModalLoop.h"
#include "platform/ui/ModelLock.h"
#include "platform/ui/UiLoop.h"

namespace platform::ui {

// Told of every change on the UI thread, after the change and without the model lock:
// control is the changed control, or null for the dialog itself (caption, visibility, place,
// enabled state, focus).
using DialogObserver = std::function<void(const Dialog& dialog, const DialogControl* control)>;

class Dialog : public MessageTarget {
 public:
  // parent: the owner (modal and modeless popups) or the parent window (child dialogs).
  Dialog(UiLoop& loop, int templateId, Dialog* parent = nullptr);
  // Destroys a window that still exists, without WM_DESTROY to the message map (the derived
  // part is gone by then): call DestroyWindow first where handlers must see it. UI thread.
  ~Dialog() override;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  UiLoop& Loop() const { return loop_; }
  int GetTemplateId() const { return templateId_; }
  // The template language; without one the UI thread's language (platform/os/ThreadLanguage.h)
  // decides when the window is made.
  void SetLanguage(DialogLanguage language) { language_ = language; }
  DialogLanguage GetLanguage() const;

  // --- life (UI thread) ---
  // Makes the window, sends WM_INITDIALOG, shows the dialog, disables the owner and handles
  // events until EndDialog; then destroys the window and gives EndDialog's result. -1 when the
  // template cannot be loaded (GetLastError tells why) or the UI loop quit first.
  intptr_t DoModal();
  // A modeless window (or a child page when the template has "child"): made, WM_INITDIALOG
  // sent, shown when the template has "visible". host: a control of the parent that holds the
  // page (the display places the page inside it). False when it cannot be made.
  bool Create(Dialog* parent = nullptr, DialogControl* host = nullptr);
  // Sends WM_DESTROY, destroys the child dialogs' windows and then its own; a modal run ends.
  bool DestroyWindow();
  // Ends a modal run with the result; a modeless dialog is hidden and keeps the result.
  void EndDialog(int result);
  bool IsModal() const { return modal_; }
  // 0 without a window. Other threads read it under Lock() (or are handed it).
  WindowHandle GetSafeHwnd() const;
  // The result of the last EndDialog.
  int GetEndResult() const { return endResult_; }
  const std::string& GetLastError() const { return lastError_; }

  // WM_INITDIALOG; true puts the focus on the first tab stop.
  virtual bool OnInitDialog() { return true; }
  // IDOK and IDCANCEL clicks (Enter, Esc, the close box) that no map entry took.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  // --- the window ---
  Dialog* GetParent() const { return parent_; }
  DialogControl* GetHostControl() const { return host_; }
  std::vector<Dialog*> GetChildDialogs() const;
  // The layout in use (valid while the window exists).
  const DialogTemplate& GetTemplate() const { return template_; }
  const DialogFont& GetFont() const { return template_.font; }
  int GetFontPixelHeight() const { return fontPixels_; }
  DialogBaseUnits GetBaseUnits() const { return base_; }
  uint32_t GetStyle() const;
  std::u16string GetWindowText() const;
  void SetWindowText(const std::u16string& caption);
  bool IsWindowVisible() const;
  // SW_HIDE hides, any other command shows. Returns whether it was visible.
  bool ShowWindow(int command);
  bool IsWindowEnabled() const;
  void EnableWindow(bool enable);
  // The client area's place (in the parent's client area for child dialogs, else on the
  // screen) and size, in pixels.
  UiRect GetWindowRect() const;
  void MoveWindow(const UiRect& rect);
  UiRect GetClientRect() const;
  UiRect MapDialogRect(const UiRect& dialogUnits) const;

  // --- controls ---
  DialogControl* GetDlgItem(int id) const;
  template <class T>
  T* GetDlgItemAs(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }
  // In template order (the z-order and tab order), controls made at run time after them.
  std::vector<DialogControl*> GetControls() const;
  // A control made at run time (as a page makes its rows of boxes): placed at rect, in pixels
  // of the client area; the template's rect is not used. Null without a window or when the id
  // (other than -1) is already taken. UI thread.
  DialogControl* CreateDlgItem(const ControlTemplate& control, const UiRect& rect);
  bool SetDlgItemText(int id, const std::u16string& text);
  std::u16string GetDlgItemText(int id) const;
  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE of a check box or radio button.
  bool CheckDlgButton(int id, int state);
  int IsDlgButtonChecked(int id) const;
  // Checks checkId and clears every other button whose id lies in [firstId, lastId].
  bool CheckRadioButton(int firstId, int lastId, int checkId);
  // The auto radio buttons of the control's group (from a "group" control to the next).
  std::vector<DialogControl*> GetRadioGroup(const DialogControl* control) const;
  // The id of the default push button, else IDOK.
  int GetDefID() const;

  // Keyboard focus; moving it sends the old control WM_KILLFOCUS and its kill-focus
  // notification, then the new one WM_SETFOCUS and its set-focus notification.
  DialogControl* GetFocus() const;
  void GotoDlgCtrl(DialogControl* control);

  // --- timers and messages ---
  // WM_TIMER with wParam = id every ms milliseconds, until KillTimer or the window goes.
  bool SetTimer(uintptr_t id, uint32_t ms);
  bool KillTimer(uintptr_t id);
  // From any thread: runs on the UI thread (at once there) and gives the handler's result;
  // 0 without a window.
  intptr_t SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  bool PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // The message map's dispatch (UI thread). WM_COMMAND's lParam, when not 0, is the sending
  // control (as a window handle would be); WM_NOTIFY's lParam points to a NotifyHeader record.
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Entries added later are consulted first (a derived class's entries before its base's).
  void AddMessageMap(MessageMap entries);

  // --- the model ---
  ModelLock& Lock() const { return lock_; }
  // One observer (the display backend); set it on the UI thread.
  void SetChangeObserver(DialogObserver observer);
  bool OnUiThread() const { return loop_.IsUiThread(); }
  void CheckChange(const char* what) const;
  void CheckRead(const char* what) const;
  // Tells the observer (controls call it after their changes).
  void NotifyChanged(const DialogControl* control) const;
  // The control held while a caller works with it: the window may go meanwhile.
  std::shared_ptr<DialogControl> HoldControl(const DialogControl* control) const;

 private:
  bool MakeWindow(Dialog* parent, DialogControl* host);
  void InitDialog();
  void DestroyNow();
  void SetFocusNow(DialogControl* control);
  intptr_t DefaultHandling(DialogMessage& message);
  DialogControl* FindOwnControl(intptr_t pointer) const;

  UiLoop& loop_;
  const int templateId_;
  std::optional<DialogLanguage> language_;
  Dialog* parent_ = nullptr;
  DialogControl* host_ = nullptr;
  std::vector<Dialog*> children_;  // dialogs whose parent this is, with or without a window

  mutable ModelLock lock_;
  DialogTemplate template_;
  int fontPixels_ = 0;
  DialogBaseUnits base_;
  std::u16string caption_;
  uint32_t style_ = 0;
  bool visible_ = false;
  bool enabled_ = true;
  UiRect rect_;
  std::vector<std::shared_ptr<DialogControl>> controls_;
  DialogControl* focus_ = nullptr;
  DialogObserver observer_;
  std::vector<std::shared_ptr<const MessageMap>> maps_;  // latest first

  WindowHandle handle_ = 0;
  bool modal_ = false;
  ModalLoop* modalLoop_ = nullptr;
  bool endRequested_ = false;
  int endResult_ = 0;
  std::string lastError_;
};

}  // namespace platform::ui
