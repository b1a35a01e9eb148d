/*
 * Keeps a window of the print history in memory beside its file. loadStart_ ties the two together:
 * records_[i] belongs at file offset loadStart_ + i * 392, and both change under lock_ because the
 * loader thread shares them with the callers. AddRecord, AppendRecord and LoadRecords nest and
 * each takes lock_, so it must admit the thread that already holds it. A job is appended first and
 * then rewritten through the last element.
 */
#include "history/PrintHistoryAdministration.h"

#include <fstream>

#include "boardlink/link/CodedLog.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "common/ScopedLock.h"
#include "common/TextConvert.h"
#include "history/HistoryPaths.h"
#include "platform/os/Files.h"

namespace {

constexpr int64_t kRecordSize = kPrintHistoryRecordSize;
constexpr int64_t kLoadWindow = PrintHistoryAdministration::kMaxLoadedRecords * kRecordSize;

// Calibration pattern prints are never recorded.
bool IsCalibrationJob(const PrintHistoryRecord& record)
{
    // Job names are stored in GBK, so the comparison text is converted too, once on first use.
    static const std::string chinese = Utf8ToGbk("校准图案");
    const std::string name = HistoryTextBytes(record.jobName, sizeof record.jobName);
    return name == "Calibration" || name == chinese;
}

} // namespace

PrintHistoryAdministration::PrintHistoryAdministration()
{
    const std::string temp = GetSystemDrive() + "temp";
    CreateFolder(temp, true);
    CreateFolder(GetPrintHistoryFolder(), false);
    CreateFolder(Cwinpcap::GetWaveBackupFolder(), false);
    records_.reserve(2000);
    // Started last, when the folders have been requested and the vector has its capacity; from
    // here on records_ belongs under lock_.
    loader_ = std::thread([this] { LoadRecords(kPrintHistoryFileName); });
}

PrintHistoryAdministration::~PrintHistoryAdministration()
{
    // The thread uses lock_ and records_, so it must end before the members are destroyed.
    if (loader_.joinable())
        loader_.join();
}

void PrintHistoryAdministration::LoadRecords(const std::string& fileName)
{
    ScopedLock hold(&lock_);
    records_.clear();
    const std::string path = GetHistoryFilePath(fileName);
    if (!platform::IsFile(path))
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file || !file.seekg(0, std::ios::end))
        return;
    const int64_t size = file.tellg();
    if (size < 0)
        return;
    int64_t start = size > kLoadWindow ? size - kLoadWindow : 0;
    // Rounds down to a record boundary. A file of 1,960,500 bytes gives 500, then 392; from there
    // 5000 whole records follow and 108 bytes are left over.
    start -= start % kRecordSize;
    if (!file.seekg(start))
        return;
    loadStart_ = start;
    PrintHistoryRecord record;
    // A short read at the end fails the stream, which ends the loop before a partial record is
    // added.
    while (file.read(reinterpret_cast<char*>(&record), kRecordSize))
        records_.push_back(record);
}

bool PrintHistoryAdministration::AddRecord(const PrintHistoryRecord& record, bool append,
                                           const std::string& fileName)
{
    ScopedLock hold(&lock_);
    // Tested for rewrites as well: the append of such a job was refused, so its rewrite would
    // overwrite the record of the job before it.
    if (IsCalibrationJob(record))
        return false;
    if (append)
        return AppendRecord(record, fileName);
    const std::string path = GetHistoryFilePath(fileName);
    if (records_.empty()) {
        // Nothing of this job is in memory: a rewrite here would land on another job's record.
        LogWriteFailure(path, -1);
        return false;
    }
    records_.back() = record;
    // With loadStart_ 392 and 5000 records, the last one lies at 392 + 4999 * 392 = 1,960,000.
    const int64_t offset = loadStart_ + int64_t(records_.size() - 1) * kRecordSize;
    if (!WriteFileLocked(path, uint64_t(offset), &record, int32_t(kRecordSize))) {
        LogWriteFailure(path, offset);
        return false;
    }
    return true;
}

bool PrintHistoryAdministration::AppendRecord(const PrintHistoryRecord& record, const std::string& fileName)
{
    ScopedLock hold(&lock_);
    LoadRecords(kPrintHistoryFileName);
    const std::string path = GetHistoryFilePath(fileName);
    // Behind the last whole record: a cut record at the end is overwritten, so every record
    // stays on the 392-byte grid the loader reads.
    const auto length = GetFileLength(path);
    // A length of 1000 has 216 bytes beyond the second record, so the new one goes to 784.
    const int64_t offset = length - length % kRecordSize;
    if (offset != loadStart_ + int64_t(records_.size()) * kRecordSize) {
        // The file is not what was loaded (gone, or changed from outside): keep memory in step
        // with the file, so the job's rewrites reach the record written here.
        records_.clear();
        loadStart_ = offset;
    }
    // Added before the write, so a later rewrite of this job still finds its record when this
    // write fails.
    records_.push_back(record);
    if (!WriteFileLocked(path, uint64_t(offset), &record, int32_t(kRecordSize))) {
        LogWriteFailure(path, offset);
        return false;
    }
    return true;
}

void PrintHistoryAdministration::CopyRecords(std::vector<PrintHistoryRecord>& destination)
{
    ScopedLock hold(&lock_);
    // Copied under the lock, so the caller can walk its own vector while jobs go on being
    // recorded.
    destination = records_;
}

void PrintHistoryAdministration::LogWriteFailure(const std::string& path, int64_t offset)
{
    // A negative offset marks a rewrite that had no record to go to.
    if (offset < 0)
        WriteCodedLog(nullptr, kWriteFailedLogCode, "history record not written, no record to update: " + path);
    else
        WriteCodedLog(nullptr, kWriteFailedLogCode,
                      "history record not written: " + path + " at " + std::to_string(offset));
}
