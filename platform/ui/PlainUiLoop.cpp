/*
 * Runs posted tasks and timer ticks on one thread. Run and RunModal alternate RunPending, which
 * does the work, with WaitForWork, which sleeps until there may be more. One mutex guards the task
 * queue, the timer table and the wake flag, while tasks and ticks are called with it released, so
 * they can post, start or stop timers, or run a modal loop themselves. quit_ is never cleared:
 * once it is set, Post refuses tasks and the loops return.
 */
#include "platform/ui/PlainUiLoop.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/UiWatch.h"

namespace platform::ui {
namespace {

// Caps a single sleep, so RunModal asks done() again even when nothing signals that its answer
// changed.
constexpr uint64_t kLongestWaitMs = 50;

}  // namespace

PlainUiLoop::PlainUiLoop(const Clock* clock) : clock_(clock), uiThread_(std::this_thread::get_id()) {}

uint64_t PlainUiLoop::Now() const { return clock_ != nullptr ? clock_->SteadyMillis() : TickCount64(); }

PlainUiLoop::~PlainUiLoop() {
  // Outlives the lock scope, so the tasks are destroyed with the lock released; a task whose
  // captures call back into the loop on destruction would otherwise deadlock.
  std::deque<UiTask> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(tasks_);
  }
}

void PlainUiLoop::BindToCurrentThread() { uiThread_ = std::this_thread::get_id(); }

bool PlainUiLoop::IsUiThread() const { return uiThread_.load() == std::this_thread::get_id(); }

bool PlainUiLoop::Post(UiTask task) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (quit_) return false;
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
  return true;
}

uint64_t PlainUiLoop::StartTimer(uint32_t periodMs, UiTask onTick) {
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    id = nextTimer_++;
    timers_[id] = Timer{periodMs, Now() + periodMs, std::make_shared<UiTask>(std::move(onTick))};
  }
  changed_.notify_all();
  return id;
}

void PlainUiLoop::StopTimer(uint64_t timerId) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    timers_.erase(timerId);
  }
  if (!IsUiThread()) ticks_.WaitUntilIdle(timerId);
}

size_t PlainUiLoop::RunPending() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    woken_ = false;
  }
  // The tasks queued now, taken one at a time from the shared queue: a task that runs a modal
  // loop leaves the ones behind it to that loop instead of holding them back until it returns.
  size_t handled = 0;
  // The count is taken once, so a task that keeps posting itself cannot starve the timers: with 3
  // queued, at most 3 run here.
  for (size_t left = PendingTasks(); left > 0 && !quit_; --left) {
    UiTask task;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // A modal loop run by an earlier task may have drained the queue already.
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    {
      UiWatchScope watched(TaskLabel(task));
      task();
    }
    ++handled;
  }

  std::vector<uint64_t> due;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const uint64_t now = Now();
    for (auto& [id, timer] : timers_) {
      if (timer.due > now) continue;
      // The next tick counts from now, so missed ones are dropped: period 100, due at 1000 and
      // seen at 1250 gives one tick and the next at 1350. A period of 0 is treated as 1.
      timer.due = now + std::max<uint32_t>(timer.period, 1);
      due.push_back(id);
    }
  }
  for (uint64_t id : due) {
    if (quit_) break;
    std::shared_ptr<UiTask> onTick;
    {
      // A tick may stop other timers (or destroy their owners): look each one up again.
      std::lock_guard<std::mutex> guard(lock_);
      auto it = timers_.find(id);
      if (it == timers_.end()) continue;
      // The shared copy keeps the callback alive when the tick stops its own timer.
      onTick = it->second.onTick;
      ticks_.Enter(id);
    }
    RunningTicks::Scope running{ticks_, id};
    UiWatchScope watched(TaskLabel(*onTick, UiWatchLabel::Kind::Timer));
    (*onTick)();
    ++handled;
  }
  return handled;
}

size_t PlainUiLoop::PendingTasks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tasks_.size();
}

void PlainUiLoop::Wake() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    woken_ = true;
  }
  changed_.notify_all();
}

void PlainUiLoop::WaitForWork() {
  std::unique_lock<std::mutex> guard(lock_);
  uint64_t waitMs = kLongestWaitMs;
  const uint64_t now = Now();
  for (const auto& [id, timer] : timers_) {
    // A timer 20 ms away cuts the wait to 20; an overdue one makes it 0, also avoiding unsigned
    // wraparound.
    waitMs = std::min(waitMs, timer.due > now ? timer.due - now : 0);
  }
  if (waitMs == 0) return;
  SetUiThreadWaiting(true);
  changed_.wait_for(guard, std::chrono::milliseconds(waitMs),
                    [&] { return quit_ || woken_ || !tasks_.empty(); });
  SetUiThreadWaiting(false);
}

void PlainUiLoop::Run() {
  while (!quit_) {
    RunPending();
    if (quit_) break;
    WaitForWork();
  }
}

bool PlainUiLoop::RunModal(const std::function<bool()>& done) {
  while (!quit_) {
    if (done()) return true;
    RunPending();
    // Asked before quit_, so a run that was ended and quit by the same task still returns true.
    if (done()) return true;
    if (quit_) break;
    WaitForWork();
  }
  return false;
}

void PlainUiLoop::Quit() {
  std::deque<UiTask> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
    dropped.swap(tasks_);
    // Under the lock: once it sees quit_ the loop's thread may leave Run and destroy this loop.
    changed_.notify_all();
  }
}

}  // namespace platform::ui
