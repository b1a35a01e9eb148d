#pragma once
// The machine table files beside the program: the VSD table, the light index, the data-socket
// map, the colour index, the warning-light switch and the Y-move value. Each has a parser of the
// file's text (the rules in one place, testable without files) and a reader of the file.
//
// Missing or short files fall back to the defaults each function states.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "boardlink/store/LampSlots.h"

// ---- VSD table: lines of blank-separated fields "name n0 n1 n2 n3 ..."
struct VsdTable {
    // Entry name -> its numbers; a name that occurs again appends its numbers.
    std::map<std::string, std::vector<double>> byName;
    // File line (every line counted from 0) -> the entry's numbers as they were after that line.
    std::map<int32_t, std::vector<double>> byLine;
    // All names in name order joined by ';' (empty when no line held an entry).
    std::string names;
};
// Lines with more than 4 fields are entries; an empty field between two blanks reads as 0.
VsdTable ParseVsdTable(const std::string& text);
// The file of the built-in tables for the machine: "vsd_3g.txt", "vsd.txt" or "vsd_6h_8h.txt".
std::string DefaultVsdFileName(int groupCount, bool testPrint, int totalHeadCount);

// ---- light index: one line of integers separated by ';'
// Fills the lamp slots from "light_index_v5.txt" (V5 machines), "light_index_oneeeprom.txt"
// (single-EEPROM set-up) or "light_index.txt", then converts every slot.
void LoadLightIndex(LampSlots& lamps, bool v5, bool singleEeprom);
// The same from the text of the file that applies.
void ApplyLightIndex(LampSlots& lamps, const std::string& text, bool v5, bool singleEeprom);
// Swaps the two nibbles' order of an output number: last digit 0-3 -> +4, 4-7 -> -4; negative
// numbers and last digits 8 and 9 stay.
void ConvertLightIndex(LampSlots& lamps, int slot);
int32_t ConvertLightIndexValue(int32_t value);

// ---- data-socket map: one line of 1-based socket numbers separated by ','
// "data_socket_map.txt" below 6 model heads, else "data_socket_map_<M>h.txt".
std::string DataSocketMapFileName(int modelHeadCount);
// 0-based socket of each of the `heads` heads: the file, else the EEPROM entries (entry(i) for
// i = 0..heads-1), else the defaults.
std::vector<int32_t> BuildDataSocketMap(const std::string& fileText, int heads, bool twoHead,
                                        const std::function<int(int)>& entry);

// ---- colour index: one line of 1-based indices separated by ','; an empty field gives -1
std::vector<int32_t> ParseColorIndex(const std::string& text);
std::vector<int32_t> ReadColorIndex();

// ---- warning light and Y move
// True when the text holds the integer 1.
bool ParseWarnLight(const std::string& text);
// "warn_light.txt"; no file means no warning light.
bool ReadWarnLight();
// The number read as a real number and truncated; 0 when missing.
int32_t ParseYMoveValue(const std::string& text);
int32_t ReadYMoveValue();

// Text of a file beside the program; empty when missing.
std::string ReadTableFile(const std::string& name);
