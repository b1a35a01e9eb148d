/*
 * Formats tables as MIF text and writes them as one file, enciphered for .wfm. SaveWaveformFile
 * probes the target first, then BuildWaveformFile prepares the whole content in memory through
 * FormatMifTable, and only a complete result reaches WriteBinaryFile. A table that does not fit
 * therefore stops the save before an existing file changes.
 */
#include <cstdio>
#include <cstring>
#include <set>

#include "common/AES.h"
#include "common/FileIO.h"
#include "common/WaveFileKey.h"
#include "common/WaveformFile.h"

const char* const kWaveReadOnlyText = "文件只读，打开失败";
const char* const kWaveTooManySegmentsText = "波形段数超出表格容量";

namespace {

constexpr int kMaxTables = 40;
constexpr int kLastFreeWord = kWaveWords - 2;  // 254: the latest place of the end word
const char* const kHyphens = "------------------------------------------------------\n";

void WordLine(std::string& text, int index, uint16_t value) {
    char line[32];
    std::snprintf(line, sizeof line, "%03d   :    %04X;\n", index, value);
    text += line;
}

}  // namespace

// One word after the segments is kept for the end word: (254 - 30) / 4 = 56 and (254 - 10) / 4 =
// 61.
int WaveSegmentCapacity(int headerWords) { return (kLastFreeWord - (headerWords + kWaveMarkerWords)) / 4; }

bool FormatMifTable(std::string& text, const Waveform& table, int headerWords) {
    const int h = headerWords;
    std::string t;
    t += kHyphens;
    t += "--Program Code for ***** wave\n";
    t += kHyphens;
    t += "\nWIDTH = 16;\nDEPTH = 256;\n\nADDRESS_RADIX = UNS;\nDATA_RADIX = HEX;\n\nCONTENT BEGIN\n\n";
    // Words as written, for the check word.
    Waveform written = FilledWaveform(0xFFFF);
    // Records each word as it is printed, since the sorted markers can differ from the input; the
    // check word must fit the text that will be read back.
    auto put = [&](int index, uint16_t value) {
        WordLine(t, index, value);
        written[uint16_t(index)] = value;
    };
    for (int i = 0; i < h; ++i) put(i, WaveWord(table, i));
    t += "\n";
    std::set<uint16_t> markers;
    for (int i = h; i < h + kWaveMarkerWords; ++i)
        if (WaveWord(table, i, 0xFFFF) != 0xFFFF) markers.insert(WaveWord(table, i));
    // Markers 5, 3, 5 come out as 3, 5 and then eight times FFFF; index runs on from there into
    // the segments.
    int index = h;
    for (uint16_t m : markers) put(index++, m);
    while (index < h + kWaveMarkerWords) put(index++, 0xFFFF);
    t += "\n";
    // A segment starting at 250 passes, as 250 + 4 = 254 leaves room for the end word; one
    // starting at 254 is refused.
    while (index < kWaveWords && WaveWord(table, index, 0xFFFF) != 0xFFFF) {
        // The segment and the end word after it must stay below the check word.
        if (index + 4 > kLastFreeWord) return false;
        for (int k = 0; k < 4; ++k, ++index) put(index, WaveWord(table, index));
        t += "\n";
    }
    if (h == 0) {
        char line[48];
        std::snprintf(line, sizeof line, "[%d..255]:   FFFF;\n", index);
        t += line;
        t += "\nEND;\n";
    } else {
        for (; index <= kLastFreeWord; ++index) put(index, 0xFFFF);
        t += "\n";
        WordLine(t, kWaveWords - 1, ComputeWaveCheckWord(written));
        t += "\n\nEND;\n";
    }
    text += t;
    return true;
}

// The cipher is given whole 16-byte blocks, so 50 bytes grow to 64; an empty text stays empty.
void EncipherWaveText(std::string& bytes) {
    while (bytes.size() % 16 != 0) bytes += ' ';
    if (bytes.empty()) return;
    uint8_t key[16];
    GetWaveFileKey(key);
    AES aes(key);
    std::memset(key, 0, sizeof key);
    aes.Encrypt(bytes.data(), int(bytes.size()));
}

bool BuildWaveformFile(const std::vector<Waveform>& tables, bool isWfm, std::string& bytes) {
    std::string text;
    const size_t count = std::min(tables.size(), size_t(kMaxTables));
    for (size_t i = 0; i < count; ++i)
        if (!FormatMifTable(text, tables[i], isWfm ? kWfmHeaderWords : 0)) return false;
    if (isWfm) EncipherWaveText(text);
    // Assigned only after the tables have formatted, so a false return leaves the caller's string
    // alone.
    bytes = std::move(text);
    return true;
}

WaveFileStatus SaveWaveformFile(const std::string& path, const std::vector<Waveform>& tables, bool isWfm) {
    // Test the target without changing an existing file; a file made only by the test goes again.
    const bool existed = FileExists(path);
    // Append mode creates a missing file but does not truncate an existing one, which is why
    // existed has to be read before this call.
    std::FILE* probe = std::fopen(path.c_str(), "ab");
    if (probe == nullptr) return WaveFileStatus::NotOpened;
    std::fclose(probe);
    auto dropProbe = [&] {
        if (!existed) std::remove(path.c_str());
    };
    if (tables.empty()) {
        dropProbe();
        return WaveFileStatus::NoTables;
    }
    std::string bytes;
    if (!BuildWaveformFile(tables, isWfm, bytes)) {
        dropProbe();
        return WaveFileStatus::TooManySegments;
    }
    if (!WriteBinaryFile(path, bytes.data(), int32_t(bytes.size()))) return WaveFileStatus::WriteFailed;
    return WaveFileStatus::Written;
}
