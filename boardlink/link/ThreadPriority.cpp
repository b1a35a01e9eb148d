#include "boardlink/link/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int kRaisedNice = -10;
}

bool RaiseThreadPriority() {
    // On Linux the nice value of a thread id is the thread's own.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    if (getpriority(PRIO_PROCESS, tid) <= kRaisedNice) return true;
    return setpriority(PRIO_PROCESS, tid, kRaisedNice) == 0;
}
