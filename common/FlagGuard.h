#pragma once
// Sets a flag for the life of a scope and writes a fixed value (not the earlier one) at its end.
// Flags that other threads poll are std::atomic<bool>; plain bools work too. A null flag is left alone.
#include <atomic>

class FlagGuard {
 public:
  FlagGuard(bool* flag, bool setValue, bool restoreValue)
      : plain_(flag), setValue_(setValue), restoreValue_(restoreValue) {
    if (plain_) *plain_ = setValue_;
  }
  FlagGuard(std::atomic<bool>* flag, bool setValue, bool restoreValue)
      : atomic_(flag), setValue_(setValue), restoreValue_(restoreValue) {
    if (atomic_) atomic_->store(setValue_);
  }
  ~FlagGuard() {
    if (plain_) *plain_ = restoreValue_;
    if (atomic_) atomic_->store(restoreValue_);
  }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool* plain_ = nullptr;
  std::atomic<bool>* atomic_ = nullptr;
  bool setValue_;
  bool restoreValue_;
};
