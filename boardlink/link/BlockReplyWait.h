#pragma once
// The block readers' wait for a board's block-read reply.
#include <cstdint>
#include <functional>

#include "boardlink/link/BlockReadReply.h"

class Cwinpcap;
class Decode;
struct _Message;

namespace blockreply {

constexpr int kReplyChecks = 300;  // milliseconds a reply is waited for
constexpr int kBlockBytes = 128;

// Waits for a reply newer than `serialBefore` that holds 128 bytes. `fresh` tells whether any newer
// reply came at all (its start address is then in `reply`).
bool WaitForBlockReply(Cwinpcap& link, uint64_t serialBefore, BlockReadReply& reply, bool& fresh);

// Sends the block-read message `msg` for the 128-byte EEPROM block at `address` over `link` and
// waits for the reply as WaitForBlockReply does. Holds the message's lock while it is in use.
// `meanwhile` (may be empty) runs once while the board answers: after the request is out, or where
// the send ends without it.
bool RequestEepromBlock(Cwinpcap& link, Decode& codec, _Message& msg, int32_t address, BlockReadReply& reply,
                        bool& fresh, const std::function<void()>& meanwhile = {});

// Short pause before asking again a board that answered with another block.
void BackOff(int attempt);

}  // namespace blockreply
