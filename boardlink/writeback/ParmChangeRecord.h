#pragma once
// The parameter-change history file "ParmChangeHistory" in temp/PrintHistory of the data root: a
// flat file of 224-byte records read by the history view. The system writes none itself; the
// layout is fixed for the readers and for tools that do.
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kParmChangeRecordSize = 224;
constexpr size_t kParmChangeNameMax = 131; // bytes of name before the closing zero

#pragma pack(push, 1)
struct ParmChangeRecord {
    char time[20];   // "%Y-%m-%d %H:%M:%S", zero-padded
    char name[132];  // parameter name (GBK), zero-terminated and zero-padded
    uint8_t value[8]; // new value, IEEE 754 double, little-endian
    uint8_t zero[64];
};
#pragma pack(pop)
static_assert(sizeof(ParmChangeRecord) == kParmChangeRecordSize);

// The path of the history file.
std::string GetParamChangeHistoryDir();

// The local time of `seconds` (since 1970) formatted with strftime into at most 127 characters;
// empty when the result does not fit. Returns `out`.
std::string& FormatTimeText(int64_t seconds, const std::string& format, std::string& out);

// A record of a change at `seconds` of the parameter `name` (UTF-8) to `value`. A name longer than
// 131 bytes in GBK is cut at a character boundary, so its field always ends with a zero byte.
ParmChangeRecord MakeParmChangeRecord(int64_t seconds, const std::string& name, double value);
double ParmChangeValue(const ParmChangeRecord& record);

// All whole records of the file; a partial record at the end is ignored.
std::vector<ParmChangeRecord> ReadParmChangeRecords(const std::string& path);
