/*
 * Holds the slot tables shared by loading, editing and saving, with the head tab mapping that
 * picks the current one.
 */
#include "waveform/WaveEditorSlots.h"

std::array<std::vector<WaveSegment>, kWaveSlots> g_waveSegments;
std::array<std::set<double>, kWaveSlots> g_waveMarkers;
std::array<std::vector<int32_t>, kWaveSlots> g_waveHeaders;
std::vector<int> g_headTabSlots;
int g_currentHeadTab = 0;

int CurrentWaveSlot() {
    if (g_currentHeadTab < 0 || size_t(g_currentHeadTab) >= g_headTabSlots.size()) return -1;
    const int slot = g_headTabSlots[size_t(g_currentHeadTab)];
    // A tab may map to a number outside 0 to 39; callers get -1 then and must test before
    // indexing.
    return slot >= 0 && slot < kWaveSlots ? slot : -1;
}

void ClearWaveSlots() {
    for (auto& s : g_waveSegments) s.clear();
    for (auto& m : g_waveMarkers) m.clear();
}

void EnsureWaveHeaders(int words) {
    for (auto& h : g_waveHeaders)
        if (h.empty()) h.assign(size_t(words), 0);
}

WaveSlotSet CopyWaveSlots() { return WaveSlotSet{g_waveSegments, g_waveMarkers, g_waveHeaders}; }
