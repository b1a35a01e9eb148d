/*
 * Builds a text table of board identity and version values, with one row per item and one column
 * per board, and passes it to a log callback line by line. Column collects a board's values from
 * its link and its board information message. BuildBoardInformationRows appends those columns to
 * the labels, padding the rows before each one.
 */
#include "operations/settings/BoardInfoLog.h"

#include <algorithm>
#include <cstdio>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/VersionText.h"
#include "boardlink/store/CParamStore.h"
#include "codec/Decode.h"
#include "common/DisplayWidth.h"
#include "platform/os/TextCodec.h"

namespace {

// The order must match kLabels, since a value and its label meet only through the row index.
enum Row { kUserId, kWaveId, kSoftwareIdRow, kSoftwareVersion, kMainVersion, kMotionVersion, kHeadVersion,
           kWaveVersion, kBoardNumber, kHeadBoardNumber, kHeadType, kRowCount };

constexpr const char* kLabels[kRowCount] = {"主板ID:",   "波形ID:",   "软件ID:",   "软件版本:", "主板版本:", "运动版本:",
                                            "头板版本:", "波形版本:", "主板编号:", "头板编号:", "头板类型:"};

std::string Unsigned(uint32_t v) { return std::to_string(v); }

std::string Hex4(uint32_t v)
{
    char text[16];
    // Four digits is a minimum: 0x12 prints as 0012, while a larger value prints in full and still
    // fits the buffer.
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

uint32_t Value(Decode& codec, _Message* msg, const char* key)
{
    // A missing message yields 0, so the row still shows a value.
    return msg != nullptr ? CParamStore::ToUint32Wrapped(codec.getParmentValue(msg, key)) : 0;
}

std::vector<std::string> Column(Decode& codec, const BoardInfoSource& board)
{
    Cwinpcap& link = *board.link;
    std::vector<std::string> c(kRowCount);
    const uint8_t* image = link.WaveImage();
    char id[16];
    std::snprintf(id, sizeof id, "%05d", kSoftwareId);
    std::string version;
    BuildSoftwareVersionText(version);
    c[kUserId] = Unsigned(Value(codec, board.boardInfo, "m_user_id"));
    // The high byte comes first: 0x12 and 0x34 print as 1234.
    c[kWaveId] = Hex4(uint32_t(image[6]) << 8 | image[7]);
    c[kSoftwareIdRow] = id;
    c[kSoftwareVersion] = version;
    c[kMainVersion] = Hex4(CParamStore::ToUint32Wrapped(link.GetParamValue("打印返回", "motherboardVer")));
    c[kMotionVersion] = Hex4(CParamStore::ToUint32Wrapped(link.GetParamValue("打印返回", "MotionVer")));
    c[kHeadVersion] = Hex4(CParamStore::ToUint32Wrapped(link.GetParamValue("头板信息", "HeaderVer")));
    c[kWaveVersion] = Unsigned(link.GetWaveId());
    c[kBoardNumber] = Unsigned(Value(codec, board.boardInfo, "m_board_id"));
    c[kHeadBoardNumber] = Unsigned(link.GetHeadBoardNumber());
    c[kHeadType] = Hex4(CParamStore::ToUint32Wrapped(link.GetParamValue("头板信息", "HeaderType")));
    return c;
}

}  // namespace

std::vector<CString> BuildBoardInformationRows(Decode& codec, const std::vector<BoardInfoSource>& boards)
{
    std::vector<CString> rows;
    for (const char* label : kLabels) rows.push_back(platform::Utf8ToUtf16(label));
    int j = 0;
    for (const BoardInfoSource& board : boards) {
        // A board without a link gets no column and does not advance j.
        if (board.link == nullptr) continue;
        size_t longest = 0;
        // Measured again for each board, because the rows have grown by the previous column.
        for (const CString& row : rows) longest = std::max(longest, row.size());
        // The labels are 5 characters long, so the first column is padded to 5 + 0 + 4 = 9. Each
        // further column gets one more unit of gap through j.
        const int width = int(longest) + j + 4;
        const std::vector<std::string> column = Column(codec, board);
        for (size_t r = 0; r < rows.size(); ++r) {
            PadWithDollar(rows[r], width);
            rows[r] += platform::Utf8ToUtf16(column[r]);
        }
        ++j;
    }
    return rows;
}

void LogBoardInformation(Decode& codec, const std::vector<BoardInfoSource>& boards,
                         const std::function<void(int code, const std::string& text)>& log)
{
    // Calling an empty std::function would throw, so without a callback the table is not even
    // built.
    if (!log) return;
    for (const CString& row : BuildBoardInformationRows(codec, boards))
        log(kBoardInfoLogCode, platform::Utf16ToUtf8(row));
}
