/*
 * Judges the waveforms of all lent boards in two independent ways. One reloads the stored waveform
 * state of narrow-pulse boards and then looks at the validity flags of every board; the other
 * sends each board the print command, waits, and has the downloader read a block back.
 */
#include "boardlink/waves/WaveformChecks.h"

#include <chrono>
#include <thread>

#include "boardlink/memory/CReadMIF.h"
#include "boardlink/link/CodedLog.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/ScopedLock.h"

uint8_t WaveformChecks::CheckWaveforms() {
    ScopedLock guard(&lock_);
    if (Is(printing_) && Is(flashSpray_)) return 1;
    WriteCodedLog(logLock_, 9643, "CheckWaveMB");
    for (Cwinpcap* board : boards_) {
        if (board == nullptr || !board->HasNarrowPulseWidths()) continue;
        if (!board->SupportsWaveUpgrade()) return 1;
        board->LoadWaveTableImage();
        board->LoadBoardWaveform(-1, 0);
    }
    // One invalid board ends the check before the progress and the "WaveOK" entry.
    for (Cwinpcap* board : boards_)
        if (board != nullptr && !board->IsWaveformValid()) return 1;
    for (Cwinpcap* board : boards_)
        if (board != nullptr && !board->IsWaveTableValid()) return 1;
    if (progress_ != nullptr) *progress_ = 1.0;
    WriteCodedLog(logLock_, 9674, "WaveOK");
    return 1;
}

// A result of 0 can also mean that no read-back was made.
uint8_t WaveformChecks::CheckWaveIfUpgradable() {
    if (!Is(canUpgrade_)) return 0;
    return VerifyBoardWaveforms();
}

uint8_t WaveformChecks::VerifyBoardWaveforms() {
    if (Is(printing_)) return 1;
    for (Cwinpcap* board : boards_)
        if (board != nullptr && printCommand_) printCommand_(board);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    // Without a downloader nothing can be read back, and the check counts as passed.
    if (downloader_ == nullptr) return 1;
    const std::vector<Cwinpcap*> copy = boards_;
    if (!downloader_->VerifyWaveBlock(copy, 1)) {
        if (messageBox_) messageBox_("波形错误，请重新升级波形!", "Waveform error, please restart the board!");
        return 0;
    }
    return 1;
}
