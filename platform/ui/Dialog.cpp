// The dialog's life: making the window from the template, modal and modeless runs, destruction.
#include "platform/ui/Dialog.h"

#include <algorithm>

#include "platform/os/ThreadLanguage.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/DialogResources.h"
#include "platform/ui/DpiScale.h"
#include "platform/ui/UiThreadCheck.h"

namespace platform::ui {

Dialog::Dialog(UiLoop& loop, int templateId, Dialog* parent)
    : loop_(loop), templateId_(templateId), parent_(parent) {
  // Linked from here on, window or not, so whichever of the two dialogs is destroyed first can
  // clear the other's pointer to it.
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

Dialog::~Dialog() {
  if (handle_ != 0) {
    CheckChange("destroying a dialog");
    maps_.clear();  // the derived part is gone: no handler may run now
    DestroyNow();
  }
  // Children are not owned: they only lose their parent pointer, which DoModal compares before it
  // enables its owner again.
  for (Dialog* child : children_) child->parent_ = nullptr;
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void Dialog::CheckChange(const char* what) const {
  if (!loop_.IsUiThread()) ReportThreadRuleBreach(std::string(what) + " off the UI thread");
}

// The UI thread needs no lock to read, because the model changes only on that thread.
void Dialog::CheckRead(const char* what) const {
  if (!loop_.IsUiThread() && !lock_.HeldByCurrentThread()) {
    ReportThreadRuleBreach(std::string(what) + " read off the UI thread without the model lock");
  }
}

// While a window exists the loaded template decides, so a SetLanguage call shows its effect only
// when the next window is made.
DialogLanguage Dialog::GetLanguage() const {
  if (handle_ != 0) return template_.language;
  return language_ ? *language_ : DialogLanguageFromId(platform::GetThreadUILanguage());
}

// Gives a separate list, which DestroyWindow relies on: handlers that run during its loop may
// change children_.
std::vector<Dialog*> Dialog::GetChildDialogs() const {
  CheckRead("GetChildDialogs");
  std::vector<Dialog*> windows;
  for (Dialog* child : children_) {
    if (child->handle_ != 0) windows.push_back(child);
  }
  return windows;
}

// Loads the template and measures the font first, so a failure leaves the parent links and the
// model as they were, with the reason in lastError_. Both callers have already made sure that no
// window exists.
bool Dialog::MakeWindow(Dialog* parent, DialogControl* host) {
  lastError_.clear();
  std::string error;
  const std::optional<DialogTemplate> layout = LoadDialogTemplate(templateId_, GetLanguage(), &error);
  if (!layout) {
    lastError_ = error;
    return false;
  }
  const int pixels = FontPointsToPixels(layout->font.points, GetScreenDpi().y);
  const DialogBaseUnits base = MeasureDialogBaseUnits(layout->font.face, pixels, layout->font.weight >= 600);
  if (base.x <= 0 || base.y <= 0) {
    lastError_ = "the font of dialog " + std::to_string(templateId_) + " cannot be measured";
    return false;
  }
  // Create may name another parent than the constructor did; the dialog then moves over, so that
  // it never stands in two lists.
  if (parent != parent_) {
    if (parent_ != nullptr) {
      auto& siblings = parent_->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
  }
  {
    std::lock_guard<ModelLock> guard(lock_);
    template_ = *layout;
    fontPixels_ = pixels;
    base_ = base;
    caption_ = layout->caption;
    // Visibility lives in visible_ alone, so every window starts hidden until ShowWindow; GetStyle
    // adds the bit back.
    style_ = layout->style & ~WS_VISIBLE;
    visible_ = false;
    enabled_ = (layout->style & WS_DISABLED) == 0;
    rect_ = DialogUnitsToPixels(layout->rect, base);
    host_ = host;
    focus_ = nullptr;
    endRequested_ = false;
    controls_.clear();
    for (const ControlTemplate& control : layout->controls) {
      controls_.push_back(MakeDialogControl(*this, control, DialogUnitsToPixels(control.rect, base)));
    }
    // Comes last and under the lock, so a thread that holds the lock and sees a handle also finds
    // the controls in place.
    handle_ = loop_.RegisterWindow(this);
  }
  // Spins that take the control before them as their buddy.
  for (size_t i = 1; i < controls_.size(); ++i) {
    auto* spin = dynamic_cast<SpinControl*>(controls_[i].get());
    if (spin != nullptr && (spin->GetStyle() & UDS_AUTOBUDDY) != 0) spin->SetBuddy(controls_[i - 1].get());
  }
  if (DialogHost* displayHost = GetDialogHost()) displayHost->DialogCreated(*this);
  return true;
}

DialogControl* Dialog::CreateDlgItem(const ControlTemplate& control, const UiRect& rect) {
  CheckChange("CreateDlgItem");
  if (handle_ == 0) return nullptr;
  if (control.id != -1 && GetDlgItem(control.id) != nullptr) return nullptr;
  DialogControl* made = nullptr;
  {
    std::lock_guard<ModelLock> guard(lock_);
    controls_.push_back(MakeDialogControl(*this, control, rect));
    made = controls_.back().get();
  }
  NotifyChanged(made);
  return made;
}

// Chooses the first usable tab stop before the handler runs. It gets the focus only if the handler
// returned nonzero and did not set a focus itself.
void Dialog::InitDialog() {
  DialogControl* first = nullptr;
  for (const auto& control : controls_) {
    const uint32_t style = control->GetStyle();
    if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0 &&
        control->CanTakeFocus()) {
      first = control.get();
      break;
    }
  }
  const intptr_t setFocus = HandleMessage(WM_INITDIALOG, 0, 0);
  // handle_ is tested before first is touched: once the handler has destroyed the window, the
  // controls may be freed.
  if (handle_ != 0 && !endRequested_ && setFocus != 0 && focus_ == nullptr && first != nullptr &&
      first->IsAttached()) {
    GotoDlgCtrl(first);
  }
}

// Runs in a fixed order: make the window, disable the owner, initialize, loop, enable the owner,
// destroy. EndDialog may come as early as WM_INITDIALOG; showing and looping are then skipped and
// its result is returned.
intptr_t Dialog::DoModal() {
  CheckChange("DoModal");
  if (handle_ != 0) return -1;
  // Set before the window is made, so that the display host and an EndDialog during WM_INITDIALOG
  // already see a modal dialog.
  modal_ = true;
  if (!MakeWindow(parent_, nullptr)) {
    modal_ = false;
    return -1;
  }
  Dialog* owner = parent_;
  // Only an owner found enabled is disabled and later enabled again, so a second modal dialog on
  // the same owner does not enable it while the first still runs.
  const bool disableOwner = owner != nullptr && owner->handle_ != 0 && owner->IsWindowEnabled();
  if (disableOwner) owner->EnableWindow(false);

  InitDialog();
  // Counts only when EndDialog ran during InitDialog; otherwise one of the branches below replaces
  // it.
  int result = endResult_;
  if (handle_ != 0 && !endRequested_) {
    ShowWindow(SW_SHOW);
    ModalLoop run(loop_);
    // Points to a local object, so it must be cleared as soon as Run returns.
    modalLoop_ = &run;
    const int code = run.Run();
    modalLoop_ = nullptr;
    // A result from EndDialog wins over the loop's own code: after EndDialog(7) the caller gets 7
    // whatever Run returned.
    result = endRequested_ ? endResult_ : code;
  } else if (!endRequested_) {
    result = -1;  // destroyed during WM_INITDIALOG without EndDialog
  }
  // The owner may have gone meanwhile (its destructor clears parent_).
  if (disableOwner && parent_ == owner && owner->handle_ != 0) owner->EnableWindow(true);
  // EndDialog only stops the loop, so the window is still there unless a handler destroyed it.
  if (handle_ != 0) DestroyWindow();
  modal_ = false;
  return result;
}

bool Dialog::Create(Dialog* parent, DialogControl* host) {
  CheckChange("Create");
  if (handle_ != 0) return false;
  modal_ = false;
  if (!MakeWindow(parent != nullptr ? parent : parent_, host)) return false;
  InitDialog();
  // After EndDialog in the handler the window stays hidden, yet Create succeeds; it fails when the
  // handler destroyed the window.
  if (handle_ != 0 && (template_.style & WS_VISIBLE) != 0 && !endRequested_) ShowWindow(SW_SHOW);
  return handle_ != 0;
}

bool Dialog::DestroyWindow() {
  CheckChange("DestroyWindow");
  if (handle_ == 0) return false;
  // Children go first, so their WM_DESTROY handlers still find this window and its controls.
  for (Dialog* child : GetChildDialogs()) child->DestroyWindow();
  HandleMessage(WM_DESTROY, 0, 0);
  DestroyNow();
  return true;
}

// Takes the window down without sending WM_DESTROY, which lets the destructor use it too. The
// display host hears of it while the handle and controls still exist; a second call finds handle_
// at 0 and does nothing.
void Dialog::DestroyNow() {
  if (handle_ == 0) return;
  for (Dialog* child : GetChildDialogs()) child->DestroyNow();
  if (DialogHost* displayHost = GetDialogHost()) displayHost->DialogDestroyed(*this);
  loop_.UnregisterWindow(handle_);
  // Carries the controls out of the locked block, so they are released only after the lock. A
  // control still held elsewhere through its shared_ptr lives on, detached.
  std::vector<std::shared_ptr<DialogControl>> gone;
  {
    std::lock_guard<ModelLock> guard(lock_);
    handle_ = 0;
    visible_ = false;
    focus_ = nullptr;
    host_ = nullptr;
    for (const auto& control : controls_) control->Detach();
    gone.swap(controls_);
  }
  // A modal run that loses its window without EndDialog ends with -1.
  if (modalLoop_ != nullptr && modalLoop_->IsRunning()) modalLoop_->End(endRequested_ ? endResult_ : -1);
}

// Stores the request before looking for a loop, since during WM_INITDIALOG there is none yet and
// DoModal goes by the stored values. The window is not destroyed here; for a modal run DoModal
// does that afterwards.
void Dialog::EndDialog(int result) {
  CheckChange("EndDialog");
  endRequested_ = true;
  endResult_ = result;
  if (modalLoop_ != nullptr) {
    modalLoop_->End(result);
  } else if (!modal_ && handle_ != 0) {
    ShowWindow(SW_HIDE);
  }
}

WindowHandle Dialog::GetSafeHwnd() const {
  CheckRead("GetSafeHwnd");
  return handle_;
}

uint32_t Dialog::GetStyle() const {
  CheckRead("GetStyle");
  return style_ | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED);
}

std::u16string Dialog::GetWindowText() const {
  CheckRead("GetWindowText");
  return caption_;
}

void Dialog::SetWindowText(const std::u16string& caption) {
  CheckChange("SetWindowText");
  {
    std::lock_guard<ModelLock> guard(lock_);
    caption_ = caption;
  }
  NotifyChanged(nullptr);
}

bool Dialog::IsWindowVisible() const {
  CheckRead("IsWindowVisible");
  return visible_;
}

bool Dialog::ShowWindow(int command) {
  CheckChange("ShowWindow");
  const bool was = visible_;
  // Nothing to do without a window or when the state already fits: SW_SHOW on a visible dialog
  // returns true and tells no observer.
  if (handle_ == 0 || was == (command != SW_HIDE)) return was;
  {
    std::lock_guard<ModelLock> guard(lock_);
    visible_ = command != SW_HIDE;
  }
  NotifyChanged(nullptr);
  return was;
}

bool Dialog::IsWindowEnabled() const {
  CheckRead("IsWindowEnabled");
  return enabled_;
}

void Dialog::EnableWindow(bool enable) {
  CheckChange("EnableWindow");
  // Needs no lock, as only the UI thread writes enabled_ and this runs there.
  if (enabled_ == enable) return;
  {
    std::lock_guard<ModelLock> guard(lock_);
    enabled_ = enable;
  }
  NotifyChanged(nullptr);
}

UiRect Dialog::GetWindowRect() const {
  CheckRead("GetWindowRect");
  return rect_;
}

void Dialog::MoveWindow(const UiRect& rect) {
  CheckChange("MoveWindow");
  {
    std::lock_guard<ModelLock> guard(lock_);
    rect_ = rect;
  }
  NotifyChanged(nullptr);
}

UiRect Dialog::GetClientRect() const {
  // GetWindowRect also makes the thread check. A window 200 wide and 100 high gives 0, 0, 200, 100
  // wherever it stands.
  const UiRect rect = GetWindowRect();
  return UiRect{0, 0, rect.Width(), rect.Height()};
}

UiRect Dialog::MapDialogRect(const UiRect& dialogUnits) const {
  CheckRead("MapDialogRect");
  // Qualified because the bare name would find this member and not the free function.
  return platform::ui::MapDialogRect(dialogUnits, base_);
}

void Dialog::SetChangeObserver(DialogObserver observer) {
  CheckChange("SetChangeObserver");
  std::lock_guard<ModelLock> guard(lock_);
  observer_ = std::move(observer);
}

// Calls a copy of the observer outside the lock, so the observer may take the lock or be replaced
// during the call. Changes made without a window are not reported.
void Dialog::NotifyChanged(const DialogControl* control) const {
  DialogObserver observer;
  {
    std::lock_guard<ModelLock> guard(lock_);
    observer = observer_;
  }
  if (observer && handle_ != 0) observer(*this, control);
}

}  // namespace platform::ui
