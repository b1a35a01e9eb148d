/*
 * Holds the nozzle flags in memory, fills them from the JSON file and writes them back, either on
 * the caller's thread or on a worker. Three locks divide the work: lock_ guards the flags,
 * FileLock the file and workLock_ the state of the save requests. Where flags and file are locked
 * together, lock_ comes first, and a new method must keep that order to avoid a deadlock. The
 * worker lets go of workLock_ while it saves, so asking for a save does not wait for the disk.
 */
#include "settings/NozzleDiscard.h"

#include <json/json.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/JsonFile.h"
#include "platform/os/Files.h"
#include "platform/os/Paths.h"

namespace {

// The order here sets the order of the row names, and the single letter becomes the key in the
// discard table.
const char* const kColours[4] = {"Y", "M", "C", "K"};

// All instances share the file.
std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

// Reads one list entry leniently: true gives 1, 1.9 gives 1, and text or null gives 0.
int FlagOf(const Json::Value& v)
{
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (v.isInt())
        return v.asInt();
    if (v.isNumeric()) {
        const double d = std::trunc(v.asDouble());
        // The limits are tested before the cast, because casting a double outside the int range is
        // undefined.
        if (d >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (d <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(d);
    }
    return 0;
}

Json::Value ReadRoot(const std::string& path)
{
    // A file that does not parse loads as all nozzles in use.
    Json::Value root;
    std::string why;
    ReadJsonFile(path, root, why);
    return root;
}

// Written next to the file and renamed over it, so the file is always whole.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    // The temporary name is fixed, so callers hold FileLock; two writers would otherwise fill the
    // same file. Staying in the same directory keeps the rename within one file system.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    // Empty content also passes, as 0 bytes written equals a size of 0; Empty() relies on this.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    const bool closed = std::fclose(f) == 0;
    // The rename is tried only after a complete write; on failure the previous file stays as it
    // was.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

NozzleDiscardFlags::NozzleDiscardFlags(int headCount) : NozzleDiscardFlags(headCount, platform::ExeDir() + "NozzleDis.json") {}

// A negative head count becomes 0 and gives no rows. Two heads give 4 * 2 * 2 = 16 names, from
// Y1-1, Y1-2, Y2-1 to K2-2.
NozzleDiscardFlags::NozzleDiscardFlags(int headCount, std::string path) : heads_(headCount > 0 ? headCount : 0), path_(std::move(path))
{
    for (const char* colour : kColours)
        for (int h = 1; h <= heads_; ++h)
            for (const char* suffix : {"-1", "-2"})
                rowNames_.push_back(colour + std::to_string(h) + suffix);
    Load();
    // Started last, when the rows are loaded and the members the thread uses exist.
    worker_ = std::thread([this] { Worker(); });
}

NozzleDiscardFlags::~NozzleDiscardFlags()
{
    {
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> hold(workLock_);
        stop_ = true;
    }
    workCv_.notify_all();
    worker_.join();
}

void NozzleDiscardFlags::Load()
{
    Json::Value root;
    {
        // Released before lock_ is taken: holding both in this order could deadlock with
        // SaveToJson.
        std::lock_guard<std::mutex> file(FileLock());
        root = ReadRoot(path_);
    }
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const std::string& name : rowNames_) {
        Row& row = rows_[name];
        // Cleared first, so a missing member or a short list leaves zeros: a list of 3 sets
        // nozzles 1 to 3 and the other 397 stay 0.
        row.fill(0);
        if (!root.isObject() || !root.isMember(name) || !root[name].isArray())
            continue;
        const Json::Value& list = root[name];
        const Json::ArrayIndex n = std::min<Json::ArrayIndex>(list.size(), kNozzlesPerRow);
        for (Json::ArrayIndex j = 0; j < n; ++j)
            row[j] = FlagOf(list[j]);
    }
}

// The caller must hold lock_ for as long as it uses the pointer. An unknown name gives null and
// adds no row.
NozzleDiscardFlags::Row* NozzleDiscardFlags::Find(const std::string& row)
{
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : &it->second;
}

NozzleDiscardFlags::Row NozzleDiscardFlags::GetRow(const std::string& row) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto it = rows_.find(row);
    return it == rows_.end() ? Row{} : it->second;
}

bool NozzleDiscardFlags::Toggle(const std::string& row, int nozzle)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Row* r = Find(row);
    if (!r || nozzle < 1 || nozzle > kNozzlesPerRow)
        return false;
    int& flag = (*r)[size_t(nozzle - 1)];
    // Any non-zero flag counts as set, so a 5 read from the file turns to 0 and then to 1. The
    // change stays in memory until a save.
    flag = flag != 0 ? 0 : 1;
    return true;
}

bool NozzleDiscardFlags::SelectAll(const std::string& row)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Row* r = Find(row);
    if (!r)
        return false;
    r->fill(1);
    return true;
}

bool NozzleDiscardFlags::Empty()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (auto& [name, row] : rows_)
        row.fill(0);
    std::lock_guard<std::mutex> file(FileLock());
    // Unlike a save, this also drops the members of rows beyond this head count. The empty file
    // later loads as all zero.
    return ReplaceFile(path_, "");
}

bool NozzleDiscardFlags::SaveToJson()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::lock_guard<std::mutex> file(FileLock());
    // Read again just before writing, so members this instance does not know survive the save.
    Json::Value root = ReadRoot(path_);
    if (!root.isObject())
        root = Json::Value(Json::objectValue);
    for (const std::string& name : rowNames_) {
        Json::Value list(Json::arrayValue);
        for (int flag : rows_[name])
            list.append(flag);
        root[name] = std::move(list);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["commentStyle"] = "None";  // the compact form carries no comments
    return ReplaceFile(path_, Json::writeString(writer, root) + "\n");
}

void NozzleDiscardFlags::RequestSave()
{
    {
        std::lock_guard<std::mutex> hold(workLock_);
        pending_ = true;
    }
    // Worker and waiters share this condition variable; waking just one could wake a waiter and
    // leave the worker asleep.
    workCv_.notify_all();
}

void NozzleDiscardFlags::WaitForSaves()
{
    std::unique_lock<std::mutex> hold(workLock_);
    // Both flags are needed: pending_ is already false while the save it asked for is running.
    workCv_.wait(hold, [this] { return !pending_ && !busy_; });
}

int NozzleDiscardFlags::SavesDone() const
{
    std::lock_guard<std::mutex> hold(workLock_);
    return savesDone_;
}

void NozzleDiscardFlags::Worker()
{
    std::unique_lock<std::mutex> hold(workLock_);
    for (;;) {
        workCv_.wait(hold, [this] { return pending_ || stop_; });
        // Tested instead of stop_, so a save asked for before destruction is still carried out.
        if (!pending_)
            return;  // stopping with nothing asked for
        // Cleared before saving, so a request that arrives during the save brings another round
        // with the later flags.
        pending_ = false;
        busy_ = true;
        hold.unlock();
        SaveToJson();
        hold.lock();
        busy_ = false;
        // Counts finished rounds, whether or not the file could be written.
        ++savesDone_;
        workCv_.notify_all();
    }
}

NozzleDiscardTable NozzleDiscardFlags::GetDiscardTable() const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    NozzleDiscardTable table;
    for (const char* colour : kColours) {
        std::vector<int>& flags = table[std::u16string(1, char16_t(colour[0]))];
        flags.reserve(size_t(heads_) * 2 * kNozzlesPerRow);
        for (int h = 1; h <= heads_; ++h) {
            const std::string base = colour + std::to_string(h);
            // Load has made an entry for each row name, so at() finds both rows.
            const Row& one = rows_.at(base + "-1");
            const Row& two = rows_.at(base + "-2");
            for (int j = 0; j < kNozzlesPerRow; ++j) {
                // The two rows alternate. Counting from 0, head h's nozzle j sits at (h - 1) * 800
                // + 2 * j, plus 1 for row "-2": head 2, j = 4, row "-2" is at 809.
                flags.push_back(one[size_t(j)]);
                flags.push_back(two[size_t(j)]);
            }
        }
    }
    return table;
}
