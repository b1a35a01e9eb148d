#pragma once
// Appending to the cleaning, warning and voltage-change histories. A record goes at the file's
// length rounded down to whole records (a missing file counts as empty), so a cut record at the
// end is overwritten. One lock per file covers taking the length and writing, so appends from
// different threads never land on the same offset. The record's time is stamped under that lock,
// so the file stays in time order. The result is the success of the write.
#include "history/HistoryRecords.h"

bool AppendCleanHistoryRecord(const CleanHistoryRecord& record);
bool AppendWarnHistoryRecord(const EventHistoryRecord& record);
bool AppendVoltageChangeRecord(const VoltageChangeRecord& record);
