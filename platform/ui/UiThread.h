#pragma once
// A thread of its own that runs a PlainUiLoop until destroyed: the UI thread of headless runs
// and of tests whose test body plays a worker.
#include <thread>

#include "platform/ui/PlainUiLoop.h"

namespace platform::ui {

class UiThread {
 public:
  // Returns once the thread runs its loop (timers on the given clock, else the clock in use).
  explicit UiThread(const Clock* clock = nullptr);
  // Quits the loop and joins the thread.
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  PlainUiLoop& Loop() { return loop_; }

 private:
  PlainUiLoop loop_;
  std::thread thread_;
};

}  // namespace platform::ui
