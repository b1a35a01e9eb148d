// What the waveform editor asks of the main window: the file it loaded and whether the machine
// is busy printing or cleaning.
#include "mainwindow/CQuenlo.h"

void CQuenlo::SetLoadedWaveFile(const std::string& path) { procedures_->SetLoadedWaveFile(path); }

std::string CQuenlo::GetLoadedWaveFile() const { return procedures_->GetLoadedWaveFile(); }

bool CQuenlo::IsPrintingOrCleaning()
{
    return state_.printJobRunning.load() != 0 || state_.cleaningState.load() != 0 || !IsFlashSprayIdle();
}
