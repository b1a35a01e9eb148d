/*
 * The constructor waits until the new thread has bound the loop; the destructor quits the loop
 * first, as join needs Run to return.
 */
#include "platform/ui/UiThread.h"

#include <future>

namespace platform::ui {

UiThread::UiThread(const Clock* clock) : loop_(clock) {
  std::promise<void> bound;
  std::future<void> ready = bound.get_future();
  thread_ = std::thread([this, &bound] {
    loop_.BindToCurrentThread();
    bound.set_value();
    loop_.Run();
  });
  ready.wait();
}

UiThread::~UiThread() {
  loop_.Quit();
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform::ui
