#pragma once
// The EEPROM write-queue thread: takes the front request of the main window's queue and writes the
// byte to its board, one at a time; idles 1 ms when the queue is empty or held. The queue lock is
// held only to take a request, never during the board write.
//
// While the board link is lost nothing is taken: the pending writes wait (the operator is told
// once per loss; an offline start, whose link was never up, is no loss) and go out after the link
// returns. Nothing is taken either while the link is not
// known to be up (a board missed by the link watchdog's last cycle, a link flag down), which is
// the case for a while after a board falls silent and before the loss is declared. A write that
// fails while the link is lost or not known up is put back at the front, unless a newer value for
// that byte is already waiting. A write that fails with the link up (a cell that does not keep
// its value, a byte the board refuses) is dropped, logged, and the operator is told once per
// parameter until the queue has run empty.
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "common/WorkerThread.h"

class CriticalSection;
class EepromWriteQueue;
struct EepromWriteRequest;

class EepromQueueWriter {
public:
    static constexpr int kIdleSleepMs = 1;
    static constexpr int kLinkLostLogCode = 8058;
    // Results of the byte write (the main window's WriteEepromByte).
    static constexpr uint8_t kWritten = 0;
    static constexpr uint8_t kSkipped = 1;
    static constexpr uint8_t kWriteFailed = 2;
    static constexpr const char* kLinkLostTextZh = "与板卡的连接已断开,参数修改暂未写入板卡,连接恢复后将自动写入";
    static constexpr const char* kLinkLostTextEn =
        "The board link is lost: changed settings are not written yet; they are written when the link returns";

    // Address, value, board index -> kWritten, kSkipped or kWriteFailed.
    using WriteByteFn = std::function<uint8_t(uint32_t, uint32_t, int32_t)>;
    using LinkTest = std::function<bool()>;
    // Chinese text, English text, board index or -1, asynchronous.
    using ShowMessageFn = std::function<void(const std::string&, const std::string&, int, bool)>;
    // The name of the parameter that holds an EEPROM byte; empty when none does.
    using ParameterNameFn = std::function<std::string(int32_t address)>;

    // The texts of a write the board did not take, naming the parameter (or the address).
    static std::string WriteFailedTextZh(const std::string& name);
    static std::string WriteFailedTextEn(const std::string& name);

    explicit EepromQueueWriter(EepromWriteQueue& queue) : queue_(queue) {}
    ~EepromQueueWriter() { Stop(); }
    EepromQueueWriter(const EepromQueueWriter&) = delete;
    EepromQueueWriter& operator=(const EepromQueueWriter&) = delete;

    void SetWriteByte(WriteByteFn fn) { writeByte_ = std::move(fn); }
    // The main window's IsLinkLost (the watchdog declared the loss).
    void SetLinkLostTest(LinkTest test) { linkLost_ = std::move(test); }
    // True when every board link is up and was heard in the watchdog's last cycle. Without it
    // nothing is written: a writer that cannot tell never writes into a link that is down.
    void SetLinkUpTest(LinkTest test) { linkUp_ = std::move(test); }
    void SetShowMessage(ShowMessageFn fn) { showMessage_ = std::move(fn); }
    void SetParameterName(ParameterNameFn fn) { parameterName_ = std::move(fn); }
    void SetLogLock(CriticalSection* lock) { logLock_ = lock; }
    void SetSleep(WorkerThread::SleepFn sleep) { sleep_ = std::move(sleep); }

    void Start();
    void Stop() { worker_.Stop(); }

    // One pass: true when a byte write was attempted (no sleep due).
    bool Step();
    bool IsPausedByLinkLoss() const { return paused_.load(); }
    uint64_t GetWrittenCount() const { return written_.load(); }
    uint64_t GetFailedCount() const { return failed_.load(); }
    // Writes that failed with the link down and went back into the queue.
    uint64_t GetPutBackCount() const { return putBack_.load(); }

private:
    bool LinkLost() const { return linkLost_ && linkLost_(); }
    bool LinkUp() const { return linkUp_ && linkUp_(); }
    void ReportFailedWrite(const EepromWriteRequest& request);

    EepromWriteQueue& queue_;
    WriteByteFn writeByte_;
    LinkTest linkLost_;
    LinkTest linkUp_;
    ShowMessageFn showMessage_;
    ParameterNameFn parameterName_;
    CriticalSection* logLock_ = nullptr;
    WorkerThread::SleepFn sleep_;
    std::atomic<bool> paused_{false};
    bool told_ = false;  // the thread's own
    bool everUp_ = false;  // the link was up since the start; the thread's own
    std::set<std::pair<int, std::string>> toldFailures_;  // board, parameter; the thread's own
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> failed_{0};
    std::atomic<uint64_t> putBack_{0};
    WorkerThread worker_;
};
