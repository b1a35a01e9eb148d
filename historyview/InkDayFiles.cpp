/*
 * Loads a folder of fixed-size binary count files into a map and supplies the arithmetic for its
 * keys and counts. ReadInkDayFiles skips whatever does not fit instead of failing, so an
 * unlistable folder gives an empty map.
 */
#include "historyview/InkDayFiles.h"

#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"

namespace {

// Starts at the highest byte, so the result does not depend on the machine's byte order: bytes 01
// 02 and six zeros give 513.
uint64_t LittleEndian64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The search restarts at the front after each removal, so a ".bin" formed by joining the remains
// goes too: "a.bi.binn" ends as "a".
std::string KeyOf(std::string name) {
    for (size_t at = name.find(".bin"); at != std::string::npos; at = name.find(".bin"))
        name.erase(at, 4);
    return name;
}

}  // namespace

std::map<std::string, InkDayCounts> ReadInkDayFiles(const std::string& folder) {
    std::map<std::string, InkDayCounts> days;
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(folder, entries)) return days;
    for (const platform::DirEntry& entry : entries) {
        const std::string path = folder + entry.name;
        // A file still being written is taken only once it holds the whole record.
        std::string bytes;
        // The size is checked before reading, to avoid loading other files, and again afterwards,
        // because the file can change in between. The offsets below rely on the full 104 bytes.
        if (entry.isDir || platform::FileSize(path) != int64_t(kInkDayFileSize) || !platform::ReadFile(path, bytes) ||
            bytes.size() != kInkDayFileSize)
            continue;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        InkDayCounts counts;
        counts.boardId = LittleEndian64(p);
        // The board id takes 8 bytes and each colour 24. The last count, colour 3 and size 2,
        // starts at 8 + 72 + 16 = 96 and ends at 104.
        for (size_t colour = 0; colour < 4; ++colour)
            for (size_t size = 0; size < 3; ++size)
                counts.drops[colour][size] = LittleEndian64(p + 8 + 24 * colour + 8 * size);
        days[KeyOf(entry.name)] = counts;
    }
    return days;
}

// Stops after 18 digits, since 19 could overflow int64_t. "2024-03" gives 2024.
int64_t InkDayKeyNumber(const std::string& key) {
    int64_t value = 0;
    for (size_t i = 0; i < key.size() && i < 18 && key[i] >= '0' && key[i] <= '9'; ++i) value = value * 10 + (key[i] - '0');
    return value;
}

// Middle and small drops count as fixed fractions of the big one: at a volume of 10 they are about
// 6.49 and 4.04 picolitres. 1e12 picolitres make a litre.
double InkLitres(const std::array<uint64_t, 3>& drops, double volume) {
    return (double(drops[0]) * volume + double(drops[1]) * volume * 0.648936170212766 +
            double(drops[2]) * volume * 0.4042553191489362) /
           1e12;
}
