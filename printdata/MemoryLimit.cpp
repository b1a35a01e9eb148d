#include "printdata/MemoryLimit.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

uint64_t PhysicalBytes()
{
    static const uint64_t physical = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : uint64_t(1) << 32;
    }();
    return physical;
}

// A number file of the control group ("max" and unreadable give false).
bool ReadGroupValue(const std::string& path, uint64_t& value)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return true;
}

// The memory limit of this process's control group (version 2, or the version 1 memory
// controller), if it has one. Its usage is not subtracted: it counts the page cache too.
bool GroupLimit(uint64_t& limit)
{
    std::ifstream cgroup("/proc/self/cgroup");
    std::string line;
    std::string files[2];
    while (std::getline(cgroup, line)) {
        if (line.rfind("0::", 0) == 0)
            files[0] = "/sys/fs/cgroup" + line.substr(3) + "/memory.max";
        const size_t at = line.find(":memory:");
        if (at != std::string::npos)
            files[1] = "/sys/fs/cgroup/memory" + line.substr(at + 8) + "/memory.limit_in_bytes";
    }
    for (const std::string& file : files)
        if (!file.empty() && ReadGroupValue(file, limit))
            return true;
    return false;
}

} // namespace

uint64_t AvailableMemoryBytes()
{
    uint64_t available = PhysicalBytes();
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) == 0) {
            std::istringstream fields(line.substr(13));
            uint64_t kib = 0;
            if (fields >> kib)
                available = std::min(available, kib * 1024);
            break;
        }
    }
    uint64_t limit = 0;
    if (GroupLimit(limit))
        available = std::min(available, limit);
    return available;
}

bool FitsInMemory(uint64_t bytes)
{
    return bytes <= PhysicalBytes();
}
