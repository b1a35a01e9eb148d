#pragma once
// The RIP line queue: a ring of 120000 channel-line slots between the producers of a job's lines
// (converters, the pattern thread, the RIP TCP receiver) and the band reader, which pops them in
// order. It also carries the RIP receiver's settings and the flags it reports through.
#include "printdata/PrnHeader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class RipDataQueue {
public:
    static constexpr uint32_t kSlotCount = 120000;
    static constexpr int kNearlyFullLines = 90000;
    static constexpr int kThrottleMs = 1000;
    static constexpr int kPopTries = 10;
    static constexpr int kPopWaitMs = 10;

    using SleepFn = std::function<void(int ms)>;

    explicit RipDataQueue(const std::string& address = "127.0.0.1", int port = 9100);
    ~RipDataQueue();
    RipDataQueue(const RipDataQueue&) = delete;
    RipDataQueue& operator=(const RipDataQueue&) = delete;

    // Stores the job's header (its bytes per line become the slot size), sizes the ring and
    // opens a new stream. False when no ring of that slot size can be had (pushes are dropped).
    bool SetHeader(const PRN_HEADER& header);
    PRN_HEADER GetHeader() const;
    // Makes the ring hold 120000 slots of the current slot size; the write count restarts at 0
    // and pending lines move along with it, so nothing pending is lost or replayed.
    bool Reset();

    // Copies one line into the next slot (waiting while the ring is full) and returns the pending
    // count right after; then throttles.
    int Push(const char* line, int length);
    // Copies `count` lines lying back to back; returns the pending count after the last one.
    int PushLines(const char* lines, int length, int count);
    bool IsNearlyFull() const;
    // One pause of 1000 ms while more than 90000 lines are pending.
    void Throttle();

    // The oldest pending line, copied out of the ring: the pointer stays valid until the next
    // Pop, whatever producers or a Clear do meanwhile. Null when nothing came within ten tries
    // 10 ms apart, or at once when the stream has ended and nothing is pending. One consumer.
    const char* Pop();
    // As Pop, but copies the line into `dest`: `size` bytes, cut or padded with zeros.
    bool PopInto(uint8_t* dest, size_t size);
    int GetPendingCount() const;

    // The stream has ended (all lines pushed, or the producer gave up): a waiting reader stops
    // waiting once the pending lines are taken. A new header opens the next stream.
    void EndStream();
    bool IsStreamEnded() const { return done_.load(); }
    // Ended and nothing left to pop.
    bool IsDrained() const;

    void Clear();
    void Stop();
    void ResetAfterJob();

    // Receiver state and reports.
    void HoldReceiver() { hold_ = 1; }
    bool IsReceiverHeld() const { return hold_.load() != 0; }
    bool HasReceivedFile() const { return receivedToFile_.load() != 0; }
    void SetReceivedFile(bool on) { receivedToFile_ = on ? 1 : 0; }
    bool TakeHeaderError();
    void ClearHeaderError();
    void SetHeaderError() { badHeader_ = 1; }
    bool HasHeaderError() const { return badHeader_.load() != 0; }
    bool TakeStreamBroken() { return streamBroken_.exchange(0) != 0; }
    // The broken-stream report is raised and not taken yet.
    bool HasStreamBroken() const { return streamBroken_.load() != 0; }
    void SetStreamBroken() { streamBroken_ = 1; }
    // A stream refused because its declared job is larger than the job file's disk can take.
    bool TakeOversizedStream() { return oversizedStream_.exchange(0) != 0; }
    void SetOversizedStream() { oversizedStream_ = 1; }
    bool TakeBindFailure() { return bindFailure_.exchange(0) != 0; }
    void SetBindFailure() { bindFailure_ = 1; }
    int GetReceivedRowCount() const;
    // A row the receiver wrote to the job file instead of the ring.
    void CountReceivedRow();

    struct ReceiverConfig {
        uint8_t* patternFlag = nullptr;   // the main window's pattern-printing flag
        uint8_t* printingFlag = nullptr;  // the main window's job-running flag
        int32_t xPrintResolution = 360;
        int32_t groupCount = 1;
        int32_t colourCount = 4;
        uint8_t printerType8C1G = 0;
        std::string jobFilePath;          // program folder + "temp/tem.rip"
        uint8_t alwaysToFile = 0;
    };
    void Configure(const ReceiverConfig& config);
    ReceiverConfig GetConfig() const;
    const std::string& ServerAddress() const { return address_; }
    int ServerPort() const { return port_; }

    // Tests replace the waits of Throttle and Pop.
    void SetSleepForTest(SleepFn sleep);

private:
    bool ResetLocked();
    void StoreLineLocked(const char* line, size_t length);
    // Waits while every slot holds an unread line; false when the ring went away meanwhile.
    bool WaitForSlotLocked(std::unique_lock<std::mutex>& lock);
    // Pop's pause between tries: woken early by a push, the end of the stream or a clear.
    void WaitForLine(std::unique_lock<std::mutex>& lock);
    void Sleep(int ms) const;
    bool PopLocked(std::unique_lock<std::mutex>& lock, uint8_t* dest, size_t size, bool toTaken);

    mutable std::mutex mutex_;
    std::condition_variable spaceFreed_;
    std::condition_variable lineAdded_;
    std::unique_ptr<uint8_t[]> ring_;
    uint64_t ringSize_ = 0;   // bytes allocated
    uint32_t slotSize_ = 0;   // slot size the ring was laid out for
    uint32_t writeSlot_ = 0;  // write count mod 120000
    uint64_t writeCount_ = 0; // slots written since the last reset
    int32_t pending_ = 0;
    int32_t receivedRows_ = 0;
    uint64_t generation_ = 0; // bumped when the ring is freed, so blocked writers give up
    PRN_HEADER header_;

    std::unique_ptr<uint8_t[]> taken_; // the consumer's copy of the last popped line
    size_t takenSize_ = 0;

    std::atomic<uint8_t> receivedToFile_{0};
    std::atomic<uint8_t> headerErrorReported_{0};
    std::atomic<uint8_t> badHeader_{0};
    std::atomic<uint8_t> oversizedStream_{0};
    std::atomic<uint8_t> streamBroken_{0};
    std::atomic<uint8_t> bindFailure_{0};
    std::atomic<uint8_t> done_{0};
    std::atomic<uint8_t> hold_{0};

    ReceiverConfig config_;
    std::string address_;
    int port_;
    SleepFn sleep_;
};
