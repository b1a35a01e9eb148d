#pragma once
// What the waveform editor needs from the main program: the machine's heads and boards, its
// state, and its own actions. The main window provides it; tests give a stand-in.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Waveform.h"

class WaveEditorHost {
public:
    virtual ~WaveEditorHost() = default;
    virtual int HeadCount() = 0;
    // Slot shown by each head tab.
    virtual std::vector<int32_t> DataSocketOrder() = 0;
    // Every board takes waveform writes.
    virtual bool CanUpgradeWaveforms() = 0;
    // A print job or a cleaning runs (waveforms must not change then).
    virtual bool IsPrintingOrCleaning() = 0;
    virtual void SetLoadedWaveFile(const std::string& path) = 0;
    virtual void PrintNozzleCheck() = 0;
    // The tables last read from the first board, without its five common tables.
    virtual std::vector<Waveform> EditableWaveTables() = 0;
    // Writes the file's tables to every board with read-back (any thread); reports its result.
    virtual bool UpgradeWaveforms(const std::string& path, std::atomic<double>* progress) = 0;
    // The upload ended (the main dialog then checks the boards' waveforms).
    virtual void WaveUploadEnded() = 0;
};
