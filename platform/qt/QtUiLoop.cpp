#include "platform/qt/QtUiLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "platform/qt/InputBlockFilter.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/ScreenDpi.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UiWatch.h"

namespace platform::qt {
namespace {

// Longest time a modal loop sleeps before it looks at its condition again: conditions may be
// met by another thread without an event for this one.
constexpr int kRecheckMs = 50;

}  // namespace

QtUiLoop::QtUiLoop() : guiThread_(std::this_thread::get_id()) {
  if (!EnsureQtApplication()) {
    quit_ = true;
    return;
  }
  InstallScreenDpiSource();
  context_ = new QObject();
  inputBlock_ = new InputBlockFilter(*this, context_);
  qApp->installEventFilter(inputBlock_);
  // The watch leaves out the time the thread sleeps in Qt's event wait.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_,
                     [] { platform::ui::SetUiThreadWaiting(true); }, Qt::DirectConnection);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, context_,
                     [] { platform::ui::SetUiThreadWaiting(false); }, Qt::DirectConnection);
  }
  promptBackend_ = std::make_unique<QtPrompts>();
  filePrompts_ = std::make_unique<platform::ui::UiPrompts>(*this, *promptBackend_);
  OfferFilePromptService(filePrompts_.get());
}

QtUiLoop::~QtUiLoop() {
  WithdrawFilePromptService(filePrompts_.get());
  std::deque<platform::ui::UiTask> dropped;
  std::map<uint64_t, TimerSlot> timers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
    closing_ = true;
    dropped.swap(tasks_);
    timers.swap(timers_);
  }
  for (auto& [id, slot] : timers) delete slot.timer;
  if (context_ != nullptr) {
    qApp->removeEventFilter(inputBlock_);
    delete context_;  // queued calls aimed at it are discarded with it
  }
}

bool QtUiLoop::IsUiThread() const { return guiThread_ == std::this_thread::get_id(); }

void QtUiLoop::OnGuiThread(std::function<void()> fn) {
  if (context_ == nullptr) return;
  if (IsUiThread()) {
    fn();
    return;
  }
  // Queued under the lock: the GUI thread deletes the context only after closing_ is set under it,
  // and its deletion discards what was queued before. A call queued to a context already deleted
  // would be delivered to whatever the next loop on this thread finds at that address.
  std::lock_guard<std::mutex> guard(lock_);
  if (closing_) return;
  QMetaObject::invokeMethod(
      context_,
      [fn = std::move(fn)] {
        platform::ui::UiWatchScope watched(platform::ui::TaskLabel(fn));
        fn();
      },
      Qt::QueuedConnection);
}

bool QtUiLoop::Post(platform::ui::UiTask task) {
  std::lock_guard<std::mutex> guard(lock_);
  if (quit_ || closing_ || context_ == nullptr) return false;
  tasks_.push_back(std::move(task));
  // One Qt event carries every task queued until it runs, in order. Queued under the lock, as in
  // OnGuiThread: the context may be deleted as soon as the lock is let go after quit_.
  if (!drainQueued_) {
    drainQueued_ = true;
    QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
  }
  return true;
}

size_t QtUiLoop::PendingTasks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tasks_.size();
}

void QtUiLoop::Drain() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    drainQueued_ = false;
  }
  // One task at a time from the shared queue: a task that runs a nested loop (a modal dialog, a
  // wait that pumps events) must not hold back the tasks queued behind it, which that loop runs
  // through a Drain of its own.
  for (;;) {
    platform::ui::UiTask task;
    bool queueDrain = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (quit_ || tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      queueDrain = !tasks_.empty() && !drainQueued_;
      drainQueued_ = drainQueued_ || queueDrain;
    }
    if (queueDrain) QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
    platform::ui::UiWatchScope watched(platform::ui::TaskLabel(task));
    task();
  }
}

uint64_t QtUiLoop::StartTimer(uint32_t periodMs, platform::ui::UiTask onTick) {
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    id = nextTimer_++;
    timers_[id] = TimerSlot{std::make_shared<platform::ui::UiTask>(std::move(onTick)), nullptr};
  }
  OnGuiThread([this, id, periodMs] {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;  // stopped before it started
    auto* timer = new QTimer(context_);
    QObject::connect(timer, &QTimer::timeout, context_, [this, id] { Tick(id); });
    timer->start(static_cast<int>(std::max<uint32_t>(periodMs, 1)));
    it->second.timer = timer;
  });
  return id;
}

void QtUiLoop::StopTimer(uint64_t timerId) {
  QTimer* timer = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = timers_.find(timerId);
    if (it == timers_.end()) return;
    timer = it->second.timer;
    timers_.erase(it);
  }
  if (!IsUiThread()) ticks_.WaitUntilIdle(timerId);
  if (timer == nullptr) return;
  // A tick may stop its own timer: the object goes once control is back in Qt.
  QPointer<QTimer> guarded(timer);
  OnGuiThread([guarded] {
    if (guarded) {
      guarded->stop();
      guarded->deleteLater();
    }
  });
}

void QtUiLoop::Tick(uint64_t timerId) {
  std::shared_ptr<platform::ui::UiTask> onTick;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = timers_.find(timerId);
    if (it == timers_.end() || quit_) return;
    onTick = it->second.onTick;
    ticks_.Enter(timerId);
  }
  platform::ui::RunningTicks::Scope running{ticks_, timerId};
  platform::ui::UiWatchScope watched(platform::ui::TaskLabel(*onTick, platform::ui::UiWatchLabel::Kind::Timer));
  (*onTick)();
}

void QtUiLoop::Pump(const std::function<bool()>& stop) {
  QTimer recheck;  // wakes the wait so that stop() is looked at again
  recheck.start(kRecheckMs);
  while (!quit_ && !stop()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Objects released with deleteLater inside this loop go now, not when some outer loop ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void QtUiLoop::Run() {
  if (!IsUiThread()) return;
  Pump([] { return false; });
}

bool QtUiLoop::RunModal(const std::function<bool()>& done) {
  if (!IsUiThread() || quit_) return false;
  bool finished = false;
  Pump([&] { return finished = done(); });
  return finished;
}

void QtUiLoop::CloseModalDialogs() {
  std::vector<QPointer<QDialog>> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) open.emplace_back(dialog);
  }
  for (auto& dialog : open) {
    if (dialog) dialog->reject();
  }
}

void QtUiLoop::Quit() {
  std::deque<platform::ui::UiTask> dropped;
  const bool onGui = IsUiThread();
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (quit_) return;
    dropped.swap(tasks_);
    // Wakes the GUI thread as well, so a waiting Run or RunModal sees the quit. Queued before quit_
    // is set and under the lock: once it sees quit_ the GUI thread may leave Run and destroy this
    // loop, which it does only after taking this lock, so nothing here outlives it.
    if (!onGui && !closing_ && context_ != nullptr)
      QMetaObject::invokeMethod(context_, [this] { CloseModalDialogs(); }, Qt::QueuedConnection);
    quit_ = true;
  }
  dropped.clear();
  if (onGui && context_ != nullptr) CloseModalDialogs();
}

}  // namespace platform::qt
