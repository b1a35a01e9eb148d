/*
 * Wraps the shared frame helpers of NetPacketHeader for a fixed-size command frame: the
 * constructor prepares the buffer, then the setters fill in the command and parameters in place.
 */
#include "boardlink/link/CommandPacket.h"

#include "boardlink/link/NetPacketHeader.h"

CommandPacket::CommandPacket()
{
    NetPacketHeader::InitPacket(bytes, kSize);
}

void CommandPacket::SetFlashReadCommand(uint32_t region, int32_t address, uint32_t sub)
{
    // Region 2 with sub 0 gives opcode 3 * 2 + 0 + 3 = 9.
    SetCommandWord(NetPacketHeader::FlashCommandWord(3 * region + sub + 3, address));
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
    NetPacketHeader::SetPayloadWord(bytes, kParameterWords, index, value);
}

uint32_t CommandPacket::GetParameter(size_t index) const
{
    return NetPacketHeader::GetPayloadWord(bytes, kParameterWords, index);
}
