#pragma once
// What a firmware upgrade asks of a board, read from the link's last replies; and the start
// command of a flash area, beside the link's read and write setters.
#include <cstdint>

class Cwinpcap;
struct CommandPacket;

// The top four bits of "打印返回".MotionVer are 0xE.
bool IsMotionVerE(Cwinpcap& board);
// "头板信息".HeaderType is 0x98 or 0x1118.
bool IsHeadType98Or1118(Cwinpcap& board);
// Byte 7 of the board's received frames is 1.
bool IsAddressKind1(Cwinpcap& board);

// Opcode 3n + 2 + flag with the 24-bit address, big-endian in the command word.
void SetFlashStartCommand(CommandPacket& packet, uint32_t area, int32_t address, uint32_t flag);
