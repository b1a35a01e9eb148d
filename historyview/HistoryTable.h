#pragma once
// The rows of the five history kinds as the history dialog lists them: headers in both languages,
// the cells of one print-job record, and the newest 1000 records of a record file, newest first.
// Texts are UTF-8; the GBK texts of the records are converted on the way.
#include <string>
#include <vector>

#include "history/InkVolume.h"
#include "history/PrintHistoryRecord.h"

using HistoryRow = std::vector<std::string>;

inline constexpr const char kPrintHistoryKind[] = "PrintHistory";
inline constexpr const char kCleanHistoryKind[] = "CleanHistory";
inline constexpr const char kParmChangeHistoryKind[] = "ParmChangeHistory";
inline constexpr const char kWarnHistoryKind[] = "WarnHistory";
inline constexpr const char kVoltageHistoryKind[] = "VoltagChangeHistory";

// The single row of an empty list, in both languages.
inline constexpr const char kNoHistoryText[] = "暂无打印记录";
// Record files list at most this many of their newest records.
constexpr size_t kMaxFileRows = 1000;

// Column headers of a kind; empty for an unknown kind.
std::vector<std::string> HistoryHeaders(const std::string& kind, bool chinese);


// The nine cells of a print-job record; the ink column from its drop counts and `bigVolume`.
HistoryRow PrintRecordCells(const PrintHistoryRecord& record, double bigVolume);

// The newest 1000 whole records of the kind's file, newest first; none for a missing, empty or
// unreadable file, and for the print-job kind (that one comes from the store).
std::vector<HistoryRow> ReadHistoryFileRows(const std::string& kind);
