#pragma once
// One print job in the file "PrintHistory": a 392-byte record, written when the job starts and
// rewritten in place while and after it prints.
#include <cstddef>
#include <string>

#include "history/HistoryText.h"
#include "history/LittleEndian.h"

constexpr size_t kPrintHistoryRecordSize = 392;
constexpr size_t kPrintHistoryNameSize = 255;

#pragma pack(push, 1)
struct PrintHistoryRecord {
    char time[kHistoryTimeSize] = {};      // start of the job
    char jobName[kPrintHistoryNameSize] = {}; // GBK, zero-terminated
    char cancelMark = 0;                   // 'N' at the start, 'Y' once cancelled
    LeInt32 passCount;
    LeDouble area;        // m²
    LeDouble copiesDone;
    LeDouble length;      // m
    LeDouble bigDrops;
    LeDouble middleDrops;
    LeDouble smallDrops;
    LeDouble copiesTotal; // copies across times copies along
    LeDouble hours;       // printing time
    LeDouble inkMl;
    uint8_t reserved[40] = {};

    // Every byte zero.
    PrintHistoryRecord() = default;

    // The local time now into the time field.
    void StampTime() { PutHistoryTime(time); }
    // The UTF-8 name in GBK; a longer name is cut after its last whole character that fits.
    void SetJobName(const std::string& name) { PutHistoryText(jobName, sizeof jobName, name); }
};
#pragma pack(pop)

static_assert(sizeof(PrintHistoryRecord) == kPrintHistoryRecordSize);
static_assert(offsetof(PrintHistoryRecord, jobName) == 20);
static_assert(offsetof(PrintHistoryRecord, cancelMark) == 275);
static_assert(offsetof(PrintHistoryRecord, passCount) == 276);
static_assert(offsetof(PrintHistoryRecord, area) == 280);
static_assert(offsetof(PrintHistoryRecord, inkMl) == 344);
static_assert(offsetof(PrintHistoryRecord, reserved) == 352);
