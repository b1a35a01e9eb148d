/*
 * Connects the waveform editor to the boards, the parameter store and the main program. Questions
 * and notices pass to optional hooks or to the store, with a fixed answer when one is absent,
 * while the table and upload calls work on the board list.
 */
#include "waveform/WaveEditorBoards.h"

std::vector<Waveform> GetEditableWaveTables(Cwinpcap& board) {
    std::vector<Waveform> tables = board.GetFullWaveforms();
    const int common = board.GetCommonOffset();
    // The five tables from the common offset on are left out, cut off at the end of the list: of
    // 12 tables with offset 5, tables 5..9 go and 7 stay; with offset 10 only the last two go. A
    // negative offset leaves the list whole.
    if (common >= 0 && size_t(common) < tables.size())
        tables.erase(tables.begin() + common, tables.begin() + std::min(tables.size(), size_t(common) + 5));
    return tables;
}

BoardWaveEditorHost::BoardWaveEditorHost(std::vector<Cwinpcap*> boards, CParamStore* store, CReadMIF& downloader,
                                         Hooks hooks)
    : boards_(std::move(boards)), store_(store), downloader_(downloader), hooks_(std::move(hooks)) {}

int BoardWaveEditorHost::HeadCount() { return hooks_.headCount ? hooks_.headCount() : 1; }

std::vector<int32_t> BoardWaveEditorHost::DataSocketOrder() {
    return store_ != nullptr ? store_->GetDataSocketMap() : std::vector<int32_t>{};
}

bool BoardWaveEditorHost::CanUpgradeWaveforms() { return store_ != nullptr && store_->CanUpgradeWaveforms() != 0; }

// The upload asks this from its worker thread, so the hook must be able to run off the UI thread.
bool BoardWaveEditorHost::IsPrintingOrCleaning() { return hooks_.printingOrCleaning && hooks_.printingOrCleaning(); }

void BoardWaveEditorHost::SetLoadedWaveFile(const std::string& path) {
    if (hooks_.setLoadedWaveFile) hooks_.setLoadedWaveFile(path);
}

void BoardWaveEditorHost::PrintNozzleCheck() {
    if (hooks_.printNozzleCheck) hooks_.printNozzleCheck();
}

std::vector<Waveform> BoardWaveEditorHost::EditableWaveTables() {
    // The first board stands for all of them; without it the editor gets an empty list.
    if (boards_.empty() || boards_.front() == nullptr) return {};
    return GetEditableWaveTables(*boards_.front());
}

bool BoardWaveEditorHost::UpgradeWaveforms(const std::string& path, std::atomic<double>* progress) {
    // The downloader writes a plain value; the progress window reads the shared one.
    double value = progress->load();
    const bool done = downloader_.UpgradeWaveforms(boards_, path, 1, &value, nullptr);
    progress->store(value);
    return done;
}

void BoardWaveEditorHost::WaveUploadEnded() {
    if (hooks_.uploadEnded) hooks_.uploadEnded();
}
