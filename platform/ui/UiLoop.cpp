/*
 * Builds blocking calls, window messages and window timers on the driver's Post, StartTimer and
 * StopTimer. A target is looked up by its handle when the message or tick runs, so a window
 * unregistered in the meantime is skipped. Handlers run with neither of the loop's mutexes held
 * and may therefore register windows, set timers or send messages themselves.
 */
#include "platform/ui/UiLoop.h"

#include <condition_variable>
#include <memory>
#include <typeinfo>

#include "platform/ui/UiWatch.h"

namespace platform::ui {
namespace {

// Wakes a waiting sender when its task ran, or when the task is dropped unrun.
struct SendState {
  std::mutex lock;
  std::condition_variable changed;
  bool finished = false;
  bool ran = false;

  void Finish(bool didRun) {
    std::lock_guard<std::mutex> guard(lock);
    // The first call wins: after a run the ticket's destructor still calls Finish(false), which
    // must not overwrite ran.
    if (finished) return;
    finished = true;
    ran = didRun;
    changed.notify_all();
  }
};

UiWatchLabel MessageLabel(const MessageTarget& target, uint32_t message, uintptr_t wParam) {
  UiWatchLabel label;
  label.kind = UiWatchLabel::Kind::Message;
  // The target is polymorphic, so typeid gives its actual class, not MessageTarget.
  label.type = &typeid(target);
  label.code = message;
  label.wParam = wParam;
  return label;
}

// Its destructor releases the sender when the last copy of the queued task goes, so a task dropped
// unrun cannot leave the sender waiting.
struct SendTicket {
  std::shared_ptr<SendState> state;
  ~SendTicket() {
    if (state) state->Finish(false);
  }
};

}  // namespace

bool UiLoop::Send(UiTask task) {
  // Queueing here would deadlock: the UI thread would wait for a task that only it can run.
  if (IsUiThread()) {
    task();
    return true;
  }
  auto state = std::make_shared<SendState>();
  // UiTask must be copyable, so its copies share one ticket; otherwise destroying any copy would
  // finish the state.
  auto ticket = std::make_shared<SendTicket>();
  ticket->state = state;
  const bool queued = Post([ticket, task = std::move(task)]() {
    UiWatchScope watched(TaskLabel(task));
    task();
    ticket->state->Finish(true);
  });
  ticket.reset();  // from here the queued task alone holds the ticket
  if (!queued) return false;
  std::unique_lock<std::mutex> guard(state->lock);
  // The predicate covers a task that finished before the wait began, and spurious wakeups.
  state->changed.wait(guard, [&] { return state->finished; });
  return state->ran;
}

WindowHandle UiLoop::RegisterWindow(MessageTarget* target) {
  std::lock_guard<std::mutex> guard(windowsLock_);
  const WindowHandle window = nextWindow_++;
  windows_[window] = target;
  return window;
}

void UiLoop::UnregisterWindow(WindowHandle window) {
  std::map<std::pair<WindowHandle, uintptr_t>, uint64_t> timers;
  {
    std::lock_guard<std::mutex> guard(windowsLock_);
    windows_.erase(window);
    for (auto it = windowTimers_.begin(); it != windowTimers_.end();) {
      if (it->first.first == window) {
        timers.insert(*it);
        it = windowTimers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The driver is called after windowsLock_ is released, as in KillTimer.
  for (const auto& entry : timers) StopTimer(entry.second);
}

MessageTarget* UiLoop::FindTarget(WindowHandle window) const {
  std::lock_guard<std::mutex> guard(windowsLock_);
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

intptr_t UiLoop::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  intptr_t result = 0;
  // Capturing locals by reference works because Send returns only after the task ran or was
  // dropped. If it was dropped, the result stays 0.
  Send([&] {
    if (MessageTarget* target = FindTarget(window)) {
      UiWatchScope watched(MessageLabel(*target, message, wParam));
      result = target->HandleMessage(message, wParam, lParam);
    }
  });
  return result;
}

bool UiLoop::PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (FindTarget(window) == nullptr) return false;
  return Post([this, window, message, wParam, lParam] {
    // Looked up again, since the window may have gone after the check that decided the return
    // value.
    if (MessageTarget* target = FindTarget(window)) {
      UiWatchScope watched(MessageLabel(*target, message, wParam));
      target->HandleMessage(message, wParam, lParam);
    }
  });
}

bool UiLoop::SetTimer(WindowHandle window, uintptr_t timerId, uint32_t periodMs) {
  if (FindTarget(window) == nullptr) return false;
  // Keeps at most one loop timer for a window and timer id when a timer is set again.
  KillTimer(window, timerId);
  const uint64_t loopTimer = StartTimer(periodMs, [this, window, timerId] {
    if (MessageTarget* target = FindTarget(window)) {
      UiWatchScope watched(MessageLabel(*target, WM_TIMER, timerId));
      target->HandleMessage(WM_TIMER, timerId, 0);
    }
  });
  std::lock_guard<std::mutex> guard(windowsLock_);
  windowTimers_[{window, timerId}] = loopTimer;
  return true;
}

bool UiLoop::KillTimer(WindowHandle window, uintptr_t timerId) {
  uint64_t loopTimer = 0;
  {
    std::lock_guard<std::mutex> guard(windowsLock_);
    auto it = windowTimers_.find({window, timerId});
    if (it == windowTimers_.end()) return false;
    loopTimer = it->second;
    windowTimers_.erase(it);
  }
  StopTimer(loopTimer);
  return true;
}

uint64_t UiLoop::BlockMouseInput() {
  std::lock_guard<std::mutex> guard(blockLock_);
  // Each holder gets its own number, so blocks can overlap: with 1 and 2 held, releasing 1 leaves
  // the mouse blocked. Releasing 1 again returns false and does not touch 2.
  const uint64_t block = nextBlock_++;
  blocks_.insert(block);
  return block;
}

bool UiLoop::UnblockMouseInput(uint64_t block) {
  std::lock_guard<std::mutex> guard(blockLock_);
  return blocks_.erase(block) != 0;
}

bool UiLoop::IsMouseInputBlocked() const {
  std::lock_guard<std::mutex> guard(blockLock_);
  return !blocks_.empty();
}

}  // namespace platform::ui
