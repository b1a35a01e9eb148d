/*
 * Reads and writes the fields of a raw frame at fixed offsets, mostly big-endian. A packet is
 * initialised, given its command and payload, then stamped with sequence and addresses; the
 * checksum goes last, since a later change to any summed word would break the zero sum. Apart from
 * the payload index check, the field accessors trust the caller's buffer size.
 */
#include "boardlink/link/NetPacketHeader.h"

#include "boardlink/link/WireBytes.h"

#include <cstring>

uint16_t NetPacketHeader::GetLength(const uint8_t* frame)
{
    // Bytes 0x81 0x20 give 0x120, or 288; the flag nibble 8 is dropped.
    return uint16_t(((frame[12] & 0x0F) << 8) | frame[13]);
}

void NetPacketHeader::SetLength(uint8_t* frame, uint16_t length)
{
    frame[12] = uint8_t((frame[12] & 0xF0) | ((length >> 8) & 0x0F));
    frame[13] = uint8_t(length);
}

uint16_t NetPacketHeader::GetType(const uint8_t* frame)
{
    return wire::GetBe16(frame + 14);
}

void NetPacketHeader::SetType(uint8_t* frame, uint16_t type)
{
    wire::PutBe16(frame + 14, type);
}

uint32_t NetPacketHeader::GetSequence(const uint8_t* frame)
{
    return wire::GetBe32(frame + kOffsetSequence);
}

void NetPacketHeader::SetSequence(uint8_t* frame, uint32_t sequence)
{
    wire::PutBe32(frame + kOffsetSequence, sequence);
}

uint32_t NetPacketHeader::GetCommandWord(const uint8_t* frame)
{
    return wire::GetBe32(frame + kOffsetCommand);
}

void NetPacketHeader::SetCommandWord(uint8_t* frame, uint32_t word)
{
    wire::PutBe32(frame + kOffsetCommand, word);
}

uint32_t NetPacketHeader::FlashCommandWord(uint32_t opcode, int32_t address)
{
    // The mask keeps a negative or oversized address from spilling into the opcode byte.
    return (opcode << 24) | (uint32_t(address) & 0x00FFFFFFu);
}

void NetPacketHeader::SetPayloadWord(uint8_t* frame, size_t words, size_t index, uint32_t value)
{
    if (index < words)
        wire::PutBe32(frame + kOffsetParameters + 4 * index, value);
}

uint32_t NetPacketHeader::GetPayloadWord(const uint8_t* frame, size_t words, size_t index)
{
    if (index >= words)
        return 0;
    return wire::GetBe32(frame + kOffsetParameters + 4 * index);
}

void NetPacketHeader::StampAddresses(uint8_t* frame, int32_t boardByte, uint32_t pcWord)
{
    if (boardByte == kUnboundBoard) {
        frame[0] = frame[1] = frame[2] = frame[3] = 0xFF;
    } else {
        frame[0] = uint8_t(boardByte);
        frame[1] = 0x34;
        frame[2] = 0x56;
        frame[3] = 0x78;
    }
    // The PC word goes out little-endian: 0x237BBC9A gives 9A BC 7B 23.
    frame[4] = uint8_t(pcWord);
    frame[5] = uint8_t(pcWord >> 8);
    frame[6] = uint8_t(pcWord >> 16);
    frame[7] = uint8_t(pcWord >> 24);
    frame[8] = 0xFC;
    frame[9] = 0x98;
    frame[10] = 0x10;
    frame[11] = 0x99;
    // The default PC word has 0x7B in this byte, so the flag stays off; 0x7A would set it. The OR
    // leaves the length bits alone, and nothing here clears the flag again.
    if (((pcWord >> 16) & 0x0F) == 0x0A)
        frame[12] |= kLengthFlag;
}

uint32_t NetPacketHeader::SumWords(const uint8_t* frame, size_t length)
{
    uint32_t sum = 0;
    // Unsigned addition wraps modulo 2^32, which the zero-sum check relies on.
    for (size_t i = 0; i + 4 <= length; i += 4)
        sum += wire::GetBe32(frame + i);
    return sum;
}

void NetPacketHeader::SetChecksum(uint8_t* frame, int32_t length)
{
    if (length < 4)
        return;
    // The checksum sits in the last whole word, at offset 84 for 88 bytes. The old checksum is
    // left out of the sum, so a resent frame can be stamped again. If the other words sum to 5,
    // 0xFFFFFFFB is stored.
    const size_t last = (size_t(length) / 4 - 1) * 4;
    const uint32_t sum = SumWords(frame, last);
    wire::PutBe32(frame + last, uint32_t(0) - sum);
}

bool NetPacketHeader::ChecksumOk(const uint8_t* frame, size_t wireLength)
{
    return wireLength >= kSize && SumWords(frame, wireLength) == 0;
}

void NetPacketHeader::InitPacket(uint8_t* frame, uint16_t length)
{
    // Clearing comes first, as it would wipe the pattern; it also leaves the flag nibble zero for
    // SetLength to keep.
    std::memset(frame, 0, length);
    std::memcpy(frame, kBasePattern, sizeof kBasePattern);
    SetLength(frame, length);
    SetType(frame, kTypeToBoard);
}

void NetPacketHeader::MakeCommand(uint8_t* frame88, uint32_t command, uint32_t a, uint32_t b, uint32_t c,
                                  uint32_t d)
{
    // The buffer must hold 88 bytes. Words not written below stay zero.
    InitPacket(frame88, 88);
    SetCommandWord(frame88, kMakeCommandWord);
    wire::PutBe32(frame88 + 28, command & 0xFFFFu);
    wire::PutBe32(frame88 + 32, a);
    wire::PutBe32(frame88 + 36, b);
    wire::PutBe32(frame88 + 40, c);
    wire::PutBe32(frame88 + 44, d);
}
