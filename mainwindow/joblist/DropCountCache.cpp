/*
 * Reads a job's ink-drop file into one flat array of numbers and hands out pointers to it, so that
 * a job record can use the counts without copying them. Bind derives the path from the job's name
 * and passes it to Load, which checks the file's size and time on each call and reads it again
 * only when they differ. One mutex covers both the lookup and the reading.
 */
#include "mainwindow/joblist/DropCountCache.h"

#include <sys/stat.h>

#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/Files.h"
#include "printdata/JobPreview.h"

namespace {

uint64_t LoadLe64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

DropCountCache::Counts DropCountCache::Load(const std::string& binPath)
{
    Counts none;
    struct stat info {};
    if (binPath.empty() || ::stat(binPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return none;
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_[binPath];
    // Times are compared in nanoseconds, so a rewrite within the same second to the same size can
    // still be noticed.
    if (!entry.data || entry.size != int64_t(info.st_size) || entry.modified != int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec) {
        std::string bytes;
        if (!platform::ReadFile(binPath, bytes))
            return none;
        auto data = std::make_shared<std::vector<uint64_t>>();
        // A trailing part record is dropped: 100 bytes give 3 records and 12 numbers.
        const size_t lines = bytes.size() / kInkDropRecordBytes;
        data->resize(lines * 4);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        for (size_t i = 0; i < lines; ++i)
            for (size_t k = 0; k < 4; ++k)
                (*data)[i * 4 + k] = LoadLe64(p + i * kInkDropRecordBytes + k * 8);
        if (entry.data)
            kept_.push_back(entry.data);
        entry.data = std::move(data);
        entry.size = int64_t(info.st_size);
        entry.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    if (entry.data->empty())
        return none;
    return Counts{entry.data->data(), entry.data->size() / 4};
}

DropCountCache::Counts DropCountCache::Bind(TaskInfo& task)
{
    const Counts counts = Load(JobInkDropPath(task.name));
    task.inkCounts = counts.lines;
    return counts;
}

DropCountCache& SharedDropCountCache()
{
    static DropCountCache cache;
    return cache;
}

double EstimateInkConsumption(TaskInfo& task)
{
    SharedDropCountCache().Bind(task);
    return 0;
}
