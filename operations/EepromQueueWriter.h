#pragma once
// The EEPROM write-queue thread: takes the front request of the main window's queue and writes the
// byte to its board, one at a time; idles 1 ms when the queue is empty. The queue lock is held only
// to take a request, never during the board write.
//
// While the board link is lost nothing is taken: the pending writes wait (the operator is told
// once per loss) and go out after the link returns. A write that fails because the link went down
// meanwhile is put back at the front, unless a newer value for that byte is already waiting.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "operations/WorkerThread.h"

class CriticalSection;
class EepromWriteQueue;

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
    using LinkLostTest = std::function<bool()>;
    // Chinese text, English text, board index or -1, asynchronous.
    using ShowMessageFn = std::function<void(const std::string&, const std::string&, int, bool)>;

    explicit EepromQueueWriter(EepromWriteQueue& queue) : queue_(queue) {}
    ~EepromQueueWriter() { Stop(); }
    EepromQueueWriter(const EepromQueueWriter&) = delete;
    EepromQueueWriter& operator=(const EepromQueueWriter&) = delete;

    void SetWriteByte(WriteByteFn fn) { writeByte_ = std::move(fn); }
    void SetLinkLostTest(LinkLostTest test) { linkLost_ = std::move(test); }
    void SetShowMessage(ShowMessageFn fn) { showMessage_ = std::move(fn); }
    void SetLogLock(CriticalSection* lock) { logLock_ = lock; }
    void SetSleep(WorkerThread::SleepFn sleep) { sleep_ = std::move(sleep); }

    void Start();
    void Stop() { worker_.Stop(); }

    // One pass: true when a byte write was attempted (no sleep due).
    bool Step();
    bool IsPausedByLinkLoss() const { return paused_.load(); }
    uint64_t GetWrittenCount() const { return written_.load(); }
    uint64_t GetFailedCount() const { return failed_.load(); }

private:
    bool LinkLost() const { return linkLost_ && linkLost_(); }

    EepromWriteQueue& queue_;
    WriteByteFn writeByte_;
    LinkLostTest linkLost_;
    ShowMessageFn showMessage_;
    CriticalSection* logLock_ = nullptr;
    WorkerThread::SleepFn sleep_;
    std::atomic<bool> paused_{false};
    bool told_ = false;  // the thread's own
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> failed_{0};
    WorkerThread worker_;
};
