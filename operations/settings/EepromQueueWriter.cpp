#include "operations/settings/EepromQueueWriter.h"

#include "boardlink/link/CodedLog.h"
#include "boardlink/writeback/EepromWriteQueue.h"

std::string EepromQueueWriter::WriteFailedTextZh(const std::string& name)
{
    return "参数" + name + "写入板卡失败,板卡中的值与修改不一致";
}

std::string EepromQueueWriter::WriteFailedTextEn(const std::string& name)
{
    return "The setting " + name + " could not be written to the board: the board does not hold the new value";
}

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
        if (!paused_.exchange(true))
            WriteCodedLog(logLock_, kLinkLostLogCode,
                          "EEPROM queue paused, link lost, pending:" + std::to_string(queue_.GetEepromQueueSize()));
        // Told once per loss, as soon as a change is waiting. A link that was never up (the
        // operator chose the offline start) was not lost: nothing to tell.
        if (!told_ && everUp_ && queue_.GetEepromQueueSize() > 0) {
            told_ = true;
            if (showMessage_) showMessage_(kLinkLostTextZh, kLinkLostTextEn, -1, true);
        }
        return false;
    }
    if (paused_.exchange(false))
        WriteCodedLog(logLock_, kLinkLostLogCode,
                      "EEPROM queue resumed, pending:" + std::to_string(queue_.GetEepromQueueSize()));
    told_ = false;
    // A board missed by the watchdog is not written to: the write would fail before the loss is
    // declared.
    if (!LinkUp()) return false;
    everUp_ = true;
    const auto request = queue_.TakeFront();
    if (!request) {
        if (queue_.GetEepromQueueSize() == 0) toldFailures_.clear();
        return false;
    }
    const uint8_t result =
        writeByte_ ? writeByte_(uint32_t(request->address), request->value, request->boardIndex) : kWriteFailed;
    if (result != kWriteFailed) {
        queue_.FinishTaken();
        ++written_;
        return true;
    }
    if (LinkLost() || !LinkUp()) {
        // Cut by the link, not refused by the board: written again once the link is back.
        queue_.PutBackFront(*request);
        ++putBack_;
        WriteCodedLog(logLock_, kLinkLostLogCode,
                      "EEPROM write cut by the link, queued again, addr:" + std::to_string(request->address) +
                          " board:" + std::to_string(request->boardIndex));
        return true;
    }
    queue_.FinishTaken();
    ++failed_;
    ReportFailedWrite(*request);
    return true;
}

void EepromQueueWriter::ReportFailedWrite(const EepromWriteRequest& request)
{
    std::string name = parameterName_ ? parameterName_(request.address) : std::string();
    WriteCodedLog(logLock_, kLinkLostLogCode,
                  "EEPROM write failed, addr:" + std::to_string(request.address) +
                      " board:" + std::to_string(request.boardIndex) + (name.empty() ? "" : " " + name));
    if (name.empty()) name = "EEPROM " + std::to_string(request.address);
    if (!toldFailures_.insert({int(request.boardIndex), name}).second) return;
    if (showMessage_) showMessage_(WriteFailedTextZh(name), WriteFailedTextEn(name), int(request.boardIndex), true);
}
