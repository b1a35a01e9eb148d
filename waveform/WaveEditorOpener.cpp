/*
 * Creates the editor window and its host on demand, then reuses them.
 */
#include "waveform/WaveEditorOpener.h"

#include "waveform/CWaveSetMain.h"

WaveEditorOpener::WaveEditorOpener(Sources sources) : sources_(std::move(sources)) {}

// Defined here because unique_ptr needs the complete CWaveSetMain to delete it.
WaveEditorOpener::~WaveEditorOpener() = default;

bool WaveEditorOpener::Open() {
    if (sources_.loop == nullptr) return false;
    if (window_ == nullptr) {
        if (host_ == nullptr && sources_.makeHost) host_ = sources_.makeHost();
        auto window = std::make_unique<CWaveSetMain>(*sources_.loop, sources_.prompts);
        window->SetParentDialog(sources_.mainDialog);
        window->SetMainWindow(host_.get());
        if (!window->Open()) return false;
        // Stored only after a successful open, so a failed window is discarded.
        window_ = std::move(window);
        return true;
    }
    return window_->Open();
}
