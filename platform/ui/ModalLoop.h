#pragma once
// A modal run on the UI thread: Run handles events until End is called (from any thread) and
// returns End's result; -1 when the loop quit first.
#include <atomic>

#include "platform/ui/UiLoop.h"

namespace platform::ui {

class ModalLoop {
 public:
  explicit ModalLoop(UiLoop& loop) : loop_(loop) {}
  int Run();
  void End(int result);
  bool IsRunning() const { return running_.load(); }

 private:
  UiLoop& loop_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ended_{false};
  std::atomic<int> result_{-1};
};

}  // namespace platform::ui
