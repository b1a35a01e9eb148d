#pragma once
// Frames as a board sends them, for the link tests.
#include <cstdint>
#include <vector>

#include "boardlink/link/NetPacketHeader.h"
#include "platform/net/RawFrame.h"

namespace linktest {

// A board-to-PC frame of `type` with a valid checksum.
inline std::vector<uint8_t> BoardFrame(uint8_t boardByte, uint8_t pcByte = 0x7B, uint16_t type = 4,
                                       uint16_t length = 132, uint8_t byte7 = 0x34) {
    std::vector<uint8_t> f(length, 0);
    const uint8_t head[12] = {pcByte, 0x23, 0xFC, 0x98, 0x10, 0x99,
                              boardByte, byte7, 0x56, 0x78, 0x9A, 0xBC};
    for (int i = 0; i < 12; ++i) f[size_t(i)] = head[i];
    NetPacketHeader::SetLength(f.data(), length);
    NetPacketHeader::SetType(f.data(), type);
    NetPacketHeader::SetChecksum(f.data(), length);
    return f;
}

inline RawFrame AsRaw(const std::vector<uint8_t>& bytes) {
    RawFrame r;
    r.bytes = bytes;
    r.wireLength = uint32_t(bytes.size());
    return r;
}

}  // namespace linktest
