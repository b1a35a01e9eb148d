#pragma once
// The lists of the printer type controls: the printer types of "printerdef.txt" as the page
// shows them, the work-printer ranges of a head layout, and the texts of the head and group
// flag files.
#include <array>
#include <string>
#include <vector>

namespace printertype {

constexpr size_t kMaxShownChars = 100;

// The shown text of one entry: an "8C4G" entry keeps fields 0 to 7 and its last four fields;
// at most the first 100 characters.
std::u16string ShownEntry(const std::string& entry);

// One item per entry of the table text (';'-separated, up to the first line end).
std::vector<std::u16string> PrinterTypeItems(const std::string& table);

// "H<a>" or "H<a> to H<b>" ("到" in Chinese) for every range of whole groups; item 0 is the
// whole head set. Empty when groups is below 1 or heads below 1.
std::vector<std::string> PrinterSelectItems(int heads, int groups, bool english);

// "%g," of each state, in order.
std::string FlagFileText(const std::array<int, 4>& states);
// The leading integers of the ','-separated values (up to the first line end).
std::vector<int> FlagFileValues(const std::string& text);

}  // namespace printertype
