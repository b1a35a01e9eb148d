#pragma once
// Frames as a board builds them: its own address pattern, sequence and checksum, and the
// block-read reply.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace boardframes {

constexpr size_t kBlockReplySize = 284;
constexpr size_t kBlockReplyGroups = 64;
constexpr uint8_t kBoardByte7 = 0x34; // second source byte; the host does not examine it

// Destination PC byte, 23 FC 98 10 99; source board byte, byte 7, 56 78 9A BC; the sequence number
// at 16-19 and the checksum over `length` bytes.
void StampFromBoard(uint8_t* frame, size_t length, uint8_t pcByte, uint8_t boardByte, uint32_t sequence,
                    uint8_t byte7 = kBoardByte7);

// Reply of type 5 and length 284. Grouped form: each group is a 16-bit address and the two bytes
// at that address and the next one, addresses rising by 2 from `start`.
std::vector<uint8_t> GroupedBlockReply(uint32_t start, const std::function<uint8_t(uint32_t)>& byteAt);
// The same frame with 256 raw bytes (the form flash readers of whole blocks take).
std::vector<uint8_t> RawBlockReply(const uint8_t* data256);

// True when the frame's destination is this board (or the unbound pattern) and its fixed
// address bytes are right.
bool AddressedToBoard(const uint8_t* frame, size_t length, uint8_t boardByte);

} // namespace boardframes
