#pragma once
// The board information table of the day log after the configuration read: one row per item, one
// "$"-padded column per board, so a service engineer sees which boards, versions and head boards
// a machine ran with.
#include <functional>
#include <string>
#include <vector>

#include "platform/os/WideString.h"

class Cwinpcap;
class Decode;
struct _Message;

struct BoardInfoSource {
    Cwinpcap* link = nullptr;
    _Message* boardInfo = nullptr;  // the board's "板卡信息"
};

inline constexpr int kBoardInfoLogCode = 0;
inline constexpr int kSoftwareId = 10010;

// The eleven rows, label first, one column per board.
std::vector<CString> BuildBoardInformationRows(Decode& codec, const std::vector<BoardInfoSource>& boards);
// Each row as one day-log line (code 0).
void LogBoardInformation(Decode& codec, const std::vector<BoardInfoSource>& boards,
                         const std::function<void(int code, const std::string& text)>& log);
