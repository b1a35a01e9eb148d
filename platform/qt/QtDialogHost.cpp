/*
 * Shows the dialogs of the model as Qt windows and feeds the operator's input back to them. The
 * host keeps one DialogWindow per dialog, made in DialogCreated and let go in DialogDestroyed.
 * Build creates the widgets and then listens for model changes, which are gathered into one queued
 * Sync that copies the model to the widgets. In the other direction eventFilter passes close, key
 * and focus events to DialogInput. The syncing flag keeps changes made by Sync from coming back as
 * input, and gone_ cuts the link once the dialog is ending.
 */
#include "platform/qt/QtDialogHost.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include "platform/gfx/Text.h"
#include "platform/qt/DialogWidgets.h"
#include "platform/qt/SkinClasses.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PointerPosition.h"
#include "platform/ui/UiWatch.h"

namespace platform::qt {

using namespace platform::ui;

namespace {

QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// The right and bottom of a UiRect lie one past the last pixel, while QRect::right() is the last
// pixel itself. A QRect at 10 with width 20 has right() 29 but must give 30, hence left plus
// width.
UiRect ToUiRect(const QRect& r) { return UiRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

// The Qt window of one dialog.
class DialogWindow : public QObject {
 public:
  DialogWindow(QtDialogHost& host, Dialog& dialog) : host_(host), dialog_(dialog), context_{dialog, false, {}} {
    context_.refresh = [this] { Sync(); };
  }
  // The pointer is already null if a parent window took this one with it, and deleting null does
  // nothing.
  ~DialogWindow() override { delete window_.data(); }

  // The dialog's window goes: the model is left alone from now on. The widgets go once control
  // is back in the event loop, as the input that ended the dialog may still run in one of them.
  void Detach() {
    // Comes before hide(), because hiding can send focus events, which eventFilter drops once
    // gone_ is set.
    ForgetModel();
    if (window_) window_->hide();
    deleteLater();
  }
  void ForgetModel() {
    gone_ = true;
    dialog_.SetChangeObserver(nullptr);
  }

  void Build();
  void Sync();
  QWidget* Window() const { return window_.data(); }
  // Gives null for an unknown control and for a null one, so Sync can pass in GetFocus()
  // unchecked. The QPointer also gives null once the widget has been deleted.
  QWidget* WidgetOf(const DialogControl* control) const {
    auto it = widgets_.find(control);
    return it == widgets_.end() ? nullptr : it->second.data();
  }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsChild() const { return (dialog_.GetStyle() & WS_CHILD) != 0; }
  UiRect KeptOnScreen(const UiRect& rect) const;
  void ScheduleSync();
  void MakeWidget(DialogControl& control);
  void TellSkinnedRects();
  bool Key(QKeyEvent& key);

  QtDialogHost& host_;
  Dialog& dialog_;
  DialogWidgetContext context_;
  QPointer<QWidget> window_;
  std::map<const DialogControl*, QPointer<QWidget>> widgets_;
  // The rectangle last applied to the window; a width of 0 means none has been applied yet.
  UiRect shownRect_;
  // True while a queued sync is waiting, so a burst of model changes costs a single pass.
  bool syncQueued_ = false;
  bool gone_ = false;
};

// The order matters: the widgets are made and polished first, then their places are told to the
// model, then a top-level window is positioned. The change observer is set after that, so these
// moves queue no sync, and one direct Sync finishes the work.
void DialogWindow::Build() {
  QWidget* parentWindow = dialog_.GetParent() != nullptr ? host_.WindowOf(*dialog_.GetParent()) : nullptr;
  const uint32_t style = dialog_.GetStyle();
  if (IsChild()) {
    window_ = new QWidget(parentWindow);
    SetSkinClass(*window_, "#32770", style);
  } else {
    auto* window = new QDialog(parentWindow);
    // CustomizeWindowHint switches off the default title bar decorations, so the caption and close
    // box appear only if the dialog's style asks for them.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
    window->setModal(dialog_.IsModal());
    window_ = window;
  }
  const DialogFont& font = dialog_.GetFont();
  QFont qfont(QString::fromStdString(platform::gfx::ResolveFontFamily(font.face)));
  qfont.setPixelSize(dialog_.GetFontPixelHeight());
  // Windows weights run from 100 to 900: normal 400 stays plain and bold 700 is shown bold.
  qfont.setBold(font.weight >= 600);
  window_->setFont(qfont);
  window_->installEventFilter(this);

  for (DialogControl* control : dialog_.GetControls()) MakeWidget(*control);
  // The skin takes the controls now, as they are made; the model learns their new places.
  window_->ensurePolished();
  TellSkinnedRects();

  if (!IsChild()) {
    UiRect rect = dialog_.GetWindowRect();
    // A dialog at exactly (0, 0) is treated as having no place of its own. On an area of 1920 by
    // 1080 the centre is (959, 539), so a dialog of 400 by 300 goes to (759, 389).
    if ((style & DS_CENTER) != 0 || (rect.left == 0 && rect.top == 0)) {
      const QRect area = parentWindow != nullptr ? parentWindow->frameGeometry()
                                                 : QGuiApplication::primaryScreen()->availableGeometry();
      const QPoint at = area.center() - QPoint(rect.Width() / 2, rect.Height() / 2);
      rect = UiRect{at.x(), at.y(), at.x() + rect.Width(), at.y() + rect.Height()};
      dialog_.MoveWindow(rect);
    }
  }
  dialog_.SetChangeObserver([this](const Dialog&, const DialogControl*) { ScheduleSync(); });
  Sync();
}

UiRect DialogWindow::KeptOnScreen(const UiRect& rect) const {
  QScreen* screen = window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return rect;
  const QRect area = screen->availableGeometry();
  // The window manager's frame around the client area, as far as it is known yet.
  const QRect frame = window_->frameGeometry(), client = window_->geometry();
  const int left = std::max(0, client.left() - frame.left()), top = std::max(0, client.top() - frame.top());
  const int right = std::max(0, frame.right() - client.right()), bottom = std::max(0, frame.bottom() - client.bottom());
  int dx = 0, dy = 0;
  // Right and bottom are corrected first, left and top afterwards, so a window too large for the
  // screen keeps its top-left corner in view. On an area ending at 1920 with a right border of 4,
  // a rectangle from 1700 to 2000 moves by 1920 - 4 - 2000 = -84, to 1616 up to 1916.
  if (rect.right + right > area.right() + 1) dx = area.right() + 1 - right - rect.right;
  if (rect.left + dx - left < area.left()) dx = area.left() + left - rect.left;
  if (rect.bottom + bottom > area.bottom() + 1) dy = area.bottom() + 1 - bottom - rect.bottom;
  if (rect.top + dy - top < area.top()) dy = area.top() + top - rect.top;
  return UiRect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

void DialogWindow::MakeWidget(DialogControl& control) {
  QWidget* widget = MakeDialogWidget(context_, control, window_);
  widget->setGeometry(ToQRect(control.GetRect()));
  // A drop-down combo's rectangle includes its list; the field is as high as the widget wants.
  if (control.GetKind() == ControlKind::ComboBox && (control.GetStyle() & CBS_TYPEMASK) != CBS_SIMPLE)
    widget->resize(widget->width(), std::min(widget->height(), widget->sizeHint().height()));
  widget->installEventFilter(this);
  // Compound widgets hold inner widgets that receive the keys and focus themselves, so these are
  // watched too. Parts added to the widget later are not covered.
  for (QWidget* part : widget->findChildren<QWidget*>()) part->installEventFilter(this);
  widgets_[&control] = widget;
}

void DialogWindow::TellSkinnedRects() {
  for (const auto& [control, widget] : widgets_) {
    if (!widget) continue;
    const UiRect now = ToUiRect(widget->geometry());
    // Moves a control only when its widget's place differs, which spares the model needless
    // changes.
    if (now != control->GetRect()) const_cast<DialogControl*>(control)->MoveWindow(now);
  }
}

void DialogWindow::ScheduleSync() {
  if (syncQueued_ || !window_) return;
  syncQueued_ = true;
  QMetaObject::invokeMethod(
      this, platform::ui::WatchedCall("dialog sync", [this] {
        // A direct Sync may have run since this call was queued; it cleared the flag, and there is
        // nothing left to do.
        if (syncQueued_) Sync();
      }),
      Qt::QueuedConnection);
}

// Copies the whole dialog to its widgets and can be called at any time, also from within another
// sync. It does nothing once the dialog is gone.
void DialogWindow::Sync() {
  syncQueued_ = false;
  if (gone_ || !window_) return;
  const bool was = context_.syncing;
  context_.syncing = true;
  const QString caption = QString::fromStdU16String(dialog_.GetWindowText());
  if (window_->windowTitle() != caption) window_->setWindowTitle(caption);
  if (window_->isEnabled() != dialog_.IsWindowEnabled()) window_->setEnabled(dialog_.IsWindowEnabled());
  UiRect rect = dialog_.GetWindowRect();
  // Compared with the last rectangle applied, not with the window's present geometry, so a window
  // the operator has dragged is not pulled back until the model's rectangle changes.
  if (rect != shownRect_) {
    // A window that grew (a wizard fitting a larger page) stays on the screen with its frame.
    if (!IsChild() && shownRect_.Width() != 0 &&
        (rect.Width() != shownRect_.Width() || rect.Height() != shownRect_.Height())) {
      const UiRect kept = KeptOnScreen(rect);
      if (kept != rect) {
        rect = kept;
        // The model gets the corrected place before shownRect_ records it, so the next sync finds
        // the two equal and does not move the window again.
        dialog_.MoveWindow(rect);
      }
    }
    shownRect_ = rect;
    window_->setGeometry(ToQRect(rect));
  }
  bool made = false;
  for (DialogControl* control : dialog_.GetControls()) {
    // Controls made at run time get their widget at the first sync after them.
    const bool fresh = widgets_.find(control) == widgets_.end();
    const bool dropDown =
        control->GetKind() == ControlKind::ComboBox && (control->GetStyle() & CBS_TYPEMASK) != CBS_SIMPLE;
    if (fresh) {
      MakeWidget(*control);
      widgets_[control]->ensurePolished();
      made = true;
    }
    QWidget* widget = WidgetOf(control);
    if (widget == nullptr) continue;
    // A new drop-down keeps the height MakeWidget gave it (its field, not its list); the model
    // learns it below.
    const QRect geometry = ToQRect(control->GetRect());
    if (!(fresh && dropDown) && widget->geometry() != geometry) widget->setGeometry(geometry);
    UpdateDialogWidget(context_, *widget, *control);
    // The two are equal exactly when widget and model disagree. isHidden() is the widget's own
    // state; isVisible() would be false for children of a window not yet shown.
    if (widget->isHidden() == control->IsWindowVisible()) widget->setVisible(control->IsWindowVisible());
  }
  // The skin may have resized the new widgets: the model learns their places.
  if (made) TellSkinnedRects();
  // The window is shown after its controls are in place, so it does not appear half filled.
  if (window_->isHidden() == dialog_.IsWindowVisible()) window_->setVisible(dialog_.IsWindowVisible());
  // The keyboard focus follows the model's.
  if (QWidget* focus = WidgetOf(dialog_.GetFocus()); focus != nullptr && focus->isVisible() && !focus->hasFocus())
    focus->setFocus(Qt::OtherFocusReason);
  // Restored after setFocus, so the focus event it causes is still ignored by eventFilter and does
  // not go back to the model.
  context_.syncing = was;
}

// True means the key is used up. Escape always is, as QDialog would otherwise reject itself and
// hide the window without asking the model.
bool DialogWindow::Key(QKeyEvent& key) {
  const int code = key.key();
  if (code == Qt::Key_Escape) {
    DialogInput(dialog_).PressEscape();
    return true;
  }
  if (code != Qt::Key_Return && code != Qt::Key_Enter) return false;
  if (DialogInput(dialog_).PressEnter()) return true;
  // A multi-line edit that wants Enter keeps it.
  return qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()) == nullptr;
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  // False lets Qt deliver the event as usual, so widgets keep working while the model hears
  // nothing.
  if (gone_ || context_.syncing || !watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::Close:
      // The window never closes itself (the program shows and hides it through the model): a
      // close reaching it is the close box, which the dialog decides on.
      if (watched != window_.data()) return false;
      DialogInput(dialog_).Close();
      event->ignore();
      return true;
    case QEvent::KeyPress:
      return Key(*static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn: {
      DialogControl* control = DialogControlOf(static_cast<QWidget*>(watched));
      // Nothing is reported for a widget without a control, for a negative id, or when the model
      // already has the focus there.
      if (control == nullptr || control->GetDlgCtrlID() < 0 || dialog_.GetFocus() == control) return false;
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Switching windows or closing a popup hands the focus back to where it was, which is no
      // move within the dialog.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      DialogInput(dialog_).Focus(control->GetDlgCtrlID());
      return false;
    }
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      const QWidget* next = QApplication::focusWidget();
      // Qt has already set the new focus widget when FocusOut arrives. A move to another control
      // of this window is left to FocusIn; LeaveFocus is for the focus going elsewhere.
      if (next == nullptr || !window_->isAncestorOf(next)) DialogInput(dialog_).LeaveFocus();
      return false;
    }
    default:
      return false;
  }
}

QtDialogHost::QtDialogHost() {
  SetDialogHost(this);
  SetPointerSource(this, [this](const Dialog& dialog) { return PointerIn(dialog); });
}

QtDialogHost::~QtDialogHost() {
  RemovePointerSource(this);
  // Another host may have been set since, and that one must stay registered.
  if (GetDialogHost() == this) SetDialogHost(nullptr);
  // All windows are cut off from their dialogs before the first is deleted, so events during the
  // deletion reach no model.
  for (auto& [dialog, window] : windows_) window->ForgetModel();
  windows_.clear();
}

void QtDialogHost::DialogCreated(Dialog& dialog) {
  auto window = std::make_unique<DialogWindow>(*this, dialog);
  DialogWindow& made = *window;
  // Entered in the map before Build runs, so WindowOf and WidgetOf can already find this dialog
  // meanwhile.
  windows_[&dialog] = std::move(window);
  made.Build();
}

void QtDialogHost::DialogDestroyed(Dialog& dialog) {
  auto it = windows_.find(&dialog);
  if (it == windows_.end()) return;
  // Ownership is released because Detach deletes the object later through the event loop; leaving
  // it in the unique_ptr would destroy it at once, along with a widget that may still be handling
  // input.
  it->second.release()->Detach();
  windows_.erase(it);
}

QWidget* QtDialogHost::WindowOf(const Dialog& dialog) const {
  auto it = windows_.find(&dialog);
  return it == windows_.end() ? nullptr : it->second->Window();
}

QWidget* QtDialogHost::WidgetOf(const DialogControl* control) const {
  if (control == nullptr) return nullptr;
  auto it = windows_.find(&control->GetDialog());
  return it == windows_.end() ? nullptr : it->second->WidgetOf(control);
}

// Gives a point only while this window, or a widget inside it, is the topmost one of the program
// under the cursor. With the window at (300, 200) and the cursor at (350, 260) the result is (50,
// 60).
std::optional<PointerPoint> QtDialogHost::PointerIn(const Dialog& dialog) const {
  QWidget* window = WindowOf(dialog);
  if (window == nullptr || !window->isVisible()) return std::nullopt;
  // The cursor of the display itself (the X pointer), not the last position Qt was told of.
  const QPoint global = QCursor::pos();
  const QWidget* under = QApplication::widgetAt(global);
  if (under == nullptr || (under != window && !window->isAncestorOf(under))) return std::nullopt;
  const QPoint local = window->mapFromGlobal(global);
  return PointerPoint{local.x(), local.y()};
}

// Runs at once instead of being queued, and does nothing for a dialog without a window here.
void QtDialogHost::Sync(const Dialog& dialog) {
  auto it = windows_.find(&dialog);
  if (it != windows_.end()) it->second->Sync();
}

}  // namespace platform::qt
