#include "history/HistoryAppend.h"

#include "common/CriticalSection.h"
#include "history/AlignedAppend.h"
#include "history/HistoryPaths.h"

bool AppendCleanHistoryRecord(const CleanHistoryRecord& record)
{
    static CriticalSection fileLock;
    return WriteRecordAligned(GetCleanHistoryPath(), &record, sizeof record, fileLock);
}

bool AppendWarnHistoryRecord(const EventHistoryRecord& record)
{
    static CriticalSection fileLock;
    return WriteRecordAligned(GetWarnHistoryPath(), &record, sizeof record, fileLock);
}

bool AppendVoltageChangeRecord(const VoltageChangeRecord& record)
{
    static CriticalSection fileLock;
    return WriteRecordAligned(GetVoltageChangeHistoryPath(), &record, sizeof record, fileLock);
}
