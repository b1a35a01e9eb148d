#pragma once
// The editor's host over the board links: the first board's tables, the store's socket order
// and upgrade test, and the waveform downloader. What only the main window knows comes in as
// functions.
#include <functional>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/CReadMIF.h"
#include "boardlink/store/CParamStore.h"
#include "waveform/WaveEditorHost.h"

// Every table of the board's list but the five common ones at its common-table position.
std::vector<Waveform> GetEditableWaveTables(Cwinpcap& board);

class BoardWaveEditorHost : public WaveEditorHost {
public:
    struct Hooks {
        std::function<int()> headCount;
        std::function<bool()> printingOrCleaning;
        std::function<void(const std::string&)> setLoadedWaveFile;
        std::function<void()> printNozzleCheck;
        std::function<void()> uploadEnded;
    };
    BoardWaveEditorHost(std::vector<Cwinpcap*> boards, CParamStore* store, CReadMIF& downloader, Hooks hooks);

    int HeadCount() override;
    std::vector<int32_t> DataSocketOrder() override;
    bool CanUpgradeWaveforms() override;
    bool IsPrintingOrCleaning() override;
    void SetLoadedWaveFile(const std::string& path) override;
    void PrintNozzleCheck() override;
    std::vector<Waveform> EditableWaveTables() override;
    bool UpgradeWaveforms(const std::string& path, std::atomic<double>* progress) override;
    void WaveUploadEnded() override;

private:
    std::vector<Cwinpcap*> boards_;
    CParamStore* store_;
    CReadMIF& downloader_;
    Hooks hooks_;
};
