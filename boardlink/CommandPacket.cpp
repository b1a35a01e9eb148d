/*
 * Builds a command frame in place: the constructor lays down the header, then the setters write
 * the command word and big-endian parameter words into the same buffer.
 */
#include "boardlink/CommandPacket.h"

#include "boardlink/NetPacketHeader.h"
#include "boardlink/WireBytes.h"

CommandPacket::CommandPacket()
{
    NetPacketHeader::InitPacket(bytes, kSize);
}

void CommandPacket::SetFlashReadCommand(uint32_t region, int32_t address, uint32_t sub)
{
    // Region 1 with sub 0 gives opcode 6 in the top byte; the address is cut to 24 bits so it
    // cannot spill into it.
    const uint32_t opcode = 3 * region + sub + 3;
    SetCommandWord((opcode << 24) | (uint32_t(address) & 0x00FFFFFFu));
}

void CommandPacket::SetCommandWord(uint32_t word)
{
    NetPacketHeader::SetCommandWord(bytes, word);
}

uint32_t CommandPacket::GetCommandWord() const
{
    return NetPacketHeader::GetCommandWord(bytes);
}

void CommandPacket::SetParameter(size_t index, uint32_t value)
{
    // An index past the end is dropped here and reads back as 0.
    if (index < kParameterWords)
        wire::PutBe32(bytes + NetPacketHeader::kOffsetParameters + 4 * index, value);
}

uint32_t CommandPacket::GetParameter(size_t index) const
{
    if (index >= kParameterWords)
        return 0;
    return wire::GetBe32(bytes + NetPacketHeader::kOffsetParameters + 4 * index);
}
