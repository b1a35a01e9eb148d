#include "history/HistoryAppend.h"

#include "common/CriticalSection.h"
#include "common/ScopedLock.h"
#include "history/AlignedAppend.h"
#include "history/HistoryPaths.h"
#include "history/HistoryText.h"

namespace {

// The time is stamped once the record's place in the file is taken: records made on several
// threads then stand in the file in the order of their times.
template <class Record>
bool AppendStamped(const std::string& path, const Record& record, CriticalSection& fileLock)
{
    ScopedLock hold(&fileLock);
    Record stamped = record;
    PutHistoryTime(stamped.time);
    return WriteRecordAligned(path, &stamped, sizeof stamped, fileLock);
}

}  // namespace

bool AppendCleanHistoryRecord(const CleanHistoryRecord& record)
{
    static CriticalSection fileLock;
    return AppendStamped(GetCleanHistoryPath(), record, fileLock);
}

bool AppendWarnHistoryRecord(const EventHistoryRecord& record)
{
    static CriticalSection fileLock;
    return AppendStamped(GetWarnHistoryPath(), record, fileLock);
}

bool AppendVoltageChangeRecord(const VoltageChangeRecord& record)
{
    static CriticalSection fileLock;
    return AppendStamped(GetVoltageChangeHistoryPath(), record, fileLock);
}
