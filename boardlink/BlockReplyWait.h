#pragma once
// The block readers' wait for a board's block-read reply.
#include <cstdint>

#include "boardlink/BlockReadReply.h"

class Cwinpcap;

namespace blockreply {

constexpr int kReplyChecks = 300;  // 1 ms apart
constexpr int kBlockBytes = 128;

// Waits for a reply newer than `serialBefore` that holds 128 bytes. `fresh` tells whether any newer
// reply came at all (its start address is then in `reply`).
bool WaitForBlockReply(Cwinpcap& link, uint64_t serialBefore, BlockReadReply& reply, bool& fresh);

// Short pause before asking again a board that answered with another block.
void BackOff(int attempt);

}  // namespace blockreply
