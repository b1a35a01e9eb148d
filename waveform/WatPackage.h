#pragma once
// The waveform package (".wat"): five waveform tables and the five waveform files they came from,
// under a package ID and version, enciphered with the data key (AES-128 ECB over the whole 16-byte
// blocks; a shorter tail stays plain).
//
// Plain layout, little-endian: WatHeader (12 bytes), the five tables (5 x 256 words = 2560 bytes),
// then five entries: u32 length L, 256-byte file name (code page 936, zero-filled), L bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Waveform.h"

#pragma pack(push, 1)
struct WatHeader {
    uint16_t id;          // package ID
    uint16_t version;
    uint32_t tableCrc;    // CRC-32 of bytes 12..2571
    uint32_t contentCrc;  // CRC-32 of bytes 12..end
};
#pragma pack(pop)
static_assert(sizeof(WatHeader) == 12);

constexpr int kWatTables = 5;
constexpr size_t kWatHeaderBytes = sizeof(WatHeader);
constexpr size_t kWatTableBytes = kWatTables * kWaveBlockBytes;  // 2560
constexpr size_t kWatEntriesAt = kWatHeaderBytes + kWatTableBytes;  // 2572
constexpr size_t kWatNameBytes = 256;
constexpr size_t kWatEntryHead = 4 + kWatNameBytes;
constexpr size_t kWatMaxBytes = 40000;

struct WatEntry {
    std::string name;  // UTF-8; empty for a row without a file
    std::vector<uint8_t> bytes;
};

struct WatPackage {
    WatHeader header{};
    std::array<Waveform, kWatTables> tables;
    std::vector<WatEntry> entries;
    std::vector<uint8_t> headerBytes;  // the 12 header bytes as stored
    std::vector<uint8_t> tableBytes;   // the 2560 table bytes as stored (words little-endian)
};

enum class WatStatus { Ok, TooLarge, TooShort, ContentCrc, BadEntry };
const char* WatStatusText(WatStatus status);

// Version text: "0" put in front until it has four characters, then its first four hex digits.
uint16_t ParseWatVersion(const std::string& text);
// ID text: the decimal number at its start, as 16 bits.
uint16_t ParseWatId(const std::string& text);

// The table as the package holds it: word 1 = ID, low byte of word 255 the CRC-8 of the table's
// first 511 bytes (high byte first). Changes `table` in place.
void PrepareWatTable(Waveform& table, uint16_t id);

// The enciphered package. False when it would pass 40,000 bytes or a name does not fit (names of
// 256 bytes or more in code page 936).
bool BuildWatPackage(uint16_t id, uint16_t version, const std::array<Waveform, kWatTables>& tables,
                     const std::vector<WatEntry>& entries, std::vector<uint8_t>& out);

// Reads an enciphered package: refused when over 40,000 bytes (before anything is copied), when
// shorter than the tables, when the content check fails, and when an entry does not lie inside the
// package or is not a plain file name ("..", ".", '/', '\\', a name field without its zero byte).
WatStatus ReadWatPackage(const std::vector<uint8_t>& file, WatPackage& out);

// A name that may be written inside the "wat" folder: not empty, not "." or "..", no '/' or '\\',
// no control characters.
bool IsPlainWatName(const std::string& name);
