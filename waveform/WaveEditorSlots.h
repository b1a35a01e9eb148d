#pragma once
// The waveform editor's tables in memory: 40 slots shared by its file view and its curve view.
// Table i of a file is slot i; a head tab only chooses which slot is shown and edited. The slots
// change on the UI thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

// One voltage ramp: volts at both ends, length in time units of 80 ns (12.5 make a microsecond).
struct WaveSegment {
    double startVoltage = 0;
    double endVoltage = 0;
    double duration = 0;
    bool operator==(const WaveSegment&) const = default;
};

constexpr int kWaveSlots = 40;
constexpr int kMaxWaveMarkers = 10;
constexpr double kWaveUnitsPerMicrosecond = 12.5;

extern std::array<std::vector<WaveSegment>, kWaveSlots> g_waveSegments;
extern std::array<std::set<double>, kWaveSlots> g_waveMarkers;
// 20 header words for a ".wfm" table, none for a ".mif" one.
extern std::array<std::vector<int32_t>, kWaveSlots> g_waveHeaders;
extern std::vector<int> g_headTabSlots;
extern int g_currentHeadTab;

// A copy of all slots, for work off the UI thread.
struct WaveSlotSet {
    std::array<std::vector<WaveSegment>, kWaveSlots> segments;
    std::array<std::set<double>, kWaveSlots> markers;
    std::array<std::vector<int32_t>, kWaveSlots> headers;
};
WaveSlotSet CopyWaveSlots();

// g_headTabSlots[g_currentHeadTab], or -1 when that names no slot.
int CurrentWaveSlot();
// Empties the segments and markers of every slot (headers stay).
void ClearWaveSlots();
// Gives every slot with an empty header `words` zero words.
void EnsureWaveHeaders(int words);
