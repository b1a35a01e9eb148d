#pragma once
// A window of the UI kit model (the kit's paint manager): the control tree, lookup by name and
// by id, notifications to the window's handlers, control timers, focus, and the thread rule.
// The model lock guards every change (UI thread only) and the reads of other threads; the
// deferred UI commands use the same lock.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ModelLock.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiLoop.h"

namespace platform::ui {

// One kit notification.
struct UiNotify {
  std::string type;  // "click", "killfocus", "itemselect", "selectchanged", "timer", ...
  UiControl* sender = nullptr;
  ControlId senderId = 0;
  uintptr_t wParam = 0;  // the timer id for "timer"
  intptr_t lParam = 0;
};

// An image the display has loaded for a path (its pixels are the display's business).
struct UiImage {
  int width = 0;
  int height = 0;
  std::shared_ptr<const void> pixels;
};

class UiWindowModel {
 public:
  using Handler = std::function<void(const UiNotify&)>;
  using ChangeObserver = std::function<void(const UiControl&)>;

  explicit UiWindowModel(UiLoop& loop);
  ~UiWindowModel();
  UiWindowModel(const UiWindowModel&) = delete;
  UiWindowModel& operator=(const UiWindowModel&) = delete;

  UiLoop& Loop() const { return loop_; }
  ModelLock& Lock() const { return lock_; }

  // The tree (UI thread). Replacing the root detaches the old tree.
  void SetRoot(std::shared_ptr<UiControl> root);
  UiControl* GetRoot() const;
  // The first control of that name, or null.
  UiControl* FindControl(const std::u16string& name) const;
  template <typename T>
  T* Find(const std::u16string& name) const {
    return dynamic_cast<T*>(FindControl(name));
  }
  // The control with that id while it is in this window, or null.
  UiControl* FindControlById(ControlId id) const;
  // Sets the control's name and registers it under the new one.
  void RenameControl(UiControl* control, const std::u16string& name);

  // Handlers get every notification, in the order added, on the UI thread.
  void AddNotifier(Handler handler);
  // Drops every handler: once it returns on the UI thread, no notification reaches them.
  void ClearNotifiers();
  // Synchronous: the handlers run before it returns, on the UI thread (a call from another
  // thread is carried there and waits). Asynchronous: queued on the UI loop. Dropped when the
  // control has left the window by then.
  void SendNotify(UiControl* control, const std::string& type, uintptr_t wParam = 0, intptr_t lParam = 0,
                  bool async = false);
  // Finds the control by name and sends it the notification synchronously; false when no
  // control has that name.
  bool NotifyControl(const std::u16string& name, const std::string& type);

  // Control timers: a "timer" notification with wParam = timerId every periodMs.
  bool SetTimer(UiControl* control, uint32_t timerId, uint32_t periodMs);
  bool KillTimer(UiControl* control, uint32_t timerId);

  // Keyboard focus; moving it sends "killfocus" to the old control and "setfocus" to the new.
  UiControl* GetFocus() const;
  void SetFocus(UiControl* control);

  // The window's image cache (any thread): the display keeps the images it loaded by path;
  // removing one makes the display load the file afresh.
  void AddImage(const std::u16string& path, UiImage image);
  std::optional<UiImage> FindImage(const std::u16string& path) const;
  bool RemoveImage(const std::u16string& path);

  // Sends "windowinit" from the root once the window is built and shown (UI thread).
  void SendWindowInit();

  // Told of every change of a control (the display backend repaints).
  void SetChangeObserver(ChangeObserver observer);

  // The thread rule (see UiThreadCheck.h).
  bool OnUiThread() const { return loop_.IsUiThread(); }
  void CheckChange(const char* what) const;
  void CheckRead(const char* what) const;

 private:
  friend class UiControl;
  void Register(UiControl* control);
  void Unregister(UiControl* control);
  void Rename(UiControl* control, const std::u16string& oldName);
  void NotifyChanged(const UiControl* control) const;
  void Dispatch(ControlId senderId, const std::string& type, uintptr_t wParam, intptr_t lParam);

  UiLoop& loop_;
  mutable ModelLock lock_;
  std::shared_ptr<UiControl> root_;
  std::map<std::u16string, std::vector<UiControl*>> names_;
  std::unordered_map<ControlId, UiControl*> ids_;
  std::vector<Handler> handlers_;
  std::map<std::pair<ControlId, uint32_t>, uint64_t> timers_;
  ControlId focus_ = 0;
  ChangeObserver observer_;
  // Lets queued notifications see that the window is gone (both live on the UI thread).
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  mutable std::mutex imagesLock_;
  std::map<std::u16string, UiImage> images_;
};

}  // namespace platform::ui
