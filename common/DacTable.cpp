/*
 * Converts between DAC codes and output voltages with a table parsed from a built-in resource. Two
 * maps hold the pairs, one per direction. The accessors trigger the one-time load, and the lookups
 * go through them, so no caller has to load first. After loading, the maps are only read and need
 * no lock.
 */
#include "common/DacTable.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "common/RawResource.h"
#include "common/Split.h"
#include "common/TextSplit.h"

namespace {

std::map<int, double> g_codeToVolt;
std::map<double, int> g_voltToCode;
std::once_flag g_loaded;

void Load() {
    int length = 0;
    const auto bytes = LoadRawResource(kDacTableResource, length, false);
    // Returning here still completes the call_once, so the load is not tried again and both maps
    // stay empty.
    if (!bytes) return;
    const std::string_view text(reinterpret_cast<const char*>(bytes.get()), size_t(length));
    for (const std::string& line : SplitText(text, '\n')) {
        const std::vector<std::string> fields = SplitLine(line, '=');
        if (fields.size() != 2) continue;
        const int code = std::atoi(fields[0].c_str());
        const double volts = std::atof(fields[1].c_str());
        g_codeToVolt[code] = volts;
        // If two codes share a voltage, the later line wins in this direction, while both codes
        // stay in the other map.
        g_voltToCode[volts] = code;
    }
}

}  // namespace

void LoadWaveTable() { std::call_once(g_loaded, Load); }

const std::map<int, double>& DacCodeToVolt() {
    LoadWaveTable();
    return g_codeToVolt;
}

const std::map<double, int>& DacVoltToCode() {
    LoadWaveTable();
    return g_voltToCode;
}

double WaveCodeToVoltage(int code) {
    const auto& table = DacCodeToVolt();
    const auto it = table.find(code);
    return it == table.end() ? 0.0 : it->second;
}

bool IsDacCode(int code) { return DacCodeToVolt().count(code) != 0; }

uint16_t VoltageToWaveCode(double volts) {
    const auto& table = DacVoltToCode();
    if (table.empty()) return 0;
    // The first voltage not below the wanted one. A request at or under the lowest voltage ends at
    // the first entry, one above the highest at the last.
    auto above = table.lower_bound(volts);
    if (above == table.begin()) return uint16_t(above->second);
    auto below = std::prev(above);
    if (above == table.end()) return uint16_t(below->second);
    // Equal distances go to the lower voltage, as an upward walk over the voltages finds it first.
    return uint16_t((volts - below->first) <= (above->first - volts) + 1e-7 ? below->second : above->second);
}
