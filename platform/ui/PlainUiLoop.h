#pragma once
// The headless UI loop: a queue of tasks and a set of timers on a clock: the one handed in, else
// the clock in use (platform::CurrentClock(), so a test's FakeClock drives the timers). Bound to
// the thread that built it, or to the thread that calls BindToCurrentThread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ui/RunningTicks.h"
#include "platform/ui/UiLoop.h"

namespace platform {
class Clock;
}

namespace platform::ui {

class PlainUiLoop : public UiLoop {
 public:
  explicit PlainUiLoop(const Clock* clock = nullptr);
  ~PlainUiLoop() override;

  void BindToCurrentThread();

  bool IsUiThread() const override;
  bool Post(UiTask task) override;
  uint64_t StartTimer(uint32_t periodMs, UiTask onTick) override;
  void StopTimer(uint64_t timerId) override;
  void Run() override;
  void Quit() override;
  bool RunModal(const std::function<bool()>& done) override;

  // Runs the tasks queued now, then every timer that is due (each at most once). Returns the
  // number of tasks and ticks run. UI thread only; tests pump with it after moving a FakeClock.
  size_t RunPending();
  // Makes a waiting loop look at its timers again (after a FakeClock moved).
  void Wake();
  bool HasQuit() const { return quit_.load(); }
  size_t PendingTasks() const;

 private:
  struct Timer {
    uint32_t period;
    uint64_t due;
    std::shared_ptr<UiTask> onTick;
  };

  uint64_t Now() const;
  // Waits until a task, a due timer, a wake-up or the quit arrives (at most 50 ms at a time).
  void WaitForWork();

  const Clock* clock_;
  std::atomic<std::thread::id> uiThread_;
  std::atomic<bool> quit_{false};
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<UiTask> tasks_;
  std::map<uint64_t, Timer> timers_;
  uint64_t nextTimer_ = 1;
  bool woken_ = false;
  RunningTicks ticks_;
};

}  // namespace platform::ui
