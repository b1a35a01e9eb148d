/*
 * Turns waveform files, enciphered or plain, into tables under two sets of rules. LoadWaveforms
 * and ParseWaveformBytes set words by address and keep a table only if its stored check byte fits,
 * while ReadWaveformFile and ParseWaveformTables collect header, markers and segments first and
 * then lay the table out anew. Both parsers decipher if needed, split the text into lines and
 * split a line at the colon into address and value.
 */
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "common/AES.h"
#include "common/FileIO.h"
#include "common/TextSplit.h"
#include "common/WaveFileKey.h"
#include "common/WaveformFile.h"

namespace {

constexpr std::string_view kContentBegin = "CONTENT BEGIN";

// Finding this phrase marks the bytes as plain text; the parsers decipher only when it is absent,
// so a plain file named .wfm reads too.
bool HasContentBegin(const std::vector<uint8_t>& bytes) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.find(kContentBegin) != std::string_view::npos;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, bool& readable) {
    readable = false;
    if (path.empty()) return {};
    int32_t length = 0;
    std::unique_ptr<char[]> data = ReadBinaryFile(path, length);
    readable = data != nullptr || FileExists(path);
    if (!data || length <= 0) return {};
    return std::vector<uint8_t>(data.get(), data.get() + length);
}

// The text ends at the end of the bytes or at the first NUL.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const size_t n = strnlen(p, bytes.size());
    size_t start = 0;
    // Going one step past the text emits a last line that has no LF. Text ending in LF gives an
    // extra empty line, which both parsers skip.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || p[i] == '\n') {
            lines.emplace_back(p + start, i - start);
            start = i + 1;
        }
    }
    return lines;
}

long LeadingDecimal(const std::string& field) { return std::strtol(field.c_str(), nullptr, 10); }

// Up to four hex digits after leading blanks; 0 when there are none.
uint16_t FourHexDigits(const std::string& field) {
    size_t i = field.find_first_not_of(" \t");
    uint16_t value = 0;
    for (int digits = 0; i != std::string::npos && i < field.size() && digits < 4; ++i, ++digits) {
        const char c = field[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        value = uint16_t(value * 16 + d);
    }
    return value;
}

}  // namespace

void DecipherWaveBytes(std::vector<uint8_t>& bytes) {
    uint8_t key[16];
    GetWaveFileKey(key);
    AES aes(key);
    std::memset(key, 0, sizeof key);
    // A tail shorter than a block stays as it is: of 50 bytes the first 48 are deciphered.
    const int whole = int(bytes.size() / 16 * 16);
    if (whole > 0) aes.Decrypt(bytes.data(), whole);
}

std::vector<Waveform> ParseWaveformBytes(std::vector<uint8_t> bytes) {
    std::vector<Waveform> result;
    if (bytes.empty()) return result;
    if (!HasContentBegin(bytes)) DecipherWaveBytes(bytes);
    // Words a table never set (no address 0 seen) lay out as 0 for the check.
    Waveform table;
    for (const std::string& line : SplitLines(bytes)) {
        const std::vector<std::string> fields = SplitText(line, ':');
        // A closing range such as "[50..255]:   FFFF;" would convert to address 0 and start a new
        // table, so it is skipped before the conversion.
        if (fields.size() != 2 || fields[0].find('[') != std::string::npos) continue;
        const long address = LeadingDecimal(fields[0]);
        // Only the table's own 256 words exist.
        if (address < 0 || address >= kWaveWords) continue;
        // Address 0 starts a table, and words its lines leave out count as 0xFFFF in the check.
        if (address == 0) table = FilledWaveform(0xFFFF);
        table[uint16_t(address)] = uint16_t(std::strtol(fields[1].c_str(), nullptr, 16));
        if (address == kWaveWords - 1 && IsWaveCheckValid(table)) result.push_back(table);
    }
    return result;
}

std::vector<Waveform> LoadWaveforms(std::string path, const uint16_t* memoryTables) {
    std::vector<Waveform> result;
    if (memoryTables != nullptr) {
        // The caller must supply 5 x 256 = 1280 words in a row; with t = 2 and p = 3 the word read
        // is number 2 x 256 + 3 = 515.
        for (int t = 0; t < 5; ++t) {
            Waveform table;
            for (int p = 0; p < kWaveWords; ++p) table[uint16_t(p)] = memoryTables[t * kWaveWords + p];
            result.push_back(std::move(table));
        }
        return result;
    }
    bool readable = false;
    return ParseWaveformBytes(ReadFileBytes(path, readable));
}

namespace {

// One table as collected from the lines. The set sorts the markers and drops repeats; segmentWords
// counts from the first segment word, not from word 0.
struct EditorTable {
    std::vector<uint16_t> header;
    std::set<uint16_t> markers;
    std::vector<uint16_t> segmentWords;
    size_t segmentCount = 0;  // words read so far (highest index + 1)
};

Waveform ToWords(const EditorTable& t, int h, bool isWfm) {
    Waveform wave = FilledWaveform(0xFFFF);
    for (int i = 0; i < h; ++i) wave[uint16_t(i)] = t.header[size_t(i)];
    int index = h;
    for (uint16_t m : t.markers) {
        if (index >= h + kWaveMarkerWords) break;
        wave[uint16_t(index++)] = m;
    }
    for (size_t i = 0; i < t.segmentCount && h + kWaveMarkerWords + int(i) < kWaveWords - 1; ++i)
        wave[uint16_t(h + kWaveMarkerWords + int(i))] = t.segmentWords[i];
    if (isWfm) wave[kWaveWords - 1] = ComputeWaveCheckWord(wave);
    return wave;
}

}  // namespace

std::vector<Waveform> ParseWaveformTables(std::vector<uint8_t> bytes, bool isWfm) {
    const int h = isWfm ? kWfmHeaderWords : 0;
    if (isWfm && !HasContentBegin(bytes)) DecipherWaveBytes(bytes);
    std::vector<EditorTable> tables;
    char separator = '=';
    bool ended = false;
    for (const std::string& line : SplitLines(bytes)) {
        if (!line.empty() && line[0] == '-') continue;
        if (line.find(kContentBegin) != std::string::npos) {
            tables.emplace_back();
            tables.back().header.assign(size_t(h), 0);
            separator = ':';
            ended = false;
            continue;
        }
        if (ended || separator != ':' || tables.empty()) continue;
        const std::vector<std::string> fields = SplitText(line, separator);
        if (fields.size() != 2) continue;
        const long address = LeadingDecimal(fields[0]);
        const uint16_t value = FourHexDigits(fields[1]);
        EditorTable& t = tables.back();
        if (address < h && address >= 0) {
            if (value != 0xFFFF) t.header[size_t(address)] = value;
        } else if (address < h + kWaveMarkerWords && address >= 0) {
            // The closing range line of a plain table also lands here, as address 0, and its FFFF
            // adds nothing.
            if (value != 0xFFFF) t.markers.insert(value);
        } else if (address >= h + kWaveMarkerWords && address < kWaveWords) {
            // 0xFFFF is the end word only at a segment boundary: after four words (count 4) it
            // ends the table, while after five it is stored as data.
            if (t.segmentCount % 4 == 0 && value == 0xFFFF) {
                ended = true;
            } else {
                const size_t at = size_t(address - h - kWaveMarkerWords);
                // An address that jumps ahead fills the gap with 0, and the count takes the gap
                // in: in a .wfm table address 34 gives at = 4 and so a count of at least 5.
                if (t.segmentWords.size() <= at) t.segmentWords.resize(at + 1, 0);
                t.segmentWords[at] = value;
                t.segmentCount = t.segmentWords.size();
            }
        }
    }
    std::vector<Waveform> result;
    // A last table with, say, 6 words stops inside a segment, and then the earlier tables are not
    // returned either.
    if (tables.empty() || tables.back().segmentCount % 4 != 0) return result;
    for (const EditorTable& t : tables) result.push_back(ToWords(t, h, isWfm));
    return result;
}

std::vector<Waveform> ReadWaveformFile(const std::string& path, bool isWfm, bool* readable) {
    bool ok = false;
    std::vector<uint8_t> bytes = ReadFileBytes(path, ok);
    if (readable) *readable = ok;
    if (bytes.empty()) return {};
    return ParseWaveformTables(std::move(bytes), isWfm);
}
