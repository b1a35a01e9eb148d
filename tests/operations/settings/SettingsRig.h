#pragma once
// Simulated boards with what the settings operations of the main window use: the board rig of the
// print-job tests, the EEPROM byte access, the write queue with its thread, the change path, and a
// day log kept in memory.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "operations/settings/EepromQueueWriter.h"
#include "operations/settings/SettingsTargets.h"
#include "tests/printjob/support/BoardDriveRig.h"

namespace settingstest {

struct SettingsRig {
    explicit SettingsRig(int boards, const std::function<void(int, BoardSimConfig&)>& configure = {});
    ~SettingsRig();

    // Links up, the write-queue thread not started.
    bool Connect() { return rig.Connect(); }
    // Waits until every board has reported its head board and the pulse width of every head.
    bool WaitForReports();
    void StartWriter() { writer->Start(); }
    // Waits until the queue thread has written everything queued.
    bool Drain(double seconds = 60);
    SettingsTargets Targets();
    std::vector<std::string> Logged();

    jobtest::BoardDriveRig rig;
    Decode* codec;
    _Message* settings;
    _Message* motionMsg;
    _Message* blockReadMsg;
    BoardEepromAccess access;
    EepromWriteQueue queue;
    std::unique_ptr<SettingsWriteBack> writeBack;
    std::unique_ptr<EepromQueueWriter> writer;
    std::mutex logLock;
    std::vector<std::string> log;
};

}  // namespace settingstest
