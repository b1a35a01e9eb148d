/*
 * Counts free turns under a mutex: Take sleeps until one is free, Give returns it and wakes one
 * waiter.
 */
#include "boardlink/link/BandTurns.h"

#include <sched.h>

namespace {
// The cores this process may run on (its affinity mask), at least 1.
int CoresOfThisProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}
}  // namespace

// turns_ is declared before free_, so it is already set when free_ copies it; with 0 turns Take
// would wait forever.
BandTurns::BandTurns(int turns) : turns_(turns > 0 ? turns : 1), free_(turns_) {}

BandTurns& BandTurns::Shared() {
    static BandTurns shared(TurnsForCores(CoresOfThisProcess()));
    return shared;
}

void BandTurns::Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return free_ > 0; });
    --free_;
}

void BandTurns::Give() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++free_;
    }
    freed_.notify_one();
}

