#pragma once
// The UI-thread watch: the UI loops time every task, timer tick, window message and display
// event they run on the UI thread. Each is charged its own time only: the time of what runs
// nested inside it (a modal loop's events) and the time the thread waits for events are left
// out, so a task that shows a dialog for a minute holds the thread only while it works. A hold
// longer than kUiHoldLimitMs goes to the sink (the program writes it to its day log).
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

namespace platform::ui {

constexpr uint64_t kUiHoldLimitMs = 100;

// What ran, described only when it is reported.
struct UiWatchLabel {
  enum class Kind : uint8_t { Task, Timer, Message, Event };
  Kind kind = Kind::Task;
  const std::type_info* type = nullptr;  // the task's callable, or the class of a message's target
  uint32_t code = 0;                     // window message or event type
  uintptr_t wParam = 0;
  const char* name = nullptr;            // a static text: the class of an event's receiver
  std::string detail;                    // more about it, such as the control a timer is for
};

std::string DescribeUiWatchLabel(const UiWatchLabel& label);

struct UiHold {
  std::string what;
  uint64_t ms = 0;
};
using UiHoldSink = std::function<void(const UiHold& hold)>;

// Called on the UI thread that was held, after the hold ended. Returns the previous sink.
UiHoldSink SetUiHoldSink(UiHoldSink sink);

// The longest hold any UI thread of the process has seen so far, reported or not.
UiHold LongestUiHold();

// Times one piece of work on the calling thread.
class UiWatchScope {
 public:
  explicit UiWatchScope(const UiWatchLabel& label);
  ~UiWatchScope();
  UiWatchScope(const UiWatchScope&) = delete;
  UiWatchScope& operator=(const UiWatchScope&) = delete;
};

// The calling thread starts or stops waiting for events; nothing is charged while it waits.
void SetUiThreadWaiting(bool waiting);

// Labels of the common cases.
inline UiWatchLabel TaskLabel(const std::function<void()>& task, UiWatchLabel::Kind kind = UiWatchLabel::Kind::Task) {
  UiWatchLabel label;
  label.kind = kind;
  label.type = &task.target_type();
  return label;
}

// A callable that runs `fn` as a watched task named by its type and `what`: a call queued to the
// display backend is otherwise known to the watch only as a queued-call event to some object.
template <class F>
const std::type_info& CallableType(const F&) {
  return typeid(F);
}
inline const std::type_info& CallableType(const std::function<void()>& fn) { return fn.target_type(); }

template <class F>
auto WatchedCall(const char* what, F fn) {
  return [what, fn = std::move(fn)]() mutable {
    UiWatchLabel label;
    label.type = &CallableType(fn);
    if (what != nullptr) label.detail = what;
    UiWatchScope watched(label);
    fn();
  };
}

}  // namespace platform::ui
