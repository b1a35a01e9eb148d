// Lines of "prn_files.txt": a line either is skipped or gives a record that the list can hold and
// that writes back as a line which loads into the same record.
#include "mainwindow/joblist/JobListFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::optional<TaskInfo> job = ParseJobListLine(line);
    if (!job)
        return 0;
    if (uint32_t(job->pass_setting) > 8 || job->feather > 100 || job->name.find('\r') != std::string::npos)
        std::abort();
    if (!JobPathIsStorable(job->file_path) || !JobPathIsStorable(job->name))
        return 0;
    const std::optional<TaskInfo> again = ParseJobListLine(FormatJobListLine(*job));
    if (!again || again->name != job->name || again->file_path != job->file_path ||
        again->pass_setting != job->pass_setting || again->completed != job->completed ||
        again->job_value != job->job_value)
        std::abort();
    uint8_t a[kPrnHeaderSize], b[kPrnHeaderSize];
    job->header.ToBytes(a);
    again->header.ToBytes(b);
    if (std::memcmp(a, b, sizeof a) != 0)
        std::abort();
    return 0;
}
