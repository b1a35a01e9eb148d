#pragma once
// The records of the cleaning, warning and voltage-change histories. Each constructor zeroes the
// record, stamps the local time now and sets its values; texts are UTF-8 in, GBK in the record,
// cut after the last whole character that fits before the closing zero.
#include <cstddef>
#include <string>

#include "history/HistoryText.h"
#include "history/LittleEndian.h"

constexpr size_t kCleanHistoryRecordSize = 232;
constexpr size_t kEventHistoryRecordSize = 212;
constexpr size_t kVoltageChangeRecordSize = 104;

#pragma pack(push, 1)
// "CleanHistory": one cleaning procedure run.
struct CleanHistoryRecord {
    char time[kHistoryTimeSize] = {};
    char name[132] = {};   // procedure name in the UI language of the moment
    LeDouble printArea;    // machine's accumulated printed area
    LeDouble printLength;  // machine's accumulated printed length
    uint8_t reserved[64] = {};

    CleanHistoryRecord() = default;
    CleanHistoryRecord(const std::string& procedureName, double area, double length);
};

// "WarnHistory": one message box.
struct EventHistoryRecord {
    char time[kHistoryTimeSize] = {};
    char text[192] = {};

    EventHistoryRecord() = default;
    explicit EventHistoryRecord(const std::string& message);
};

// "VoltagChangeHistory": one head voltage set from the voltage dialogs. The voltage path passes
// the head number as both channel and head, so the two fields hold the same number.
struct VoltageChangeRecord {
    char time[kHistoryTimeSize] = {};
    LeInt32 board;      // position in the board list, from 0
    LeInt32 channel;    // head number, from 1
    LeInt32 head;       // head number again
    LeInt32 oldVoltage; // 0-100 scale of the voltage dialogs
    LeInt32 newVoltage;
    uint8_t reserved[64] = {};

    VoltageChangeRecord() = default;
    VoltageChangeRecord(int boardIndex, int channelNumber, int headNumber, int before, int after);
};
#pragma pack(pop)

static_assert(sizeof(CleanHistoryRecord) == kCleanHistoryRecordSize);
static_assert(offsetof(CleanHistoryRecord, printArea) == 152);
static_assert(offsetof(CleanHistoryRecord, printLength) == 160);
static_assert(sizeof(EventHistoryRecord) == kEventHistoryRecordSize);
static_assert(sizeof(VoltageChangeRecord) == kVoltageChangeRecordSize);
static_assert(offsetof(VoltageChangeRecord, channel) == 24);
static_assert(offsetof(VoltageChangeRecord, head) == 28);
static_assert(offsetof(VoltageChangeRecord, newVoltage) == 36);
