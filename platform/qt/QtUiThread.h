#pragma once
// A QtUiLoop running on a thread of its own until destroyed, as platform/ui's UiThread runs the
// plain loop: for tests and tools whose calling thread plays a worker. Qt allows one GUI thread
// per process, so every QtUiThread runs on the same one, started with the first and kept until
// the process ends; one QtUiThread at a time.
#include <memory>

#include "platform/qt/QtUiLoop.h"

namespace platform::qt {

class QtUiThread {
 public:
  // Returns once the loop runs (IsValid() false when no widget application could be made).
  QtUiThread();
  // Quits the loop and waits until the GUI thread has destroyed it.
  ~QtUiThread();
  QtUiThread(const QtUiThread&) = delete;
  QtUiThread& operator=(const QtUiThread&) = delete;

  bool IsValid() const { return loop_ != nullptr && loop_->IsValid(); }
  QtUiLoop& Loop() { return *loop_; }

 private:
  QtUiLoop* loop_ = nullptr;  // made and destroyed on the GUI thread
  std::shared_ptr<struct QtUiThreadRun> run_;
};

}  // namespace platform::qt
