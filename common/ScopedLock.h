#pragma once
// Holds a CriticalSection for the life of a scope; a null pointer holds nothing.
#include "common/CriticalSection.h"

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection* section) : section_(section) {
    if (section_) section_->Enter();
  }
  ~ScopedLock() {
    if (section_) section_->Leave();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection* section_;
};
