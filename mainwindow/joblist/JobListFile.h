#pragma once
// "prn_files.txt": the job list kept beside the program, one line per job in list order, 19 fields
// joined by '*' (path, header as 168 hex digits with its first 80 bytes enciphered, run option,
// copies, print area, hot-folder mark, area flag, name, gaps, pass setting, feather, spare number,
// completed, job value), each line ended by CR LF.
//
// The format has no quoting: a '*' in a path or name would shift the fields of its line, so such
// jobs are refused when added (JobPathIsStorable). Saving replaces the file atomically (temporary
// file, flush, rename): a crash while saving leaves the previous list.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boardlink/records/JobList.h"
#include "boardlink/records/TaskInfo.h"

constexpr const char* kJobListFileName = "prn_files.txt";

// "prn_files.txt" beside the program.
std::string DefaultJobListPath();

// One line without its line end.
std::string FormatJobListLine(const TaskInfo& task);
// The record of one line (CR LF or LF already taken off or not); nothing for a line that is
// skipped: fewer than two fields, a header field of fewer than 168 hex digits, or a pass setting
// above 8 (negative ones too).
std::optional<TaskInfo> ParseJobListLine(const std::string& line);

// The records of the whole file's text, in order. A damaged line is skipped and counted in
// `damaged`; the lines after it still load. Damaged: a NUL byte in it (a crash or a bad disk fills
// a file with zeros, from its first byte on or in the middle), fewer than two fields, or a header
// field that is not 168 hex digits. A blank line is nothing; a line refused by the pass-setting
// rule is a readable line the list does not take, and not damage.
std::vector<TaskInfo> ParseJobListText(std::string_view text, size_t* damaged = nullptr);

// Writes the whole list (an empty list writes an empty file); an empty path is the default file.
// False when the file could not be replaced; the old file then stays as it was.
bool SaveJobList(const JobList& jobs, const std::string& path = std::string());

constexpr const char* kDamagedJobListSuffix = ".damaged";

// A job list file that could not be read whole.
struct JobListDamage {
    bool unreadable = false;  // the file is there but could not be read at all
    size_t lines = 0;         // damaged lines skipped
    bool kept = false;        // the file was kept as `copy` before anything could save over it
    std::string copy;         // "<path>.damaged"
    explicit operator bool() const { return unreadable || lines != 0; }
};

// Reads the file into the list. A missing or empty file leaves the list as it is and gives false;
// otherwise the list is replaced by the lines that load, each handed to `bind` (the drop-count
// binding; none given: EstimateInkConsumption). A file that cannot be read whole is first kept as
// "<path>.damaged" (platform::KeepFileAs), since the next save writes only the lines that loaded;
// `damage` (when given) says so. A file that cannot be read at all leaves the list as it is.
bool LoadJobList(JobList& jobs, const std::string& path = std::string(),
                 const std::function<void(TaskInfo&)>& bind = {}, JobListDamage* damage = nullptr);

// False for a path or name that the file cannot hold ('*', or a line end).
bool JobPathIsStorable(const std::string& pathOrName);
