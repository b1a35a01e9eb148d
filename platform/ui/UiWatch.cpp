/*
 * Measures how long each piece of work keeps its thread busy, using a per-thread stack of frames
 * and one time mark. Opening or closing a scope, or switching the waiting state, first charges the
 * time since the mark to the innermost frame, so outer work pauses while inner work runs. A closed
 * frame then updates the process-wide longest hold and, if over the limit, goes to the sink.
 */
#include "platform/ui/UiWatch.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::ui {
namespace {

uint64_t NowNs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

struct Frame {
  UiWatchLabel label;
  uint64_t ownNs = 0;
};

struct ThreadWatch {
  std::vector<Frame> stack;
  uint64_t mark = 0;
  bool waiting = false;

  // Charges the time since the last mark to the innermost open piece of work.
  void Charge(uint64_t now) {
    // If outer work runs from 0 to 100 ms and inner work from 30 to 80, the outer is charged 30 +
    // 20 = 50 and the inner 50.
    if (!stack.empty() && !waiting && now > mark) stack.back().ownNs += now - mark;
    mark = now;
  }
};

thread_local ThreadWatch t_watch;

std::mutex g_lock;
UiHoldSink g_sink;
UiWatchLabel g_longestLabel;
uint64_t g_longestNs = 0;

std::string Demangle(const std::type_info& type) {
  int status = 0;
  // The demangler returns a malloc buffer, hence std::free; if it fails, the raw type name is
  // used.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(type.name());
}

void Report(const UiWatchLabel& label, uint64_t ownNs) {
  UiHoldSink sink;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (ownNs > g_longestNs) {
      g_longestNs = ownNs;
      g_longestLabel = label;
    }
    // The limit is 100 ms in nanoseconds; a hold of exactly that is not sent, though it can still
    // be the longest.
    if (ownNs <= kUiHoldLimitMs * 1000000) return;
    sink = g_sink;
  }
  // Called without g_lock, so the sink may call SetUiHoldSink or LongestUiHold. Milliseconds are
  // cut, not rounded: 100.9 becomes 100.
  if (sink) sink(UiHold{DescribeUiWatchLabel(label), ownNs / 1000000});
}

}  // namespace

std::string DescribeUiWatchLabel(const UiWatchLabel& label) {
  const std::string type = label.type != nullptr ? Demangle(*label.type) : std::string();
  std::string text;
  char head[96];
  switch (label.kind) {
    case UiWatchLabel::Kind::Task:
    case UiWatchLabel::Kind::Timer:
      text = label.kind == UiWatchLabel::Kind::Task ? "task" : "timer";
      if (!type.empty()) text += " " + type;
      break;
    case UiWatchLabel::Kind::Message:
      // Only the numbers pass through the fixed buffer; the type name, of unknown length, is
      // appended as a string.
      std::snprintf(head, sizeof head, "message 0x%04X wParam %llu to ", static_cast<unsigned>(label.code),
                    static_cast<unsigned long long>(label.wParam));
      text = head + (type.empty() ? std::string("?") : type);
      break;
    case UiWatchLabel::Kind::Event:
      std::snprintf(head, sizeof head, "event %u to ", static_cast<unsigned>(label.code));
      text = head + std::string(label.name != nullptr ? label.name : "?");
      break;
  }
  if (!label.detail.empty()) text += " (" + label.detail + ")";
  return text;
}

UiHoldSink SetUiHoldSink(UiHoldSink sink) {
  std::lock_guard<std::mutex> guard(g_lock);
  UiHoldSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

UiHold LongestUiHold() {
  UiWatchLabel label;
  uint64_t ns = 0;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    label = g_longestLabel;
    ns = g_longestNs;
  }
  if (ns == 0) return {};
  return UiHold{DescribeUiWatchLabel(label), ns / 1000000};
}

UiWatchScope::UiWatchScope(const UiWatchLabel& label) {
  ThreadWatch& watch = t_watch;
  watch.Charge(NowNs());
  watch.waiting = false;  // whatever runs is not a wait
  watch.stack.push_back(Frame{label, 0});  // copied: the label's owner may go while it runs
}

UiWatchScope::~UiWatchScope() {
  ThreadWatch& watch = t_watch;
  watch.Charge(NowNs());
  // Takes the top frame as its own, so scopes must end in reverse order on the thread that opened
  // them.
  const Frame done = watch.stack.back();
  watch.stack.pop_back();
  Report(done.label, done.ownNs);
  watch.mark = NowNs();  // the report's own writing is charged to no one
}

void SetUiThreadWaiting(bool waiting) {
  ThreadWatch& watch = t_watch;
  // Charged under the old state: work before a wait counts, while the wait itself only moves the
  // mark.
  watch.Charge(NowNs());
  watch.waiting = waiting;
}

}  // namespace platform::ui
