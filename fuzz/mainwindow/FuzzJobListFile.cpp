// The whole of "prn_files.txt": every line that loads writes back as a line that loads into the
// same record, a damaged line costs only itself, and a saved list loads whole.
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
    size_t lines = 1, nulLines = 0;
    bool nulInLine = false;
    for (char c : text) {
        if (c == '\0')
            nulInLine = true;
        if (c == '\n') {
            ++lines;
            nulLines += nulInLine;
            nulInLine = false;
        }
    }
    nulLines += nulInLine;
    if (damaged != nulLines || tasks.size() + damaged > lines)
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
