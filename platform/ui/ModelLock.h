#pragma once
// The kit model's lock: recursive for its owner, and it knows its owner, so the model can check
// that a read from another thread holds it.
#include <atomic>
#include <mutex>
#include <thread>

namespace platform::ui {

class ModelLock {
 public:
  void lock() {
    mutex_.lock();
    if (depth_++ == 0) owner_ = std::this_thread::get_id();
  }
  bool try_lock() {
    if (!mutex_.try_lock()) return false;
    if (depth_++ == 0) owner_ = std::this_thread::get_id();
    return true;
  }
  void unlock() {
    if (--depth_ == 0) owner_ = std::thread::id();
    mutex_.unlock();
  }
  bool HeldByCurrentThread() const { return owner_.load() == std::this_thread::get_id(); }

 private:
  std::recursive_mutex mutex_;
  int depth_ = 0;  // changed only by the owner
  std::atomic<std::thread::id> owner_{};
};

}  // namespace platform::ui
