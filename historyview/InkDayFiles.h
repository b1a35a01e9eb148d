#pragma once
// The daily ink files as the ink statistics page reads them: every file of exactly 104 bytes in
// the folder temp of the data root, keyed by its name with every ".bin" removed, in key order (so
// days sort by date). Counts are unsigned 64-bit little-endian: board id, then big, middle and
// small drops of Y, M, C and K.
#include <array>
#include <cstdint>
#include <map>
#include <string>

struct InkDayCounts {
    uint64_t boardId = 0;
    std::array<std::array<uint64_t, 3>, 4> drops{};  // colour Y, M, C, K; big, middle, small
};

constexpr size_t kInkDayFileSize = 104;

// Every 104-byte file of `folder` (with a trailing '/'); files of other sizes or that cannot be
// read are left out. A later name with the same key replaces an earlier one.
std::map<std::string, InkDayCounts> ReadInkDayFiles(const std::string& folder);

// The key read as an integer (its leading digits; 0 without any).
int64_t InkDayKeyNumber(const std::string& key);

// Litres from the three drop counts of one colour and its big-drop volume in picolitres.
double InkLitres(const std::array<uint64_t, 3>& drops, double volume);
