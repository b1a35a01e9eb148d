/*
 * Reads the small text files beside the program and turns them into tables, lamp slots, socket
 * orders and switches. The readers fetch a file's text and pass it to a parser that touches no
 * file, so an absent file follows the same path as an empty one. Integer fields go through one
 * clamping helper, which lets the parsers turn 1-based numbers into 0-based ones without overflow.
 * The lamp slots are shared with the caller and changed in place, first filled and then converted.
 */
#include "boardlink/store/MachineTables.h"

#include <cstdint>
#include <cstdlib>

#include "common/FileIO.h"
#include "common/Paths.h"
#include "common/Split.h"

namespace {
// The leading integer of a field (0 for none), kept inside the range where "minus one" still fits.
int32_t FieldInt(const std::string& field)
{
    // strtoll stops at its own limits on overlong digit strings, so these end at the clamped
    // values too.
    const long long v = std::strtoll(field.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN + 1) return INT32_MIN + 1;
    return int32_t(v);
}
}  // namespace

std::string ReadTableFile(const std::string& name) { return ReadTextFile(GetExeDir() + name); }

VsdTable ParseVsdTable(const std::string& text)
{
    VsdTable table;
    int32_t line = 0;
    size_t start = 0;
    // Allowing start to equal the size gives a text that ends in LF one more, empty line; it has
    // no fields and adds no entry.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::vector<std::string> fields = SplitLine(std::string_view(text).substr(start, end - start), ' ');
        if (fields.size() > 4) {
            // Bound by reference so that a repeated name appends. If two lines give the same name
            // 4 numbers each, byLine holds 4 for the first line and 8 for the second.
            std::vector<double>& numbers = table.byName[fields[0]];
            for (size_t i = 1; i < fields.size(); ++i) numbers.push_back(std::atof(fields[i].c_str()));
            table.byLine[line] = numbers;
        }
        ++line;
        if (end == text.size()) break;
        start = end + 1;
    }
    if (!table.byLine.empty()) {
        for (const auto& [name, numbers] : table.byName) {
            if (!table.names.empty()) table.names += ';';
            table.names += name;
        }
    }
    return table;
}

std::string DefaultVsdFileName(int groupCount, bool testPrint, int totalHeadCount)
{
    // Three groups outside test print decide the file before the head count is looked at.
    if (groupCount == 3 && !testPrint) return "vsd_3g.txt";
    return totalHeadCount < 6 ? "vsd.txt" : "vsd_6h_8h.txt";
}

int32_t ConvertLightIndexValue(int32_t value)
{
    // Negative values must leave first, because the remainder would be negative and pass the test
    // for digits below 4. Otherwise 12 becomes 16 and 5 becomes 1.
    if (value < 0) return value;
    const int32_t digit = value % 10;
    if (digit < 4) return value + 4;
    if (digit < 8) return value - 4;
    return value;
}

void ConvertLightIndex(LampSlots& lamps, int slot) { lamps.Set(slot, ConvertLightIndexValue(lamps.Get(slot))); }

void ApplyLightIndex(LampSlots& lamps, const std::string& text, bool v5, bool singleEeprom)
{
    const std::vector<std::string> f = SplitLine(text, ';');
    auto field = [&](size_t i) { return FieldInt(f[i]); };
    if (v5) {
        if (f.size() >= 4) {
            for (int i = 0; i < 4; ++i) lamps.Set(i, field(size_t(i)));
            lamps.Set(LampSlots::kIdle, -1);
        } else {
            // These defaults 4 to 7 end up as 0 to 3 after the conversion at the end.
            for (int i = 0; i < 4; ++i) lamps.Set(i, 4 + i);
        }
        // The fifth and sixth fields count only as a pair: with five fields both slots are off.
        lamps.Set(5, f.size() >= 6 ? field(4) : -1);
        lamps.Set(6, f.size() >= 6 ? field(5) : -1);
        lamps.Set(7, f.size() >= 7 ? field(6) : -1);
    } else if (f.size() == 4) {
        for (int i = 0; i < 4; ++i) lamps.Set(i, field(size_t(i)));
    } else if (singleEeprom) {
        for (int i = 0; i < 4; ++i) lamps.Set(i, 4 + i);
    } else {
        // The conversion leaves all four alone: 18, 19 and 8 end in 8 or 9, and -1 is negative.
        const int32_t defaults[4] = {18, 19, 8, -1};
        for (int i = 0; i < 4; ++i) lamps.Set(i, defaults[i]);
    }
    for (int i = 0; i < LampSlots::kCount; ++i) ConvertLightIndex(lamps, i);
}

void LoadLightIndex(LampSlots& lamps, bool v5, bool singleEeprom)
{
    const char* name = v5 ? "light_index_v5.txt" : singleEeprom ? "light_index_oneeeprom.txt" : "light_index.txt";
    ApplyLightIndex(lamps, ReadTableFile(name), v5, singleEeprom);
}

std::string DataSocketMapFileName(int modelHeadCount)
{
    if (modelHeadCount < 6) return "data_socket_map.txt";
    return "data_socket_map_" + std::to_string(modelHeadCount) + "h.txt";
}

std::vector<int32_t> BuildDataSocketMap(const std::string& fileText, int heads, bool twoHead,
                                        const std::function<int(int)>& entry)
{
    std::vector<int32_t> list;
    for (const std::string& f : SplitLine(fileText, ',')) list.push_back(FieldInt(f) - 1);
    const size_t n = heads > 0 ? size_t(heads) : 0;
    if (list.size() < n) {
        int64_t sum = 0;
        bool blank = false;
        for (size_t i = 0; i < n; ++i) {
            // 255 marks an unset entry, and one of them discards the whole set. Having no entry
            // function counts the same.
            const int v = entry ? entry(int(i)) : 255;
            if (v == 255) {
                blank = true;
                break;
            }
            list.push_back(v);
            sum += v;
        }
        // Entries that add up to 0 are treated as never written.
        if (blank || sum == 0) {
            list.clear();
        } else {
            for (size_t i = 0; i < n && i < list.size(); ++i) {
                // The stored entries are 1-based like the file. With an empty file, 2 and 1 become
                // 1 and 0; a single 0 drops below zero and sends the whole list to the defaults.
                if (--list[i] < 0) {
                    list.clear();
                    break;
                }
            }
        }
    }
    if (list.size() < n) {
        if (n == 2) {
            // Two heads depend on the machine kind, four have a fixed order, and other counts map
            // each head to its own number.
            list = twoHead ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{1, 0};
        } else if (n == 4) {
            list = {0, 2, 3, 1};
        } else {
            list.clear();
            for (size_t i = 0; i < n; ++i) list.push_back(int32_t(i));
        }
    }
    // Wraps sockets into the range of the heads: with 4 heads, 5 becomes 1. Negative values stay,
    // and with no heads the loop does not run, so there is no division by zero.
    for (size_t i = 0; i < n && i < list.size(); ++i)
        if (list[i] > 0) list[i] %= int32_t(n);
    return list;
}

std::vector<int32_t> ParseColorIndex(const std::string& text)
{
    std::vector<int32_t> order;
    for (const std::string& f : SplitLine(text, ',')) order.push_back(FieldInt(f) - 1);
    return order;
}

std::vector<int32_t> ReadColorIndex() { return ParseColorIndex(ReadTableFile("color_index.txt")); }

// Only the leading integer counts: "1 on" is true, "10" and an empty text are false.
bool ParseWarnLight(const std::string& text) { return FieldInt(text) == 1; }

bool ReadWarnLight() { return ParseWarnLight(ReadTableFile("warn_light.txt")); }

int32_t ParseYMoveValue(const std::string& text)
{
    const double v = std::atof(text.c_str());
    // Out of range (or not a number) reads as no move.
    return v > -2147483648.0 && v < 2147483648.0 ? int32_t(v) : 0;
}

int32_t ReadYMoveValue() { return ParseYMoveValue(ReadTableFile("y_move.txt")); }
