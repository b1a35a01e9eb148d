/*
 * Turns the XML message list and the CSV field sheets into a DefinitionSet, and works out which
 * frame bits a field covers. Parsing takes message names and sizes from the XML first, then
 * attaches the CSV rows whose sheet title equals the message name. OccupiedBits maps a field's
 * register bits to frame bits, and EepromLayoutFaults uses that map to test the settings image
 * against the eepromlayout ranges. MoveField edits the CSV text instead of parsed fields, so its
 * result can go back through ParseDefinitions.
 */
#include "tests/boardlink/support/DefinitionSheets.h"
#include "tests/BuildPaths.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    // A file that can't be opened gives an empty string, which LoadDefinitionFiles takes as
    // missing.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string cell;
    std::istringstream s(line);
    // A trailing separator adds no empty cell: "a,b," gives two cells, and an empty line gives
    // none.
    while (std::getline(s, cell, sep))
        out.push_back(cell);
    return out;
}

int RegisterBytes(int n)
{
    // Values sit in a register of 1, 2, 4 or 8 bytes, so a 3-byte field uses a 4-byte register and
    // a 5-byte field an 8-byte one.
    return n == 1 ? 1 : n == 2 ? 2 : n <= 4 ? 4 : 8;
}

} // namespace

const SheetField* SheetMessage::Find(const std::string& key) const
{
    for (const SheetField& f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

const SheetMessage* DefinitionSet::Find(const std::string& name) const
{
    for (const SheetMessage& m : messages)
        if (m.name == name)
            return &m;
    return nullptr;
}

DefinitionTexts ReadDefinitionTexts(const std::string& folder)
{
    return {ReadAll(folder + "/servercfg.xml"), ReadAll(folder + "/sheets.csv")};
}

DefinitionSet LoadDefinitionFiles(const std::string& folder)
{
    const DefinitionTexts texts = ReadDefinitionTexts(folder);
    if (texts.xml.empty() || texts.csv.empty()) {
        DefinitionSet set;
        set.error = "definition files missing in " + folder;
        return set;
    }
    return ParseDefinitions(texts.xml, texts.csv);
}

DefinitionSet ParseDefinitions(const std::string& xml, const std::string& csv)
{
    DefinitionSet set;
    // The three attributes must stand in this order with single spaces between them; an element
    // written otherwise is passed over without an error.
    const std::regex element("<message name=\"([^\"]*)\" showname=\"([^\"]*)\" raw_size=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        SheetMessage m;
        m.name = (*it)[1];
        m.showName = (*it)[2];
        m.rawSize = std::stoi((*it)[3]);
        set.messages.push_back(m);
    }
    std::map<std::string, std::vector<SheetField>> sheets;
    std::string current;
    bool header = false;
    for (const std::string& line : Split(csv, '\n')) {
        if (line.empty())
            continue;
        const std::vector<std::string> cells = Split(line, ',');
        // A line with a single cell is a sheet title, and the next non-empty line is its column
        // header, which is skipped.
        if (cells.size() == 1) {
            current = cells[0];
            sheets[current];
            header = true;
            continue;
        }
        if (header) {
            header = false;
            continue;
        }
        // This early return leaves the messages without fields, because the rows are attached only
        // after the whole CSV has been read.
        if (cells.size() < 20) {
            set.error = "short row in sheet " + current + ": " + line;
            return set;
        }
        SheetField f;
        f.key = cells[2];
        f.start = std::stoi(cells[4]);
        f.bytes = std::stoi(cells[5]);
        f.order = cells[6];
        f.startBit = std::stoi(cells[8]);
        f.bitCount = std::stoi(cells[9]);
        f.type = cells[13];
        // "无" means there is no sign flag, so signByte and signBit keep their -1.
        if (cells[10] != "无")
            f.signByte = std::stoi(cells[10]);
        if (cells[11] != "无")
            f.signBit = std::stoi(cells[11]);
        sheets[current].push_back(f);
    }
    // A message without a sheet gets an empty field list; a sheet without a message is dropped.
    for (SheetMessage& m : set.messages)
        m.fields = sheets[m.name];
    return set;
}

std::vector<int> OccupiedBits(const SheetField& f)
{
    std::vector<int> bits;
    // Widths outside 1 to 8 don't fit a register and count as a plain run of bytes; a width of
    // zero or less covers nothing.
    if (f.bytes < 1 || f.bytes > 8) {
        for (int b = 0; b < f.bytes * 8; ++b)
            bits.push_back(f.start * 8 + b);
        return bits;
    }
    const int reg = RegisterBytes(f.bytes);
    for (int b = f.startBit; b < f.startBit + f.bitCount; ++b) {
        const int regByte = b / 8; // counted from the least significant byte
        int frameByte;
        // Both orders use the register's upper bytes when the field is narrower. For 3 bytes at
        // start 10 the register has 4: register byte 1 lands on frame byte 10 with the low byte
        // first, on 12 otherwise, and register byte 0 falls outside.
        if (f.order == "低字节在前")
            frameByte = regByte - (reg - f.bytes);
        else
            frameByte = reg - 1 - regByte;
        // A bit outside the field's frame bytes is reported at byte -1 so the lint can flag it.
        if (frameByte < 0 || frameByte >= f.bytes)
            bits.push_back(-1);
        else
            bits.push_back((f.start + frameByte) * 8 + b % 8);
    }
    // signByte counts from 1, so byte 5 with bit 7 gives 4 * 8 + 7 = 39.
    if (f.signByte > 0)
        bits.push_back((f.signByte - 1) * 8 + f.signBit);
    return bits;
}

std::string MoveField(const std::string& csv, const std::string& sheet, const std::string& key, int start)
{
    std::vector<std::string> lines = Split(csv, '\n');
    std::string current;
    bool moved = false;
    for (std::string& line : lines) {
        std::vector<std::string> cells = Split(line, ',');
        if (cells.size() == 1) {
            current = cells[0];
            continue;
        }
        // The size test comes before cells[2] is read; blank lines have no cells and stop here
        // too.
        if (current != sheet || cells.size() < 20 || cells[2] != key)
            continue;
        // The sign flag keeps its distance from the field: moving start from 10 to 14 takes a flag
        // at 12 to 16.
        const int shift = start - std::stoi(cells[4]);
        cells[4] = std::to_string(start);
        if (cells[10] != "无")
            cells[10] = std::to_string(std::stoi(cells[10]) + shift);
        line.clear();
        for (size_t i = 0; i < cells.size(); ++i)
            line += (i ? "," : "") + cells[i];
        moved = true;
    }
    if (!moved)
        return csv;
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::vector<std::string> EepromLayoutFaults(const DefinitionSet& defs)
{
    using namespace eepromlayout;
    std::vector<std::string> faults;
    const SheetMessage* settings = defs.Find("EEPROM设置");
    const SheetMessage* info = defs.Find("板卡信息");
    if (!settings || !info)
        return {"no \"EEPROM设置\" or no \"板卡信息\""};
    std::set<std::string> own;
    for (const SheetField& f : info->fields)
        own.insert(f.key);

    const auto check = [&faults](const std::string& message, const SheetField& f, bool machineOwn) {
        // The set is ordered, so its ends give the first and last byte. A sign flag apart from the
        // value widens that span, while the raw-byte tests look only at bytes really occupied.
        std::set<int> bytes;
        for (int bit : OccupiedBits(f))
            if (bit >= 0)
                bytes.insert(bit / 8);
        if (bytes.empty())
            return;
        const int first = *bytes.begin();
        const int last = *bytes.rbegin();
        const std::string where = message + " " + f.key + " at " + std::to_string(first) + "-" + std::to_string(last);
        if (bytes.count(kPointTypeByte))
            faults.push_back(where + " covers the stored point type at 1030");
        // The two bounds differ only if some occupied byte lies in the range.
        if (bytes.lower_bound(kVoltageFirst) != bytes.upper_bound(kVoltageLast))
            faults.push_back(where + " covers the head voltage codes at 1032-1099");
        // The whole span must fit one range. A field on 898-899 is neither kept nor following, so
        // it is reported whoever owns it.
        const bool kept = first >= kKeptFirst && last <= kKeptLast;
        const bool follows = last < kKeptFirst || (first >= kGapFirst && last <= kGapLast);
        if (machineOwn && !kept)
            faults.push_back(where + " is the machine's own but lies outside 899-1099, where an import writes");
        if (!machineOwn && !follows)
            faults.push_back(where + " must follow an import but lies outside 0-898 and 2290-3988");
    };
    for (const SheetField& f : info->fields)
        check("板卡信息", f, true);
    // A setting whose key also appears in the board information counts as the machine's own.
    for (const SheetField& f : settings->fields)
        check("EEPROM设置", f, own.count(f.key) > 0);
    return faults;
}

const DefinitionSet& BuiltInDefinitions()
{
    static const DefinitionSet set = LoadDefinitionFiles(std::string(ZORVIK_SOURCE_DIR) + "/resources/codec");
    return set;
}
