/*
 * Builds and reads the enciphered waveform package and holds the small parsers and checks that go
 * with it. Building lays out tables and entries in plain form, fills in the header with its
 * checksums and enciphers last; reading deciphers a copy, compares the content checksum and only
 * then walks the entries. Both fill their output only on success, so a caller's old value survives
 * a refusal.
 */
#include "waveform/WatPackage.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/Crc.h"
#include "common/DataCipher.h"
#include "common/TextConvert.h"

namespace {

void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

const char* WatStatusText(WatStatus status) {
    switch (status) {
    case WatStatus::Ok: return "ok";
    case WatStatus::TooLarge: return "package over 40000 bytes";
    case WatStatus::TooShort: return "package shorter than its tables";
    case WatStatus::ContentCrc: return "package check does not match";
    case WatStatus::BadEntry: return "package entry outside the package or not a plain file name";
    }
    return "";
}

uint16_t ParseWatVersion(const std::string& text) {
    // "12" becomes "0012" and gives 0x0012; "12345" is cut to "1234" and gives 0x1234. Parsing
    // stops at the first character that is not a hex digit.
    std::string padded = text;
    while (padded.size() < 4) padded.insert(padded.begin(), '0');
    return uint16_t(std::strtoul(padded.substr(0, 4).c_str(), nullptr, 16));
}

uint16_t ParseWatId(const std::string& text) { return uint16_t(std::atoi(text.c_str())); }

void PrepareWatTable(Waveform& table, uint16_t id) {
    // The ID has to be in place before the checksum, which covers it. The last byte of the block
    // is the low byte of word 255, where the result goes, so it is left out; with a CRC of 0x34, a
    // word of 0x12AB becomes 0x1234.
    table[1] = id;
    const WaveBlock block = WaveformToBlock(table);
    table[255] = uint16_t((WaveWord(table, 255) & 0xFF00) | Crc8(block.data(), kWaveBlockBytes - 1));
}

bool IsPlainWatName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

bool BuildWatPackage(uint16_t id, uint16_t version, const std::array<Waveform, kWatTables>& tables,
                     const std::vector<WatEntry>& entries, std::vector<uint8_t>& out) {
    std::vector<uint8_t> p(kWatEntriesAt, 0);
    for (int t = 0; t < kWatTables; ++t)
        for (int w = 0; w < kWaveWords; ++w)
            PutLe16(p.data() + kWatHeaderBytes + size_t(t) * kWaveBlockBytes + 2 * size_t(w), WaveWord(tables[size_t(t)], w));
    // ReadWatPackage walks five entry heads, so the list needs five rows, with an empty name and
    // no bytes where there is no file.
    for (const WatEntry& e : entries) {
        const std::string name = Utf8ToGbk(e.name);
        // The length is tested in code page 936, as stored; at most 255 bytes leaves the zero byte
        // that the reader looks for.
        if (name.size() >= kWatNameBytes) return false;
        if (p.size() + kWatEntryHead + e.bytes.size() > kWatMaxBytes) return false;
        const size_t at = p.size();
        p.resize(at + kWatEntryHead, 0);
        PutLe32(p.data() + at, uint32_t(e.bytes.size()));
        std::memcpy(p.data() + at + 4, name.data(), name.size());
        p.insert(p.end(), e.bytes.begin(), e.bytes.end());
    }
    PutLe16(p.data(), id);
    PutLe16(p.data() + 2, version);
    // Both checksums start behind the header, so writing the header fields does not change them.
    // They are taken over plain bytes and must therefore come before the enciphering.
    PutLe32(p.data() + 4, Crc32(0, p.data() + kWatHeaderBytes, kWatTableBytes));
    PutLe32(p.data() + 8, Crc32(0, p.data() + kWatHeaderBytes, p.size() - kWatHeaderBytes));
    AesEncryptBuffer(p.data(), int(p.size()));
    out = std::move(p);
    return true;
}

WatStatus ReadWatPackage(const std::vector<uint8_t>& file, WatPackage& out) {
    if (file.size() > kWatMaxBytes) return WatStatus::TooLarge;
    // From here on the header and the tables can be read without further bounds checks.
    if (file.size() < kWatEntriesAt) return WatStatus::TooShort;
    std::vector<uint8_t> p = file;
    AesDecryptBuffer(p.data(), int(p.size()));
    WatPackage pkg;
    pkg.header.id = GetLe16(p.data());
    pkg.header.version = GetLe16(p.data() + 2);
    pkg.header.tableCrc = GetLe32(p.data() + 4);
    pkg.header.contentCrc = GetLe32(p.data() + 8);
    if (Crc32(0, p.data() + kWatHeaderBytes, p.size() - kWatHeaderBytes) != pkg.header.contentCrc)
        return WatStatus::ContentCrc;
    pkg.headerBytes.assign(p.begin(), p.begin() + kWatHeaderBytes);
    pkg.tableBytes.assign(p.begin() + kWatHeaderBytes, p.begin() + kWatEntriesAt);
    for (int t = 0; t < kWatTables; ++t)
        for (int w = 0; w < kWaveWords; ++w)
            pkg.tables[size_t(t)][uint16_t(w)] = GetLe16(pkg.tableBytes.data() + size_t(t) * kWaveBlockBytes + 2 * size_t(w));
    size_t at = kWatEntriesAt;
    for (int row = 0; row < kWatTables; ++row) {
        // `at` never passes the end of the data, so this subtraction cannot wrap. The smallest
        // package that gets through has five empty entries: 2572 + 5 x 260 = 3872 bytes.
        if (p.size() - at < kWatEntryHead) return WatStatus::BadEntry;
        const uint32_t length = GetLe32(p.data() + at);
        const char* field = reinterpret_cast<const char*>(p.data() + at + 4);
        const void* zero = std::memchr(field, 0, kWatNameBytes);
        if (zero == nullptr) return WatStatus::BadEntry;
        const std::string raw(field, size_t(static_cast<const char*>(zero) - field));
        // Compared with what is left behind the entry head rather than added to `at`, so a huge
        // length cannot overflow the sum.
        if (length > p.size() - at - kWatEntryHead) return WatStatus::BadEntry;
        WatEntry entry;
        entry.name = GbkToUtf8(raw);
        // The UTF-8 form is tested because the second byte of a code page 936 character can be
        // 0x5C, which would look like a backslash in the raw bytes.
        if (!raw.empty() && !IsPlainWatName(entry.name)) return WatStatus::BadEntry;
        if (raw.empty() && length != 0) return WatStatus::BadEntry;
        const uint8_t* data = p.data() + at + kWatEntryHead;
        entry.bytes.assign(data, data + length);
        pkg.entries.push_back(std::move(entry));
        at += kWatEntryHead + length;
    }
    out = std::move(pkg);
    return WatStatus::Ok;
}
