#pragma once
// The main window's queue of pending EEPROM byte writes. Requests leave in the order in which
// their address and board first entered; a later write to a waiting address only changes the value
// that will be written. Any thread may queue; the write-queue thread takes from the front. The
// lock is held only to search, insert, take or clear, never while a board is written.
//
// The configuration read holds the queue while it reads the boards: nothing is handed out, so no
// byte write runs between the block reads and the decode, and the pending writes are laid over
// what the read got (PendingWrites) instead of being lost to it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/CriticalSection.h"

struct EepromWriteRequest {
    int32_t address = 0;  // byte address in the board's EEPROM
    uint8_t value = 0;
    uint16_t boardIndex = 0;  // position in the main window's board list

    bool operator==(const EepromWriteRequest&) const = default;
};

class EepromWriteQueue {
public:
    // Replaces the value of a waiting request for the same address and board (it keeps its place),
    // else appends. Always true.
    bool QueueEepromByte(int32_t address, uint8_t value, int32_t boardIndex);
    // The front request, removed; nothing when the queue is empty or held. The request counts as
    // under way until FinishTaken, PutBackFront or the next take.
    std::optional<EepromWriteRequest> TakeFront();
    // The write of the request taken last has ended (written, skipped or given up).
    void FinishTaken();
    // Puts a request whose write did not happen back at the front, unless a newer write for the
    // same address and board is already waiting (that one carries the value to write).
    void PutBackFront(const EepromWriteRequest& request);
    void ClearEepromWriteQueue();
    void ClearEepromQueue() { ClearEepromWriteQueue(); }
    size_t GetEepromQueueSize() const;
    std::vector<EepromWriteRequest> Snapshot() const;

    // Stops handing out requests (holds nest) and waits up to `seconds` for the write under way to
    // end; false when it was still under way then.
    bool Hold(double seconds);
    void Release();
    bool IsHeld() const;
    // Every value still to reach a board, oldest first: the write under way (if any), then the
    // queue. Applied in this order they give the value each byte will end with.
    std::vector<EepromWriteRequest> PendingWrites() const;

private:
    mutable CriticalSection lock_;
    std::condition_variable_any idle_;
    std::vector<EepromWriteRequest> queue_;
    std::optional<EepromWriteRequest> underWay_;
    int holds_ = 0;
};

// Holds the queue for a scope (a null queue holds nothing).
class EepromQueueHold {
public:
    EepromQueueHold(EepromWriteQueue* queue, double seconds);
    ~EepromQueueHold() { Release(); }
    EepromQueueHold(const EepromQueueHold&) = delete;
    EepromQueueHold& operator=(const EepromQueueHold&) = delete;
    void Release();

private:
    EepromWriteQueue* queue_;
};
