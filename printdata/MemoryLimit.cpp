#include "printdata/MemoryLimit.h"

#include <unistd.h>

bool FitsInMemory(uint64_t bytes)
{
    static const uint64_t physical = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : uint64_t(1) << 32;
    }();
    return bytes <= physical;
}
