/*
 * Derives a worker count from heads, permitted threads and cores, and reads the core count from
 * the calling thread's affinity mask, with the hardware count as fallback.
 */
#include "printdata/BandWorkers.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

int ChooseBandWorkers(int allowed, int framedHeads, unsigned cores)
{
    const int cap = allowed > 0 ? allowed : 4;
    const int machine = cores > 0 ? static_cast<int>(std::min(cores, 1024u)) : 4;
    // Rounds up to groups of four: 9 heads want 3 workers, 1 to 8 want 2.
    const int wanted = std::max(2, (std::max(framedHeads, 1) + 3) / 4);
    return std::max(1, std::min({wanted, cap, machine}));
}

unsigned UsableCores()
{
#if defined(__linux__)
    // A fixed cpu_set_t covers 1,024 CPUs; larger machines need a larger set.
    for (int cpus = 1024; cpus <= (1 << 16); cpus *= 4) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (count > 0)
            return static_cast<unsigned>(count);
        // EINVAL means the set is too small for the kernel's mask, so a larger one is tried.
        if (!read && errno != EINVAL)
            break;
    }
#endif
    return std::thread::hardware_concurrency();
}
