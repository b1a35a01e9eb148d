/*
 * Drains the EEPROM write queue on a worker thread, one byte per Step, and holds it back while the
 * board link is lost. Step's result sets the pace: true runs the next pass at once, false sleeps
 * first.
 */
#include "operations/EepromQueueWriter.h"

#include "boardlink/link/CodedLog.h"
#include "boardlink/writeback/EepromWriteQueue.h"

void EepromQueueWriter::Start()
{
    worker_.Start([this](const WorkerThread::SleepFn& own) {
        const WorkerThread::SleepFn& sleep = sleep_ ? sleep_ : own;
        while (!worker_.StopRequested()) {
            if (!Step() && !sleep(kIdleSleepMs)) break;
        }
    });
}

bool EepromQueueWriter::Step()
{
    if (LinkLost()) {
        // The exchange logs only the change of state, not every idle pass.
        if (!paused_.exchange(true))
            WriteCodedLog(logLock_, kLinkLostLogCode,
                          "EEPROM queue paused, link lost, pending:" + std::to_string(queue_.GetEepromQueueSize()));
        // Told once per loss, as soon as a change is waiting.
        if (!told_ && queue_.GetEepromQueueSize() > 0) {
            told_ = true;
            if (showMessage_) showMessage_(kLinkLostTextZh, kLinkLostTextEn, -1, true);
        }
        return false;
    }
    if (paused_.exchange(false))
        WriteCodedLog(logLock_, kLinkLostLogCode,
                      "EEPROM queue resumed, pending:" + std::to_string(queue_.GetEepromQueueSize()));
    told_ = false;
    const auto request = queue_.TakeFront();
    if (!request) return false;
    // Without a write function the request counts as failed.
    const uint8_t result =
        writeByte_ ? writeByte_(uint32_t(request->address), request->value, request->boardIndex) : kWriteFailed;
    if (result == kWriteFailed) {
        // Only a failure with the link down is put back; with the link up the request is counted,
        // logged and not retried.
        if (LinkLost()) {
            queue_.PutBackFront(*request);
        } else {
            ++failed_;
            WriteCodedLog(logLock_, kLinkLostLogCode,
                          "EEPROM write failed, addr:" + std::to_string(request->address) +
                              " board:" + std::to_string(request->boardIndex));
        }
    } else {
        // A skipped write counts here too.
        ++written_;
    }
    return true;
}
