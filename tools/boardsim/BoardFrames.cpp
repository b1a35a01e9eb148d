/*
 * Writes and checks the fixed header bytes of the simulated board's frames. The reply builders
 * fill in type, length and payload and leave the rest zero; StampFromBoard must run last, on the
 * finished content.
 */
#include "tools/boardsim/BoardFrames.h"

#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"

namespace boardframes {

void StampFromBoard(uint8_t* frame, size_t length, uint8_t pcByte, uint8_t boardByte, uint32_t sequence, uint8_t byte7)
{
    const uint8_t head[12] = {pcByte, 0x23, 0xFC, 0x98, 0x10, 0x99, boardByte, byte7, 0x56, 0x78, 0x9A, 0xBC};
    for (int i = 0; i < 12; ++i)
        frame[i] = head[i];
    // The sequence goes in before the checksum, which is computed over the finished frame.
    NetPacketHeader::SetSequence(frame, sequence);
    NetPacketHeader::SetChecksum(frame, int32_t(length));
}

static std::vector<uint8_t> EmptyReply()
{
    std::vector<uint8_t> f(kBlockReplySize, 0);
    // Big-endian 0x011C is 284, the frame size, and 0x0005 is the reply type.
    f[12] = 0x01;
    f[13] = 0x1C;
    f[14] = 0x00;
    f[15] = 0x05;
    return f;
}

std::vector<uint8_t> GroupedBlockReply(uint32_t start, const std::function<uint8_t(uint32_t)>& byteAt)
{
    std::vector<uint8_t> f = EmptyReply();
    // 64 groups of 4 bytes fill bytes 24 to 279. With start 0x100, group 1 holds 01 02 at bytes 28
    // and 29, then the bytes at 0x102 and 0x103.
    for (size_t k = 0; k < kBlockReplyGroups; ++k) {
        const uint32_t address = start + uint32_t(2 * k);
        uint8_t* g = f.data() + 24 + 4 * k;
        wire::PutBe16(g, uint16_t(address));
        g[2] = byteAt(address);
        g[3] = byteAt(address + 1);
    }
    return f;
}

std::vector<uint8_t> RawBlockReply(const uint8_t* data256)
{
    std::vector<uint8_t> f = EmptyReply();
    for (size_t i = 0; i < 256; ++i)
        f[24 + i] = data256[i];
    return f;
}

bool AddressedToBoard(const uint8_t* frame, size_t length, uint8_t boardByte)
{
    // Guards the fixed-index reads below.
    if (length < NetPacketHeader::kSize)
        return false;
    const bool unbound = frame[0] == 0xFF && frame[1] == 0xFF && frame[2] == 0xFF && frame[3] == 0xFF;
    const bool bound = frame[0] == boardByte && frame[1] == 0x34 && frame[2] == 0x56 && frame[3] == 0x78;
    return (unbound || bound) && frame[4] == 0x9A && frame[5] == 0xBC && frame[8] == 0xFC && frame[9] == 0x98 &&
           frame[10] == 0x10 && frame[11] == 0x99;
}

} // namespace boardframes
