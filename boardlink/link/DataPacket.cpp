/*
 * Fills a 288-byte write frame in place. The constructor lays out the header, and the setters add
 * command and data words through NetPacketHeader, which ignores an index past the payload.
 * Sequence and checksum are not set here.
 */
#include "boardlink/link/DataPacket.h"

#include "boardlink/link/NetPacketHeader.h"

DataPacket::DataPacket()
{
    NetPacketHeader::InitPacket(bytes, kSize);
}

void DataPacket::SetFlashWriteCommand(uint32_t region, int32_t address, uint32_t sub)
{
    // Region 2 with sub 1 gives opcode 8, so address 0x1234 becomes 0x08001234.
    SetCommandWord(NetPacketHeader::FlashCommandWord(3 * region + sub + 1, address));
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
    NetPacketHeader::SetPayloadWord(bytes, kDataWords, index, value);
}

uint32_t DataPacket::GetDataWord(size_t index) const
{
    return NetPacketHeader::GetPayloadWord(bytes, kDataWords, index);
}

void DataPacket::SetAddressedByte(size_t index, uint32_t address, uint8_t value)
{
    // Address 0x1234 with value 0x56 packs to 0x00123456.
    SetDataWord(index, ((address & 0xFFFFu) << 8) | value);
}

void DataPacket::SetEepromBlock(int32_t start, const uint8_t* data64)
{
    for (size_t i = 0; i < kDataWords; ++i)
        SetAddressedByte(i, uint32_t(start) + uint32_t(i), data64[i]);
    SetEepromWriteCommand(start + int32_t(kDataWords));
}
