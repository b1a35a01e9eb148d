#include "platform/ui/ModalLoop.h"

namespace platform::ui {

int ModalLoop::Run() {
  ended_ = false;
  running_ = true;
  const bool done = loop_.RunModal([this] { return ended_.load(); });
  running_ = false;
  return done ? result_.load() : -1;
}

void ModalLoop::End(int result) {
  result_ = result;
  ended_ = true;
  loop_.Post([] {});  // wakes the loop so it sees the end
}

}  // namespace platform::ui
