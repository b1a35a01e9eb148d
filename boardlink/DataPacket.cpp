/*
 * Builds a data frame in place: the constructor prepares the header, the word setters fill the
 * payload, and a write command in the command word tells where the payload goes.
 */
#include "boardlink/DataPacket.h"

#include "boardlink/NetPacketHeader.h"
#include "boardlink/WireBytes.h"

DataPacket::DataPacket()
{
    NetPacketHeader::InitPacket(bytes, kSize);
}

void DataPacket::SetFlashWriteCommand(uint32_t region, int32_t address, uint32_t sub)
{
    // Region 1 with sub 0 gives opcode 4, two below the read opcode that CommandPacket forms from
    // the same arguments.
    const uint32_t opcode = 3 * region + sub + 1;
    SetCommandWord((opcode << 24) | (uint32_t(address) & 0x00FFFFFFu));
}

void DataPacket::SetEepromWriteCommand(int32_t address)
{
    SetCommandWord(kEepromWriteOpcode | uint32_t(address));
}

void DataPacket::SetCommandWord(uint32_t word)
{
    NetPacketHeader::SetCommandWord(bytes, word);
}

uint32_t DataPacket::GetCommandWord() const
{
    return NetPacketHeader::GetCommandWord(bytes);
}

void DataPacket::SetDataWord(size_t index, uint32_t value)
{
    if (index < kDataWords)
        wire::PutBe32(bytes + NetPacketHeader::kOffsetParameters + 4 * index, value);
}

uint32_t DataPacket::GetDataWord(size_t index) const
{
    if (index >= kDataWords)
        return 0;
    return wire::GetBe32(bytes + NetPacketHeader::kOffsetParameters + 4 * index);
}

void DataPacket::SetAddressedByte(size_t index, uint32_t address, uint8_t value)
{
    // Each word carries its own 16-bit address above the value: address 0x0450 with value 0x7F
    // becomes 0x0004507F.
    SetDataWord(index, ((address & 0xFFFFu) << 8) | value);
}

void DataPacket::SetEepromBlock(int32_t start, const uint8_t* data64)
{
    for (size_t i = 0; i < kDataWords; ++i)
        SetAddressedByte(i, uint32_t(start) + uint32_t(i), data64[i]);
    // The command word holds the address just past the block, not its start, because every payload
    // word already names its own address.
    SetEepromWriteCommand(start + int32_t(kDataWords));
}
