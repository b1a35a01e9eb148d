/*
 * Owns a window's control tree and indexes its controls by id and by name as they register and
 * unregister. Notifications and timers carry the control's id instead of a pointer, so one that
 * fires after the control has left finds nothing and ends quietly. Dispatch copies what it needs
 * under the model lock and calls the handlers after releasing it. Images have a mutex of their
 * own, apart from the model lock.
 */
#include "platform/ui/UiWindowModel.h"

#include <algorithm>
#include <string>

#include "platform/os/TextCodec.h"
#include "platform/ui/UiThreadCheck.h"
#include "platform/ui/UiWatch.h"

namespace platform::ui {

UiWindowModel::UiWindowModel(UiLoop& loop) : loop_(loop) {}

UiWindowModel::~UiWindowModel() {
  std::vector<uint64_t> timers;
  {
    std::lock_guard<ModelLock> guard(lock_);
    for (const auto& entry : timers_) timers.push_back(entry.second);
    // Emptied before the tree is detached, so Unregister finds no timers to stop; the loop is
    // called for them below, once the lock is free.
    timers_.clear();
    if (root_) root_->Detach();
    root_.reset();
  }
  for (uint64_t timer : timers) loop_.StopTimer(timer);
}

void UiWindowModel::CheckChange(const char* what) const {
  if (!loop_.IsUiThread()) ReportThreadRuleBreach(std::string(what) + " off the UI thread");
}

void UiWindowModel::CheckRead(const char* what) const {
  // The UI thread may read without the lock because changes are made on that thread alone.
  if (!loop_.IsUiThread() && !lock_.HeldByCurrentThread()) {
    ReportThreadRuleBreach(std::string(what) + " read off the UI thread without the model lock");
  }
}

void UiWindowModel::SetRoot(std::shared_ptr<UiControl> root) {
  CheckChange("SetRoot");
  std::lock_guard<ModelLock> guard(lock_);
  if (root_) root_->Detach();
  root_ = std::move(root);
  if (root_) root_->Attach(this);
}

UiControl* UiWindowModel::GetRoot() const {
  CheckRead("GetRoot");
  return root_.get();
}

UiControl* UiWindowModel::FindControl(const std::u16string& name) const {
  CheckRead("FindControl");
  std::lock_guard<ModelLock> guard(lock_);
  auto it = names_.find(name);
  // Controls may share a name: the one indexed first is returned, and the next takes over when it
  // leaves.
  return it == names_.end() || it->second.empty() ? nullptr : it->second.front();
}

UiControl* UiWindowModel::FindControlById(ControlId id) const {
  CheckRead("FindControlById");
  std::lock_guard<ModelLock> guard(lock_);
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

void UiWindowModel::RenameControl(UiControl* control, const std::u16string& name) {
  if (control != nullptr) control->SetName(name);
}

void UiWindowModel::Register(UiControl* control) {
  ids_[control->GetId()] = control;
  // A control without a name can be found by id only.
  if (!control->name_.empty()) names_[control->name_].push_back(control);
}

void UiWindowModel::Unregister(UiControl* control) {
  ids_.erase(control->GetId());
  // Relies on name_ still being the name the control was indexed under; otherwise a stale pointer
  // would stay in names_.
  auto it = names_.find(control->name_);
  if (it != names_.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    if (list.empty()) names_.erase(it);
  }
  // The focus is dropped without a "killfocus", as the control can no longer be dispatched to.
  if (focus_ == control->GetId()) focus_ = 0;
  for (auto timer = timers_.begin(); timer != timers_.end();) {
    if (timer->first.first == control->GetId()) {
      loop_.StopTimer(timer->second);
      timer = timers_.erase(timer);
    } else {
      ++timer;
    }
  }
}

// Expects name_ to hold the new name already. The control joins the end of that name's list, so an
// earlier holder of the name is still the one found.
void UiWindowModel::Rename(UiControl* control, const std::u16string& oldName) {
  auto it = names_.find(oldName);
  if (it != names_.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    if (list.empty()) names_.erase(it);
  }
  if (!control->name_.empty()) names_[control->name_].push_back(control);
}

void UiWindowModel::AddNotifier(Handler handler) {
  CheckChange("AddNotifier");
  std::lock_guard<ModelLock> guard(lock_);
  handlers_.push_back(std::move(handler));
}

void UiWindowModel::ClearNotifiers() {
  CheckChange("ClearNotifiers");
  std::lock_guard<ModelLock> guard(lock_);
  handlers_.clear();
}

void UiWindowModel::Dispatch(ControlId senderId, const std::string& type, uintptr_t wParam, intptr_t lParam) {
  UiNotify notify;
  std::vector<Handler> handlers;
  {
    std::lock_guard<ModelLock> guard(lock_);
    auto it = ids_.find(senderId);
    if (it == ids_.end()) return;  // the control has left the window
    notify = UiNotify{type, it->second, senderId, wParam, lParam};
    // A handler may add or clear notifiers while this runs; the current notification still goes to
    // the copied list.
    handlers = handlers_;
  }
  for (const Handler& handler : handlers) handler(notify);
}

void UiWindowModel::SendNotify(UiControl* control, const std::string& type, uintptr_t wParam, intptr_t lParam,
                               bool async) {
  if (control == nullptr) return;
  const ControlId id = control->GetId();
  if (async) {
    // The queued task can outlive the model; once alive_ has expired, it must not touch this.
    std::weak_ptr<const bool> alive = alive_;
    loop_.Post([this, alive, id, type, wParam, lParam] {
      if (alive.lock()) Dispatch(id, type, wParam, lParam);
    });
  } else {
    // Dispatch takes the model lock on the UI thread, so a caller on another thread must not hold
    // that lock here or both would wait forever.
    loop_.Send([&] { Dispatch(id, type, wParam, lParam); });
  }
}

bool UiWindowModel::NotifyControl(const std::u16string& name, const std::string& type) {
  ControlId id = 0;
  {
    std::lock_guard<ModelLock> guard(lock_);
    auto it = names_.find(name);
    if (it == names_.end() || it->second.empty()) return false;
    // Only the id leaves the locked block, because Dispatch needs the lock on the UI thread. The
    // result is true once the name was found, even if the control goes before the notification
    // runs.
    id = it->second.front()->GetId();
  }
  loop_.Send([&] { Dispatch(id, type, 0, 0); });
  return true;
}

bool UiWindowModel::SetTimer(UiControl* control, uint32_t timerId, uint32_t periodMs) {
  if (control == nullptr || control->GetWindow() != this) return false;
  // Setting a running timer again replaces it, so one control and timer id do not tick twice per
  // period.
  KillTimer(control, timerId);
  const ControlId id = control->GetId();
  // The name is captured now, for the watch label only; a control renamed later is still reported
  // under the old name.
  const uint64_t loopTimer =
      loop_.StartTimer(periodMs, [this, id, timerId, name = platform::Utf16ToUtf8(control->GetName())] {
        UiWatchLabel label;
        label.kind = UiWatchLabel::Kind::Timer;
        label.detail = "control " + name + " timer " + std::to_string(timerId);
        UiWatchScope watched(label);
        Dispatch(id, "timer", timerId, 0);
      });
  std::lock_guard<ModelLock> guard(lock_);
  timers_[{id, timerId}] = loopTimer;
  return true;
}

bool UiWindowModel::KillTimer(UiControl* control, uint32_t timerId) {
  if (control == nullptr) return false;
  uint64_t loopTimer = 0;
  {
    std::lock_guard<ModelLock> guard(lock_);
    auto it = timers_.find({control->GetId(), timerId});
    if (it == timers_.end()) return false;
    loopTimer = it->second;
    timers_.erase(it);
  }
  // Stopped after the lock is released, so the driver is not called with the lock taken here.
  loop_.StopTimer(loopTimer);
  return true;
}

UiControl* UiWindowModel::GetFocus() const {
  CheckRead("GetFocus");
  std::lock_guard<ModelLock> guard(lock_);
  auto it = ids_.find(focus_);
  return it == ids_.end() ? nullptr : it->second;
}

void UiWindowModel::SetFocus(UiControl* control) {
  CheckChange("SetFocus");
  ControlId old = 0;
  ControlId now = 0;
  {
    std::lock_guard<ModelLock> guard(lock_);
    // A control of another window counts as null and clears the focus.
    now = control != nullptr && control->GetWindow() == this ? control->GetId() : 0;
    if (now == focus_) return;
    old = focus_;
    focus_ = now;
  }
  // Sent after focus_ has changed, so a "killfocus" handler calling GetFocus sees the new control.
  // Focusing the same control again sends nothing.
  if (old != 0) Dispatch(old, "killfocus", 0, 0);
  if (now != 0) Dispatch(now, "setfocus", 0, 0);
}

void UiWindowModel::SetChangeObserver(ChangeObserver observer) {
  CheckChange("SetChangeObserver");
  std::lock_guard<ModelLock> guard(lock_);
  observer_ = std::move(observer);
}

void UiWindowModel::NotifyChanged(const UiControl* control) const {
  // Takes no lock itself, so the observer runs under whatever locks the caller holds.
  if (observer_) observer_(*control);
}

}  // namespace platform::ui

namespace platform::ui {

void UiWindowModel::AddImage(const std::u16string& path, UiImage image) {
  std::lock_guard<std::mutex> guard(imagesLock_);
  // An image already stored under the path is replaced.
  images_[path] = std::move(image);
}

std::optional<UiImage> UiWindowModel::FindImage(const std::u16string& path) const {
  std::lock_guard<std::mutex> guard(imagesLock_);
  auto it = images_.find(path);
  if (it == images_.end()) return std::nullopt;
  // Returned by value, so the caller's image object remains after RemoveImage erases the entry.
  return it->second;
}

bool UiWindowModel::RemoveImage(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(imagesLock_);
  return images_.erase(path) != 0;
}

void UiWindowModel::SendWindowInit() {
  CheckChange("SendWindowInit");
  // Without a root this does nothing, since SendNotify ignores a null control.
  SendNotify(GetRoot(), "windowinit");
}

}  // namespace platform::ui
