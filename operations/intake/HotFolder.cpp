/*
 * Finds print files in a watched folder and starts a job for each one that has arrived whole.
 * FindHotFolderJob picks a candidate, and RunHotFolderPrint waits, compares the file's length with
 * the one its header implies, and hands a job record to the services. The two share a table of
 * partial files, kept in memory only, which makes the search pass over a broken copy until its
 * size changes.
 */
#include "operations/intake/HotFolder.h"

#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/LeadingNumber.h"
#include "common/TextSplit.h"
#include "platform/os/Folders.h"

#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text without a usable number also ends up as one copy, provided LeadingInt gives 0 for it.
int CopyCount(const std::string& field)
{
    const int n = LeadingInt(field);
    return n <= 0 ? 1 : n;
}

}  // namespace

bool IsHotPrintEnabled(const std::string& programFolder)
{
    return LeadingInt(ReadTextFile(programFolder + "m_hot_print.txt")) == 1;
}

std::string ReadHotFolder(const std::string& programFolder)
{
    std::string folder = ReadTextFile(programFolder + "hot_fold.txt");
    // Only line breaks are stripped; a trailing space stays part of the folder name.
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r'))
        folder.pop_back();
    return folder;
}

// Files set aside as partial, with the size they had then.
static std::mutex g_partialLock;
// Keyed by the full path as FindHotFolderJob builds it, so SetAside must be given that same
// string.
static std::map<std::string, int64_t> g_partial;

static bool IsSetAside(const std::string& path)
{
    std::lock_guard<std::mutex> hold(g_partialLock);
    const auto it = g_partial.find(path);
    if (it == g_partial.end())
        return false;
    if (GetFileLength(path) == it->second)
        return true;
    g_partial.erase(it);  // it changed: looked at again
    return false;
}

static void SetAside(const std::string& path, int64_t size)
{
    std::lock_guard<std::mutex> hold(g_partialLock);
    g_partial[path] = size;
}

std::string FindHotFolderJob(const std::string& programFolder)
{
    std::string folder = ReadHotFolder(programFolder);
    if (folder.empty())
        return {};
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(folder, entries))
        return {};
    if (folder.back() != '/')
        folder += '/';
    for (const platform::DirEntry& e : entries)
        if (!e.isDir && (EndsWith(e.name, ".prn") || EndsWith(e.name, ".prt")) && !IsSetAside(folder + e.name))
            return folder + e.name;
    return {};
}

HotFolderCopies ParseHotFolderCopies(const std::string& path)
{
    // "job$3$2$.prn" splits into four fields and gives copiesY 3 and copiesX 2; "job$3$.prn" has
    // three and sets only copiesY. With any other number of fields both stay 1.
    const std::vector<std::string> fields = SplitText(FileName(path), '$');
    HotFolderCopies copies;
    if (fields.size() == 3) {
        copies.copiesY = CopyCount(fields[1]);
    } else if (fields.size() == 4) {
        copies.copiesY = CopyCount(fields[1]);
        copies.copiesX = CopyCount(fields[2]);
    }
    return copies;
}

HotFolderOutcome RunHotFolderPrint(const std::string& programFolder, const std::string& path,
                                   HotFolderServices& s)
{
    if (!IsHotPrintEnabled(programFolder)) {
        s.Sleep(kHotFolderOffWaitMs);
        return HotFolderOutcome::Disabled;
    }
    // Taken before the wait, so that a length mismatch later can be told apart as a copy still
    // running or one that stopped.
    const int64_t sizeBefore = GetFileLength(path);
    if (!s.Sleep(kHotFolderWaitMs))
        return HotFolderOutcome::Stopping;

    TaskInfo job;
    uint32_t headerSize = 0;
    if (!s.ReadJobHeader(path, job.header, headerSize)) {
        // The file is deleted, so the next search does not come upon it again.
        platform::RemoveFile(path);
        return HotFolderOutcome::Unreadable;
    }
    const PRN_HEADER& h = job.header;
    // The cast comes first so that the product is formed in 64 bits. For 1000 bytes per line,
    // height 2000, 4 channels and an 84-byte header, the file must be exactly 8000084 bytes long.
    const uint64_t expected = uint64_t(h.bytesPerLine) * h.height * h.channels + headerSize;
    const int64_t size = GetFileLength(path);
    if (size != int64_t(expected)) {
        // A file that is still changing is not recorded, so a later search can return it and the
        // wait starts over.
        if (size != sizeBefore)
            return HotFolderOutcome::Growing;
        SetAside(path, size);
        s.WriteLog(kHotFolderPartialLogCode, "热文件夹文件不完整,跳过:" + path + " " + std::to_string(size) + "/" +
                                                 std::to_string(expected));
        s.ShowMessage("热文件夹文件不完整,已跳过: " + FileName(path),
                      "A hot folder file is incomplete and was skipped: " + FileName(path));
        return HotFolderOutcome::Partial;
    }

    if (s.IsPrinterTestEnabled()) {
        s.PrintNozzleCheck();
        // The job must not start until the nozzle check has finished printing; the program's end
        // breaks the wait.
        while (s.IsPatternPrinting())
            if (!s.Sleep(1))
                return HotFolderOutcome::Stopping;
    }

    job.file_path = path;
    job.hot_folder_job = 1;
    job.name = PickLangString("热文件夹打印", "Hot fold print");
    const HotFolderCopies copies = ParseHotFolderCopies(path);
    job.copies_y = copies.copiesY;
    job.copies_x = copies.copiesX;
    // The job start logs its start line itself, once.
    if (!s.StartHotFolderJob(job))
        return HotFolderOutcome::Busy;
    return HotFolderOutcome::Started;
}
