/*
 * Answers yes-or-no questions about a board from the values its link holds, and encodes the flash
 * start command.
 */
#include "updater/FirmwareBoardTests.h"

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"

namespace {

// Negative values become 0, since converting them straight to unsigned is undefined.
uint32_t Word(double value) { return value < 0 ? 0u : static_cast<uint32_t>(value); }

}  // namespace

// 0xE123 passes, 0xD123 does not.
bool IsMotionVerE(Cwinpcap& board) { return (Word(board.GetParamValue("打印返回", "MotionVer")) & 0xF000u) == 0xE000u; }

bool IsHeadType98Or1118(Cwinpcap& board)
{
    const uint32_t type = Word(board.GetParamValue("头板信息", "HeaderType"));
    return type == 0x98u || type == 0x1118u;
}

bool IsAddressKind1(Cwinpcap& board) { return (board.GetReceivedSourceByte7() >> 24) == 1; }

void SetFlashStartCommand(CommandPacket& packet, uint32_t area, int32_t address, uint32_t flag)
{
    // Area 2 with flag 0 gives opcode 8.
    packet.SetCommandWord(NetPacketHeader::FlashCommandWord(3 * area + 2 + flag, address));
}
