#pragma once
// The shared cache of the jobs' drop counts: each job's ink-drop file ("preview/<name>.bin", one
// 32-byte record per header line: big, middle and small running counts, 64-bit little-endian, and
// 8 spare bytes) read once into memory, and bound to the job record (TaskInfo::inkCounts points
// at four 64-bit numbers per line: big, middle, small, 0).
//
// Records keep plain pointers into the cache, so nothing read is ever freed while the cache
// lives: a file that changed is read into a new buffer and the old one stays.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/records/TaskInfo.h"

class DropCountCache {
public:
    struct Counts {
        const uint64_t* lines = nullptr;  // 4 numbers per line
        size_t lineCount = 0;
    };

    // The counts of the file; none when it is missing or holds no whole record.
    Counts Load(const std::string& binPath);
    // Binds the job's counts (file of its name); unbinds when there are none.
    Counts Bind(TaskInfo& task);

private:
    struct Entry {
        int64_t size = -1;
        int64_t modified = 0;
        std::shared_ptr<std::vector<uint64_t>> data;
    };
    std::mutex lock_;
    std::map<std::string, Entry> entries_;                       // under lock_
    std::vector<std::shared_ptr<std::vector<uint64_t>>> kept_;   // replaced buffers, under lock_
};

// The process-wide cache that the job list loader fills.
DropCountCache& SharedDropCountCache();

// The drop-count side of the ink estimate: loads and binds the job's counts. The estimate itself
// is not made yet; 0 is returned.
double EstimateInkConsumption(TaskInfo& task);
