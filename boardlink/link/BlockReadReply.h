#pragma once
// The last block-read reply of a board, handed from the receive thread to the block readers as
// one whole value under a lock, tagged with its start address.
#include <cstdint>
#include <mutex>
#include <vector>

struct BlockReadReply {
    int32_t startAddress = 0;
    std::vector<uint32_t> flashWords;   // the 64 big-endian words of bytes 24-279
    std::vector<uint8_t> eepromBytes;   // 128 bytes, or empty when the reply was inconsistent
    uint64_t serial = 0;                // counts replies, so a reader can wait for a fresh one
};

class BlockReadReplyBox {
public:
    // Parses a 284-byte reply frame (bytes 24-279) and stores it.
    void Store(const uint8_t* frame);
    BlockReadReply Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reply_;
    }
    uint64_t Serial() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reply_.serial;
    }
    // A reply newer than `serial` holds the 128 bytes from `start`; nothing is copied.
    bool HoldsFresh(uint64_t serial, int32_t start) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reply_.serial != serial && reply_.startAddress == start && reply_.eepromBytes.size() == 128;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_.flashWords.clear();
        reply_.eepromBytes.clear();
    }

private:
    mutable std::mutex mutex_;
    BlockReadReply reply_;
};
