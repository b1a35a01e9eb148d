#pragma once
// The timer ticks a UI loop is running now. StopTimer called off the UI thread waits here until a
// tick of that timer has returned, so the owner of the timer may be destroyed right after.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace platform::ui {

class RunningTicks {
 public:
  // Marks tick `id` as running; the loop calls it under the lock it found the timer with, so a
  // StopTimer that erased the timer first never misses it. Nested modal loops may run ticks
  // inside ticks.
  void Enter(uint64_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    ++running_[id];
  }
  void Leave(uint64_t id) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (--running_[id] == 0) running_.erase(id);
    }
    done_.notify_all();
  }
  // Off the UI thread only: a tick waiting on the caller would never return.
  void WaitUntilIdle(uint64_t id) {
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return running_.count(id) == 0; });
  }

  // Leaves the tick when the scope ends, also when the tick throws.
  struct Scope {
    RunningTicks& ticks;
    uint64_t id;
    ~Scope() { ticks.Leave(id); }
  };

 private:
  std::mutex lock_;
  std::condition_variable done_;
  std::map<uint64_t, int> running_;
};

}  // namespace platform::ui
