/*
 * Turns the job list into text and back. FormatJobListLine writes a record's fields in a fixed
 * order and ParseLine picks them up again by index, so the two must change together. SaveJobList
 * builds the whole text under the list's lock and then swaps the file. LoadJobList reads the file
 * whole, lets ParseJobListText sort its lines into records, refused and damaged ones, binds the
 * records and last of all puts them into the list.
 */
#include "mainwindow/joblist/JobListFile.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/DataCipher.h"
#include "common/FileIO.h"
#include "common/Split.h"
#include "mainwindow/joblist/DropCountCache.h"
#include "platform/os/Files.h"
#include "platform/os/Paths.h"
#include "platform/os/ReplaceFile.h"

namespace {

constexpr size_t kHeaderDigits = kPrnHeaderSize * 2;
// Five AES blocks of 16 bytes; the last 4 of the 84 header bytes stay plain.
constexpr int kEncipheredBytes = 80;

// "%f" keeps six decimals, so 0.0000004 is saved as "0.000000".
std::string Number(const char* format, double value)
{
    char text[400];  // "%f" of the largest double needs 317
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Number(int value) { return std::to_string(value); }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads the first 168 digits and ignores what follows them, such as a CR. On failure `header` is
// left untouched.
bool ParseHeader(const std::string& field, PRN_HEADER& header)
{
    if (field.size() < kHeaderDigits)
        return false;
    uint8_t bytes[kPrnHeaderSize] = {};
    for (size_t i = 0; i < kPrnHeaderSize; ++i) {
        const int hi = HexDigit(field[2 * i]);
        const int lo = HexDigit(field[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The digits 'A' and '3' give 10 << 4 | 3 = 163.
        bytes[i] = uint8_t(hi << 4 | lo);
    }
    // Must come before FromBytes, since a saved line holds the first 80 bytes enciphered.
    DecryptPrnHeaderIfNeeded(bytes);
    header = PRN_HEADER::FromBytes(bytes);
    return true;
}

// Truncation as the x86 conversion does it: a value outside int (or not a number) gives INT_MIN.
int32_t TruncateToInt(double value)
{
    // The test is negated so that NaN, for which both comparisons are false, is caught too. The
    // lower bound lies one below INT_MIN because -2147483648.9 still truncates to -2147483648.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Reads up to the first character that is no digit: "12.7" gives 12, an empty text gives 0. Unlike
// TruncateToInt, a value out of range goes to the nearest limit: "3000000000" gives 2147483647.
int32_t WholeNumber(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The name is the last field of a line with 12 fields and then carries the line's CR. Number
// fields need no such care, as their conversion stops at the CR.
std::string WithoutCr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

} // namespace

std::string DefaultJobListPath() { return platform::ExeDir() + kJobListFileName; }

std::string FormatJobListLine(const TaskInfo& task)
{
    uint8_t bytes[kPrnHeaderSize];
    task.header.ToBytes(bytes);
    // Works on the local copy, so the task's own header stays plain.
    AesEncryptBuffer(bytes, kEncipheredBytes);
    std::string hex;
    hex.reserve(kHeaderDigits);
    for (uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
    }
    // The position in this array is the index ParseLine reads. A new field belongs at the end; put
    // in earlier, it would shift the fields of files already saved.
    const std::string fields[] = {
        task.file_path,
        hex,
        Number(task.run_option),
        Number("%f", task.copies_x),
        Number("%f", task.copies_y),
        Number("%f", task.area_x_mm),
        Number("%f", task.area_y_mm),
        Number("%f", task.area_width_mm),
        Number("%f", task.area_height_mm),
        Number(task.hot_folder_job),
        Number(task.area_print ? 1 : 0),
        task.name,
        Number("%f", task.space_x_mm),
        Number("%f", task.space_y_mm),
        Number(task.pass_setting),
        Number("%f", task.feather),
        Number(task.spare_int),
        Number(task.completed),
        std::to_string(task.job_value),
    };
    std::string line = fields[0];
    for (size_t i = 1; i < std::size(fields); ++i)
        line += '*' + fields[i];
    return line;
}

namespace {

enum class LineKind { Record, Refused, Damaged };

// Fills `task` as it goes, so after Refused or Damaged it is half filled and must be dropped.
// Fields missing at the end of a short line keep the values TaskInfo starts with.
LineKind ParseLine(const std::string& line, TaskInfo& task)
{
    const std::vector<std::string> f = SplitLine(line, '*');
    if (f.size() < 2)
        return LineKind::Damaged;
    task.file_path = f[0];
    if (!ParseHeader(f[1], task.header))
        return LineKind::Damaged;
    auto has = [&](size_t i) { return f.size() > i; };
    auto real = [&](size_t i) { return std::atof(f[i].c_str()); };
    auto whole = [&](size_t i) { return WholeNumber(f[i]); };
    if (has(2)) task.run_option = TruncateToInt(real(2));
    if (has(3)) task.copies_x = real(3);
    if (has(4)) task.copies_y = real(4);
    if (has(5)) task.area_x_mm = real(5);
    if (has(6)) task.area_y_mm = real(6);
    if (has(7)) task.area_width_mm = real(7);
    if (has(8)) task.area_height_mm = real(8);
    if (has(9)) task.hot_folder_job = TruncateToInt(real(9));
    if (has(10)) task.area_print = real(10) != 0 ? 1 : 0;
    if (has(11)) task.name = WithoutCr(f[11]);
    if (has(12)) task.space_x_mm = real(12);
    if (has(13)) task.space_y_mm = real(13);
    if (has(14)) {
        task.pass_setting = whole(14);
        // The unsigned cast covers negative values with the same test: -1 becomes 4294967295,
        // which is above 8.
        if (uint32_t(task.pass_setting) > 8)
            return LineKind::Refused;
    }
    // Read as a whole number: "20.000000" gives 20, and "101.000000" is over the limit and gives
    // 0.
    if (has(15)) {
        task.feather = double(whole(15));
        if (task.feather > 100)
            task.feather = 0;
    }
    if (has(16)) task.spare_int = whole(16);
    if (has(17)) task.completed = whole(17);
    if (has(18)) task.job_value = std::strtoull(f[18].c_str(), nullptr, 10);
    return LineKind::Record;
}

} // namespace

std::optional<TaskInfo> ParseJobListLine(const std::string& line)
{
    TaskInfo task;
    if (ParseLine(line, task) != LineKind::Record)
        return std::nullopt;
    return task;
}

bool SaveJobList(const JobList& jobs, const std::string& path)
{
    // Held through the write: two saves (one temporary name per process) never interleave, and
    // the last save writes the newest list.
    std::lock_guard<CriticalSection> hold(jobs.Lock());
    std::string text;
    for (const TaskInfo* task : jobs.GetTasks())
        text += FormatJobListLine(*task) + "\r\n";
    return platform::ReplaceFileAtomically(path.empty() ? DefaultJobListPath() : path, text.data(), text.size());
}

std::vector<TaskInfo> ParseJobListText(std::string_view text, size_t* damaged)
{
    std::vector<TaskInfo> tasks;
    size_t bad = 0;
    // Split over the whole length: a NUL byte once ended the text there and every later job was
    // lost, then erased by the next save.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // The last line may lack its line end; `at` then becomes size + 1 and the loop stops.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(at, end - at));
        at = end + 1;
        if (line.find_first_not_of('\r') == std::string::npos)
            continue;
        // Checked before parsing because the c_str() conversions would stop at the NUL and take a
        // cut field for a good one.
        if (line.find('\0') != std::string::npos) {
            ++bad;
            continue;
        }
        // A new record for each line, so a short line cannot inherit fields from the line before
        // it.
        TaskInfo task;
        switch (ParseLine(line, task)) {
        case LineKind::Record: tasks.push_back(std::move(task)); break;
        case LineKind::Refused: break;
        case LineKind::Damaged: ++bad; break;
        }
    }
    if (damaged)
        *damaged = bad;
    return tasks;
}

bool LoadJobList(JobList& jobs, const std::string& path, const std::function<void(TaskInfo&)>& bind,
                 JobListDamage* damage)
{
    const std::string file = path.empty() ? DefaultJobListPath() : path;
    JobListDamage found;
    found.copy = file + kDamagedJobListSuffix;
    std::string whole;
    if (!platform::ReadFile(file, whole)) {
        // There but unreadable: the list stays as it is, and the next save must not be the end of it.
        if (platform::FileSize(file) > 0) {
            found.unreadable = true;
            found.kept = platform::KeepFileAs(file, found.copy);
        }
        if (damage)
            *damage = found;
        return false;
    }
    // Returns before `*damage` is written, so the caller's struct keeps the values it came with.
    if (whole.empty())
        return false;
    std::vector<TaskInfo> tasks = ParseJobListText(whole, &found.lines);
    if (found.lines != 0)
        found.kept = platform::KeepFileAs(file, found.copy);
    if (damage)
        *damage = found;
    // The records are still local here, so binding is finished before they enter the list. If no
    // line loaded, the list is replaced by an empty one and the result is still true.
    for (TaskInfo& task : tasks) {
        if (bind)
            bind(task);
        else
            EstimateInkConsumption(task);
    }
    jobs.Replace(std::move(tasks));
    return true;
}

bool JobPathIsStorable(const std::string& pathOrName)
{
    // The NUL needs its own search, because the set is a C string and would end at it.
    return pathOrName.find_first_of("*\r\n") == std::string::npos && pathOrName.find('\0') == std::string::npos;
}
