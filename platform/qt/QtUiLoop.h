#pragma once
// The UI loop on Qt's event loop: posted tasks and timers are Qt events of the GUI thread, so
// they also run inside Qt's own modal loops (message boxes, file dialogs). Built on the GUI
// thread; it makes the QApplication when none exists yet (QtApplication.h). While the loop's
// input block is held, mouse input to every window of the program is discarded and
// window-manager close requests are ignored. It offers the Qt file dialogs (QtPrompts, asked on
// this loop's thread) as the default file-dialog service while it lives.
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/RunningTicks.h"
#include "platform/ui/UiLoop.h"

class QObject;
class QTimer;

namespace platform::ui {
class UiPrompts;
}

namespace platform::qt {

class QtPrompts;

class QtUiLoop : public platform::ui::UiLoop {
 public:
  QtUiLoop();
  ~QtUiLoop() override;  // on the GUI thread
  QtUiLoop(const QtUiLoop&) = delete;
  QtUiLoop& operator=(const QtUiLoop&) = delete;

  // False when no widget application could be made (see EnsureQtApplication); the loop then
  // refuses every task.
  bool IsValid() const { return context_ != nullptr; }

  bool IsUiThread() const override;
  bool Post(platform::ui::UiTask task) override;
  uint64_t StartTimer(uint32_t periodMs, platform::ui::UiTask onTick) override;
  void StopTimer(uint64_t timerId) override;
  void Run() override;
  // Also closes the modal dialogs that are open, so their callers get their dismiss answers.
  void Quit() override;
  bool RunModal(const std::function<bool()>& done) override;

  bool HasQuit() const { return quit_.load(); }
  size_t PendingTasks() const;

 private:
  struct TimerSlot {
    std::shared_ptr<platform::ui::UiTask> onTick;
    QTimer* timer = nullptr;  // made on the GUI thread
  };

  // Runs fn on the GUI thread: at once there, else queued as a Qt event (never refused).
  void OnGuiThread(std::function<void()> fn);
  void Drain();
  void Tick(uint64_t timerId);
  void CloseModalDialogs();
  // Handles events until stop() is true or the loop quits.
  void Pump(const std::function<bool()>& stop);

  std::thread::id guiThread_;
  QObject* context_ = nullptr;     // lives on the GUI thread; queued calls target it
  QObject* inputBlock_ = nullptr;  // the application-wide filter of the input block
  std::atomic<bool> quit_{false};
  bool closing_ = false;  // under lock_: the context is being destroyed; nothing may be queued to it
  mutable std::mutex lock_;
  std::deque<platform::ui::UiTask> tasks_;
  bool drainQueued_ = false;
  std::map<uint64_t, TimerSlot> timers_;
  uint64_t nextTimer_ = 1;
  platform::ui::RunningTicks ticks_;
  std::unique_ptr<QtPrompts> promptBackend_;
  std::unique_ptr<platform::ui::UiPrompts> filePrompts_;
};

}  // namespace platform::qt
