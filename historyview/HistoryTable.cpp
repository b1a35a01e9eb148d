/*
 * Turns history records into rows of display text. ReadHistoryFileRows picks the path, record type
 * and cell function for a kind, and ReadRows loads the file and walks its fixed-size records from
 * the end. Print jobs have just their headers and PrintRecordCells here. Rows carry no column
 * names, so the order of cells in each function has to match the order of headers in AllHeaders.
 */
#include "historyview/HistoryTable.h"

#include <charconv>
#include <cstring>

#include "boardlink/writeback/ParmChangeRecord.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "common/TextConvert.h"
#include "history/HistoryPaths.h"
#include "history/HistoryRecords.h"
#include "platform/os/Files.h"

namespace {

// Both lists of a kind need the same length and order, since the same cells are shown under either
// language.
struct KindHeaders {
    const char* kind;
    std::vector<std::string> english;
    std::vector<std::string> chinese;
};

// Built once, on the first call. WriteHistoryBook goes by position: its number columns 4, 5, 7 and
// 8 are area, length, hours and ink of the print kind, so moving those here needs the same change
// there.
const std::vector<KindHeaders>& AllHeaders() {
    static const std::vector<KindHeaders> headers = {
        {kPrintHistoryKind,
         {"Date", "Task", "Pass", "Cancel", "Print Area", "Print Length", "Finish/Total", "Time consuming(h)",
          "Ink consumption(mL)"},
         {"时间", "作业", "Pass", "取消", "完成面积", "打印长度", "完成/合计", "耗时(小时)", "耗墨量(mL)"}},
        {kCleanHistoryKind,
         {"Date", "Name", "Printing area", "Printing length"},
         {"时间", "清洗名称", "打印面积", "打印长度"}},
        {kParmChangeHistoryKind, {"Date", "Name", "Value"}, {"时间", "名称", "数值"}},
        {kWarnHistoryKind, {"Date", "Warn"}, {"时间", "警告"}},
        {kVoltageHistoryKind,
         {"Date", "Board index", "Channel index", "Printer index", "Old voltage", "New voltage"},
         {"时间", "板卡序号", "通道序号", "喷头序号", "原始电压值", "新电压值"}},
    };
    return headers;
}

// "%.02f" with '.' whatever the locale (the display backend sets the user's locale).
std::string TwoDecimals(double value) {
    // Large enough for the longest double: a sign, 309 digits, the point and two decimals make 313
    // characters. to_chars writes no terminating zero, so the string is built up to result.ptr.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text, result.ptr) : "0.00";
}

// A GBK field up to its first zero, as UTF-8.
std::string FieldText(const char* field, size_t width) { return GbkToUtf8(HistoryTextBytes(field, width)); }

// The time may fill its array with no zero at the end, so the length is capped at N, which is
// taken from the array's type.
template <size_t N>
std::string TimeText(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

HistoryRow CleanCells(const CleanHistoryRecord& r) {
    return {TimeText(r.time), FieldText(r.name, sizeof r.name), DoubleToFixedString(r.printArea),
            DoubleToFixedString(r.printLength)};
}

HistoryRow ParmCells(const ParmChangeRecord& r) {
    return {TimeText(r.time), FieldText(r.name, sizeof r.name), DoubleToFixedString(ParmChangeValue(r))};
}

HistoryRow WarnCells(const EventHistoryRecord& r) { return {TimeText(r.time), FieldText(r.text, sizeof r.text)}; }

HistoryRow VoltageCells(const VoltageChangeRecord& r) {
    return {TimeText(r.time), std::to_string(int32_t(r.board)), std::to_string(int32_t(r.channel)),
            std::to_string(int32_t(r.head)), std::to_string(int32_t(r.oldVoltage)),
            std::to_string(int32_t(r.newVoltage))};
}

// Newest first, at most kMaxFileRows; a cut record at the end is left out.
template <class Record, class Cells>
std::vector<HistoryRow> ReadRows(const std::string& path, Cells cells) {
    std::vector<HistoryRow> rows;
    std::string bytes;
    if (!platform::ReadFile(path, bytes)) return rows;
    // Whole division drops a cut record: with records of 100 bytes, a file of 1050 bytes counts
    // 10.
    const size_t count = bytes.size() / sizeof(Record);
    // With 2500 records first is 1500, so the loop reads records 2499 down to 1500, counted from
    // 0. This yields the newest ones as long as new records are appended at the end of the file.
    const size_t first = count > kMaxFileRows ? count - kMaxFileRows : 0;
    // n is one more than the index being read, which lets the unsigned counter stop at 0 without
    // wrapping round.
    for (size_t n = count; n > first; --n) {
        Record record;
        // Copied out rather than cast in place, because a record's offset in the byte buffer need
        // not suit the alignment of Record. The file layout must equal the struct's layout in
        // memory.
        std::memcpy(static_cast<void*>(&record), bytes.data() + (n - 1) * sizeof(Record), sizeof(Record));
        rows.push_back(cells(record));
    }
    return rows;
}

}  // namespace

std::vector<std::string> HistoryHeaders(const std::string& kind, bool chinese) {
    for (const KindHeaders& h : AllHeaders())
        if (kind == h.kind) return chinese ? h.chinese : h.english;
    return {};
}

HistoryRow PrintRecordCells(const PrintHistoryRecord& r, double bigVolume) {
    const std::string copies = TwoDecimals(r.copiesDone) + "/" + TwoDecimals(r.copiesTotal);
    // A zero mark becomes an empty cell; otherwise the string would hold a zero character.
    const std::string mark = r.cancelMark != 0 ? std::string(1, r.cancelMark) : std::string();
    return {TimeText(r.time),
            FieldText(r.jobName, sizeof r.jobName),
            std::to_string(int32_t(r.passCount)),
            mark,
            DoubleToFixedString(r.area),
            DoubleToFixedString(r.length),
            copies,
            DoubleToFixedString(r.hours),
            DoubleToFixedString(InkMillilitres(r.bigDrops, r.middleDrops, r.smallDrops, bigVolume))};
}

// Each path must go with the record type its file was written with. Nothing in the file is checked
// against the type, so a wrong pair would give garbled rows and no error.
std::vector<HistoryRow> ReadHistoryFileRows(const std::string& kind) {
    if (kind == kCleanHistoryKind) return ReadRows<CleanHistoryRecord>(GetCleanHistoryPath(), CleanCells);
    if (kind == kParmChangeHistoryKind) return ReadRows<ParmChangeRecord>(GetParamChangeHistoryDir(), ParmCells);
    if (kind == kWarnHistoryKind) return ReadRows<EventHistoryRecord>(GetWarnHistoryPath(), WarnCells);
    if (kind == kVoltageHistoryKind) return ReadRows<VoltageChangeRecord>(GetVoltageChangeHistoryPath(), VoltageCells);
    return {};
}
