// The waveform editor's slots filled from any file bytes or board tables: nothing outside the
// 40 slots is touched, no slot holds more than ten markers, and the slots write back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/WaveformFile.h"
#include "waveform/WaveEditorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool isWfm = (data[0] & 1) != 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    for (auto& h : g_waveHeaders) h.clear();
    g_headTabSlots = {0};
    g_currentHeadTab = 0;
    LoadWaveformBytes(bytes, isWfm);
    for (int i = 0; i < kWaveSlots; ++i)
        if (g_waveMarkers[size_t(i)].size() > size_t(kMaxWaveMarkers)) __builtin_trap();
    // Board tables come in the ".wfm" layout whatever the file was.
    LoadWaveformTables(ParseWaveformBytes(bytes));
    for (int i = 0; i < kWaveSlots; ++i) {
        Waveform wave;
        SlotToWaveform(g_waveMarkers[size_t(i)], g_waveSegments[size_t(i)], g_waveHeaders[size_t(i)], wave);
        ComputeWaveDigest(g_waveMarkers[size_t(i)], g_waveSegments[size_t(i)], g_waveHeaders[size_t(i)]);
    }
    return 0;
}
