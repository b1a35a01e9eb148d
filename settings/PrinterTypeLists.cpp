/*
 * Free functions without state that turn stored texts into list items for the printer type
 * controls, and flag states into file text and back. PrinterTypeItems takes the table's first
 * line, splits it at ';' and passes each entry through ShownEntry. PrinterSelectItems builds its
 * ranges from the head and group numbers alone.
 */
#include "settings/PrinterTypeLists.h"

#include <cstdio>

#include "common/LeadingNumber.h"
#include "common/Split.h"
#include "platform/os/TextCodec.h"

namespace printertype {

std::u16string ShownEntry(const std::string& entry) {
    std::string shown = entry;
    const std::vector<std::string> fields = SplitLine(entry, '_');
    const size_t n = fields.size();
    if (n >= 8 && fields[3].find("8C4G") != std::string::npos) {
        // Below twelve fields the last four overlap fields 0 to 7: shown once, not twice.
        std::vector<std::string> kept(fields.begin(), fields.begin() + 8);
        // With 14 fields this adds 10 to 13, so 8 and 9 drop out; with 10 fields it adds 8 and 9
        // and nothing is lost.
        for (size_t i = n >= 12 ? n - 4 : 8; i < n; ++i) kept.push_back(fields[i]);
        shown.clear();
        for (size_t i = 0; i < kept.size(); ++i) shown += (i > 0 ? "_" : "") + kept[i];
    }
    std::u16string wide = platform::Utf8ToUtf16(shown);
    // The limit counts UTF-16 units, so the cut has to follow the conversion.
    if (wide.size() > kMaxShownChars) wide.resize(kMaxShownChars);
    return wide;
}

std::vector<std::u16string> PrinterTypeItems(const std::string& table) {
    std::vector<std::u16string> items;
    // One line only; a CR LF file ends it at the CR as well.
    const std::string line = table.substr(0, table.find_first_of("\r\n"));
    for (const std::string& entry : SplitLine(line, ';')) items.push_back(ShownEntry(entry));
    return items;
}

std::vector<std::string> PrinterSelectItems(int heads, int groups, bool english) {
    std::vector<std::string> items;
    // A step of 0 would never end the loops below.
    if (groups < 1 || heads < 1) return items;
    const std::string to = english ? " to " : "到";
    // 4 heads in groups of 2 give "H1 to H4", "H1 to H2", "H3 to H4": for each start the widest
    // range comes first.
    for (int a = 1; a <= heads; a += groups) {
        for (int b = heads; b > 0 && b >= a; b -= groups) {
            items.push_back(b == a ? "H" + std::to_string(a)
                                   : "H" + std::to_string(a) + to + "H" + std::to_string(b));
        }
    }
    return items;
}

std::string FlagFileText(const std::array<int, 4>& states) {
    std::string text;
    for (int state : states) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", double(state));
        text += number;
        text += ',';
    }
    return text;
}

std::vector<int> FlagFileValues(const std::string& text) {
    std::vector<int> values;
    for (const std::string& value : SplitFields(text, ',')) values.push_back(LeadingInt(value));
    return values;
}

}  // namespace printertype
