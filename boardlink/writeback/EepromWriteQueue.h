#pragma once
// The main window's queue of pending EEPROM byte writes. Requests leave in the order in which
// their address and board first entered; a later write to a waiting address only changes the value
// that will be written. Any thread may queue; the write-queue thread takes from the front. The
// lock is held only to search, insert, take or clear, never while a board is written.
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
    // The front request, removed; nothing when the queue is empty.
    std::optional<EepromWriteRequest> TakeFront();
    // Puts a request whose write did not happen back at the front, unless a newer write for the
    // same address and board is already waiting (that one carries the value to write).
    void PutBackFront(const EepromWriteRequest& request);
    void ClearEepromWriteQueue();
    void ClearEepromQueue() { ClearEepromWriteQueue(); }
    size_t GetEepromQueueSize() const;
    std::vector<EepromWriteRequest> Snapshot() const;

private:
    mutable CriticalSection lock_;
    std::vector<EepromWriteRequest> queue_;
};
