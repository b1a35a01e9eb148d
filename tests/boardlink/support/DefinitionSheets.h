#pragma once
// Reads the board message definitions straight from resources/codec/ for the lint tests, without
// going through the codec, so a layout fault is reported against the files themselves.
#include <map>
#include <string>
#include <vector>

struct SheetField {
    std::string key;
    int start = 0;    // 0-based frame byte
    int bytes = 0;
    std::string order;
    int startBit = 0;
    int bitCount = 0;
    std::string type;
    int signByte = -1; // 1-based frame position of a separate sign flag, -1 none
    int signBit = -1;
};

struct SheetMessage {
    std::string name;
    std::string showName;
    int rawSize = 0;
    std::vector<SheetField> fields;
    const SheetField* Find(const std::string& key) const;
};

struct DefinitionSet {
    std::vector<SheetMessage> messages;
    std::string error; // empty when both files were read
    const SheetMessage* Find(const std::string& name) const;
};

DefinitionSet LoadDefinitionFiles(const std::string& folder);
// The project's own definitions (resources/codec), read once.
const DefinitionSet& BuiltInDefinitions();

// The two definition texts, read as they are, and the set they give.
struct DefinitionTexts {
    std::string xml;
    std::string csv;
};
DefinitionTexts ReadDefinitionTexts(const std::string& folder);
DefinitionSet ParseDefinitions(const std::string& xml, const std::string& csv);

// `csv` with the field `key` of `sheet` starting at `start` (its sign flag moved along); the text
// unchanged when there is no such row.
std::string MoveField(const std::string& csv, const std::string& sheet, const std::string& key, int start);

// Every (frame byte, bit) that the field occupies, as byte * 8 + bit, its sign flag included.
std::vector<int> OccupiedBits(const SheetField& f);

// The settings image as the boards hold it. A ".bin" parameter import writes bytes 0-898 and 1100 on
// and keeps 899-1099 as the machine's own; the stored point type (1030) and the head voltage codes
// (from 1032, two bytes a head) are written raw, past the codec.
namespace eepromlayout {
constexpr int kPointTypeByte = 1030;
constexpr int kVoltageFirst = 1032;
constexpr int kVoltageLast = 1099;  // heads 1-34, the end of the kept range
constexpr int kKeptFirst = 899;
constexpr int kKeptLast = 1099;
constexpr int kGapFirst = 2290;     // inside the cleaning table, held by settings
constexpr int kGapLast = 3988;
}  // namespace eepromlayout

// Faults of the settings image: a field of "EEPROM设置" or "板卡信息" on a byte written raw, board
// information outside the range an import keeps, any other setting inside it or in the cleaning
// table. Empty when the layout is sound.
std::vector<std::string> EepromLayoutFaults(const DefinitionSet& defs);
