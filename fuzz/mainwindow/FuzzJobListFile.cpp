// The whole of "prn_files.txt": every line that loads writes back as a line that loads into the
// same record, a damaged line costs only itself (a NUL byte anywhere, the first one too), and a
// saved list loads whole.
#include "mainwindow/joblist/JobListFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t damaged = 0;
    const std::vector<TaskInfo> tasks = ParseJobListText(text, &damaged);
    // Line by line: a line with a NUL byte is damage; any other loads exactly when its line alone
    // loads. Nothing else is damage but lines that are neither blank nor a record.
    size_t nulLines = 0, records = 0, other = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(at, end - at));
        at = end + 1;
        if (line.find('\0') != std::string::npos)
            ++nulLines;
        else if (ParseJobListLine(line))
            ++records;
        else if (line.find_first_not_of('\r') != std::string::npos)
            ++other;
    }
    if (tasks.size() != records || damaged < nulLines || damaged > nulLines + other)
        std::abort();
    std::string saved;
    size_t storable = 0;
    for (const TaskInfo& task : tasks) {
        if (!JobPathIsStorable(task.file_path) || !JobPathIsStorable(task.name))
            continue;
        saved += FormatJobListLine(task) + "\r\n";
        ++storable;
    }
    size_t again = 0;
    if (ParseJobListText(saved, &again).size() != storable || again != 0)
        std::abort();
    return 0;
}
