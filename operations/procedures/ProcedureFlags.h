#pragma once
// Scoped byte flags of the machine state: a flag taken (or set) for a procedure is cleared on
// every way out of it.
#include <atomic>
#include <cstdint>

class FlagRelease {
public:
    explicit FlagRelease(std::atomic<uint8_t>& flag) : flag_(flag) {}
    ~FlagRelease() { flag_ = 0; }
    FlagRelease(const FlagRelease&) = delete;
    FlagRelease& operator=(const FlagRelease&) = delete;

private:
    std::atomic<uint8_t>& flag_;
};

// Sets the flag now and clears it at the end of the scope.
class FlagScope : public FlagRelease {
public:
    explicit FlagScope(std::atomic<uint8_t>& flag) : FlagRelease(flag) { flag = 1; }
};
