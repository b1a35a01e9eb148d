/*
 * Polls the link's latest block-read reply about once a millisecond until its serial differs from
 * the caller's and it holds a full block.
 */
#include "boardlink/BlockReplyWait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "boardlink/Cwinpcap.h"

namespace blockreply {

bool WaitForBlockReply(Cwinpcap& link, uint64_t serialBefore, BlockReadReply& reply, bool& fresh) {
    fresh = false;
    for (int check = 0; check < kReplyChecks; ++check) {
        reply = link.GetBlockReadReply();
        if (reply.serial != serialBefore) {
            fresh = true;
            // A newer reply of another size sets fresh but does not end the wait.
            if (reply.eepromBytes.size() == size_t(kBlockBytes)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Attempt 0 waits 10 ms, attempt 4 waits 50 ms, and from attempt 9 on it stays at 100 ms.
void BackOff(int attempt) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * (attempt + 1), 100))); }

}  // namespace blockreply
