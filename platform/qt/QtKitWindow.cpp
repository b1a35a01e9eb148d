/*
 * Keeps a tree of Qt widgets in step with the model's tree of controls, matched by control id. A
 * model change queues a sync, while showing or resizing the window syncs at once. A sync lays the
 * model out for the window's present size, walks the controls from the root down to make, place
 * and update their widgets, then deletes the widgets of controls the walk did not meet.
 */
#include "platform/qt/QtKitWindow.h"

#include <QEvent>

#include <cstdio>
#include <set>

#include "platform/os/TextCodec.h"
#include "platform/qt/ControlSkin.h"
#include "platform/qt/KitControlWidget.h"
#include "platform/qt/KitLayout.h"
#include "platform/qt/KitWidgets.h"
#include "platform/ui/UiWatch.h"

namespace platform::qt {
namespace {

using platform::ui::ControlId;
using platform::ui::UiControl;
using platform::ui::UiRect;

// Reads "800,600" as 800 by 600. With fewer than two numbers, or one that is zero or negative, it
// returns false and leaves size as it was.
bool ParseSize(const std::u16string& text, QSize& size) {
  int w = 0, h = 0;
  if (std::sscanf(platform::Utf16ToUtf8(text).c_str(), "%d,%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
  size = QSize(w, h);
  return true;
}

// DuiLib's root control: the first one inside "Window".
UiControl* ContentRoot(UiControl* root) {
  if (root != nullptr && root->GetClass() == "WindowUI" && root->GetChildCount() > 0) return root->GetChildAt(0);
  return root;
}

}  // namespace

class QtKitWindow::Watcher : public QObject {
 public:
  Watcher(QtKitWindow& owner, QObject* parent) : QObject(parent), owner_(owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) owner_.Resized();
    return false;
  }

 private:
  QtKitWindow& owner_;
};

QtKitWindow::QtKitWindow(platform::ui::UiWindowModel& model, std::u16string skinFolder)
    : model_(model), context_(model, std::move(skinFolder)), menus_(context_) {
  window_ = new KitControlWidget(context_, nullptr);
  ExcludeFromSkin(*window_);
  // The destructor deletes the window, so closing it must only hide it.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  // The window itself holds the focus until the operator gives it to a control: no control of
  // the kit has it when the window opens.
  window_->setFocusPolicy(Qt::ClickFocus);
  window_->setFocus(Qt::OtherFocusReason);
  context_.SetWindow(window_);
  input_ = new KitInput(context_, window_);
  if (UiControl* root = model_.GetRoot()) {
    BindWidget(*window_, root->GetId());
    QSize size;
    if (ParseSize(root->GetAttribute(u"size"), size)) window_->resize(size);
    if (ParseSize(root->GetAttribute(u"mininfo"), size)) window_->setMinimumSize(size);
    window_->setWindowTitle(ToQString(root->GetText()));
  }
  window_->installEventFilter(new Watcher(*this, window_));
  // The layout stores positions in the model during a sync; the inSync_ test keeps changes
  // reported then from queuing another sync.
  model_.SetChangeObserver([this](const UiControl&) {
    if (!inSync_) ScheduleSync();
  });
}

QtKitWindow::~QtKitWindow() {
  // The observer captures this, so it is cleared before anything is torn down. Deleting the window
  // also discards a sync still queued for it.
  model_.SetChangeObserver(nullptr);
  delete window_;
}

QWidget& QtKitWindow::Window() { return *window_; }

QWidget* QtKitWindow::WidgetOf(const UiControl* control) const {
  if (control == nullptr) return nullptr;
  if (control == model_.GetRoot()) return window_;
  auto it = widgets_.find(control->GetId());
  return it == widgets_.end() ? nullptr : it->second.data();
}

void QtKitWindow::ScheduleSync() {
  // Changes made before the event loop runs share one call. A direct Sync clears the flag, so the
  // queued call does nothing unless a later change has set it again.
  if (syncQueued_) return;
  syncQueued_ = true;
  QMetaObject::invokeMethod(
      window_, platform::ui::WatchedCall("kit window sync", [this] {
        if (syncQueued_) Sync();
      }),
      Qt::QueuedConnection);
}

void QtKitWindow::Show() {
  Sync();
  window_->show();
  if (!initSent_) {
    // Set before sending, so a handler that calls Show again does not send it twice.
    initSent_ = true;
    model_.SendWindowInit();
  }
}

void QtKitWindow::Resized() {
  Sync();
  if (UiControl* content = ContentRoot(model_.GetRoot())) model_.SendNotify(content, "windowsize");
}

void QtKitWindow::Sync() {
  syncQueued_ = false;
  UiControl* root = model_.GetRoot();
  if (root == nullptr) return;
  inSync_ = true;
  const bool wasSyncing = context_.Syncing();
  context_.SetSyncing(true);
  ArrangeKit(*root, window_->size());
  BindWidget(*window_, root->GetId());

  std::vector<QWidget*> tabOrder;
  seen_.clear();
  if (HoldsPlacedChildren(*root)) {
    for (size_t i = 0; i < root->GetChildCount(); ++i) SyncControl(*root->GetChildAt(i), *window_, root->GetPos(), tabOrder);
  }
  window_->update();

  // Widgets of controls that left the window go (a parent's children go with it).
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    if (seen_.count(it->first) != 0) {
      ++it;
      continue;
    }
    // If the widget already went with its parent, the QPointer is null and the delete does
    // nothing.
    delete it->second.data();
    it = widgets_.erase(it);
  }

  bool sameOrder = tabOrder.size() == tabOrder_.size();
  for (size_t i = 0; sameOrder && i < tabOrder.size(); ++i) sameOrder = tabOrder[i] == tabOrder_[i].data();
  if (!sameOrder) {
    // Widgets A, B, C are chained as A to B, then B to C.
    for (size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    tabOrder_.assign(tabOrder.begin(), tabOrder.end());
  }
  menus_.Sync(root);
  context_.SetSyncing(wasSyncing);
  inSync_ = false;
}

void QtKitWindow::SyncControl(UiControl& control, QWidget& parent, const UiRect& parentRect,
                              std::vector<QWidget*>& tabOrder) {
  if (control.GetClass() == "MenuUI") return;
  seen_.insert(control.GetId());
  QPointer<QWidget>& slot = widgets_[control.GetId()];
  if (!slot) {
    slot = MakeKitWidget(context_, *input_, control, &parent);
  } else if (slot->parentWidget() != &parent) {
    slot->setParent(&parent);
  }
  QWidget& widget = *slot;
  const UiRect pos = control.GetPos();
  // Model rectangles share one origin, while Qt places a child relative to its parent: left 110 in
  // a parent at left 100 gives x 10.
  const QRect geometry(pos.left - parentRect.left, pos.top - parentRect.top, pos.Width(), pos.Height());
  if (widget.geometry() != geometry) widget.setGeometry(geometry);
  UpdateKitWidget(context_, widget, control);
  const bool shown = IsShown(control);
  // isHidden tells the widget's own state even while the window is not shown, which isVisible
  // would not. A widget given a new parent above was hidden by Qt and is shown again here.
  if (widget.isHidden() == shown) widget.setVisible(shown);
  if (shown && (widget.focusPolicy() & Qt::TabFocus)) tabOrder.push_back(&widget);
  if (HoldsPlacedChildren(control)) {
    for (size_t i = 0; i < control.GetChildCount(); ++i) SyncControl(*control.GetChildAt(i), widget, pos, tabOrder);
  }
}

}  // namespace platform::qt
