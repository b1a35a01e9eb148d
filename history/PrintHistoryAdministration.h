#pragma once
// The store of print-job records: the newest 5000 records of "PrintHistory" in memory, loaded by
// a thread at construction and again at every job start, the job's record appended when it
// starts and rewritten in place while and after it prints. Owned by the main window.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/CriticalSection.h"
#include "history/PrintHistoryRecord.h"

class PrintHistoryAdministration {
public:
    // Most records held after a load (1,960,000 bytes of file).
    static constexpr size_t kMaxLoadedRecords = 5000;
    // Day-log code of a record that did not reach the file.
    static constexpr int kWriteFailedLogCode = 4470;

    // Creates temp/, temp/PrintHistory/ and temp/Wfm/ under the data root and starts the loader
    // thread on "PrintHistory".
    PrintHistoryAdministration();
    // Waits for the loader thread.
    ~PrintHistoryAdministration();
    PrintHistoryAdministration(const PrintHistoryAdministration&) = delete;
    PrintHistoryAdministration& operator=(const PrintHistoryAdministration&) = delete;

    // Replaces the records in memory by the newest whole records of the file (at most 5000, the
    // first at a multiple of 392); a cut record at the end is not loaded. A file that cannot be
    // read leaves none.
    void LoadRecords(const std::string& fileName);

    // Records a job: append true adds the record behind the last whole record of the file (after
    // reloading), append false rewrites the last record in memory and its place in the file.
    // False for a job named "校准图案" or "Calibration" (nothing recorded), for a rewrite with no
    // record in memory (nothing written), and when the write failed (logged; the record stays in
    // memory until the next reload).
    bool AddRecord(const PrintHistoryRecord& record, bool append, const std::string& fileName);

    // Inner step of AddRecord with append: reload, then add the record in memory and in the file.
    bool AppendRecord(const PrintHistoryRecord& record, const std::string& fileName);

    // The records in memory, oldest first.
    void CopyRecords(std::vector<PrintHistoryRecord>& destination);

private:
    void LogWriteFailure(const std::string& path, int64_t offset);

    CriticalSection lock_;
    int64_t loadStart_ = 0; // file offset of records_[0]
    std::vector<PrintHistoryRecord> records_;
    std::thread loader_;
};
