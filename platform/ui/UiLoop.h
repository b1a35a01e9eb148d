#pragma once
// The UI thread's event loop behind one interface. Drivers: PlainUiLoop (headless, any clock)
// and, under the display backend, Qt's event loop. Besides posted tasks and timers the loop
// carries window messages: a window registers a message target and gets a handle; SendMessage
// runs the target's handler on the UI thread and waits for its result, PostMessage queues it.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace platform::ui {

using UiTask = std::function<void()>;
using WindowHandle = uint64_t;  // 0 is no window

constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;  // private messages are WM_USER + n

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

class UiLoop {
 public:
  virtual ~UiLoop() = default;

  // --- driver ---
  virtual bool IsUiThread() const = 0;
  // Queues a task for the UI thread; false (task dropped) once the loop has quit.
  virtual bool Post(UiTask task) = 0;
  // Calls onTick on the UI thread about every periodMs; ticks missed while the thread was busy
  // come as one. Returns the timer id (never 0).
  virtual uint64_t StartTimer(uint32_t periodMs, UiTask onTick) = 0;
  virtual void StopTimer(uint64_t timerId) = 0;
  // Handles events on the calling (UI) thread until Quit.
  virtual void Run() = 0;
  // Ends Run and every modal loop; tasks not yet run are dropped, later posts refused.
  virtual void Quit() = 0;
  // A nested loop: handles events until done() is true (true) or the loop quits (false).
  // UI thread only.
  virtual bool RunModal(const std::function<bool()>& done) = 0;

  // --- built on the driver ---
  // Runs the task on the UI thread and waits until it ran: at once when called on the UI
  // thread. False when the loop quit before running it. The caller must not hold a lock that
  // the task, or anything the UI thread runs before it, needs.
  bool Send(UiTask task);

  WindowHandle RegisterWindow(MessageTarget* target);
  // Later messages and timers of the window are dropped.
  void UnregisterWindow(WindowHandle window);
  // The handler's result; 0 when the window does not exist.
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Queues the message; dropped when the window is gone by the time it runs. False when there
  // is no such window or the loop has quit.
  bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // WM_TIMER with wParam = timerId every periodMs; setting an existing timer again restarts it.
  bool SetTimer(WindowHandle window, uintptr_t timerId, uint32_t periodMs);
  bool KillTimer(WindowHandle window, uintptr_t timerId);

  // Input block: while any block is held, mouse input for the kit models is discarded (the
  // long operations of the main dialog hold one while their progress window shows).
  uint64_t BlockMouseInput();
  bool UnblockMouseInput(uint64_t block);
  bool IsMouseInputBlocked() const;

 private:
  MessageTarget* FindTarget(WindowHandle window) const;

  mutable std::mutex windowsLock_;
  WindowHandle nextWindow_ = 1;
  std::map<WindowHandle, MessageTarget*> windows_;
  std::map<std::pair<WindowHandle, uintptr_t>, uint64_t> windowTimers_;

  mutable std::mutex blockLock_;
  uint64_t nextBlock_ = 1;
  std::set<uint64_t> blocks_;
};

// Holds a mouse input block for the life of a scope.
class ScopedMouseBlock {
 public:
  explicit ScopedMouseBlock(UiLoop& loop) : loop_(loop), block_(loop.BlockMouseInput()) {}
  ~ScopedMouseBlock() { loop_.UnblockMouseInput(block_); }
  ScopedMouseBlock(const ScopedMouseBlock&) = delete;
  ScopedMouseBlock& operator=(const ScopedMouseBlock&) = delete;

 private:
  UiLoop& loop_;
  uint64_t block_;
};

}  // namespace platform::ui
