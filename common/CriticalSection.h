#pragma once
// The system's lock: re-entrant for the thread that holds it.
#include "platform/os/Lock.h"

class CriticalSection {
 public:
  CriticalSection() = default;
  ~CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  // Blocks until the section is free; the owning thread may enter again.
  void Enter() { lock_.lock(); }
  void Leave() { lock_.unlock(); }

  // So std::lock_guard / std::unique_lock work too.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return lock_.try_lock(); }

 private:
  platform::RecursiveLock lock_;
};
