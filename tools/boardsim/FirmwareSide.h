#pragma once
// The board's firmware areas. A flash command frame with a start opcode (3n + 2 + f) opens the
// area n, f: its writes (the start opcode - 1, 256 bytes) and reads (+ 1) then go to that area's
// image. Writes arrive as 64 words in network order, each word four image bytes read as a
// little-endian value, so every group of four bytes is stored reversed; reads answer the same
// way, with the 64 stored words.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class FirmwareSide {
public:
    // True when the frame was a firmware start, write or read; a read's reply goes to `replies`.
    bool Handle(uint32_t opcode, uint32_t address, const uint8_t* frame, size_t length,
                std::vector<std::vector<uint8_t>>& replies);

    // The image of the area opened by `startOpcode`, from `address`; unwritten bytes are 0xFF.
    std::vector<uint8_t> Area(uint32_t startOpcode, uint32_t address, size_t length) const;
    // Start frames seen, in order, as command words.
    std::vector<uint32_t> Starts() const;
    // The next `count` read replies carry one wrong byte (a block that will not verify).
    void FailNextReads(int count);
    int WritesSeen() const;

private:
    mutable std::mutex mutex_;
    std::set<uint32_t> open_;  // start opcodes
    std::map<uint32_t, std::map<uint32_t, uint8_t>> images_;
    std::vector<uint32_t> starts_;
    int failReads_ = 0;
    int writes_ = 0;
};
