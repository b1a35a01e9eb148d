#pragma once
// The firmware package (".dat") upgrade of one board, run on the upgrade dialog's worker thread:
// the package is checked against the board, then written in 256-byte blocks, each read back and
// compared; a first block that will not verify on boards known to need it restarts the whole run
// once in a slow mode.
#include <cstdint>
#include <functional>
#include <string>

#include "common/CriticalSection.h"

class Cwinpcap;
class WatUpgradeView;

struct FirmwareUpgradeJob {
    Cwinpcap* board = nullptr;
    std::string path;
    std::string selectedFileName;  // the browsed file's name without folder (names the VSD version)
    uint16_t headBoardVersion = 0;
    uint32_t userId = 0;
    CriticalSection* logLock = nullptr;
    // Seams: the pauses, and the board's flash-busy flag (slow mode waits for it to clear).
    std::function<void(int ms)> sleep;
    std::function<bool()> flashBusy;
};

inline constexpr int kFirmwareTries = 45;
inline constexpr int kFirmwareSlowTries = 60;
inline constexpr int kFirmwareSlowRestartTry = 15;
// Slow mode waits at most this long for the flash-busy flag, then takes the block as unread.
inline constexpr int kFlashBusyLimitMs = 5000;

void UpgradeFirmware(WatUpgradeView& view, const FirmwareUpgradeJob& job, bool slow);
