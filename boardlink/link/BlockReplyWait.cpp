#include "boardlink/link/BlockReplyWait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {

constexpr uint32_t kEepromReadCommand = 0x06800000u;

}  // namespace

namespace blockreply {

bool WaitForBlockReply(Cwinpcap& link, uint64_t serialBefore, BlockReadReply& reply, bool& fresh) {
    fresh = false;
    // Woken by each frame the receive thread handles; the same span as kReplyChecks checks 1 ms apart.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyChecks);
    for (;;) {
        // Only a block-read reply can bring it: acknowledgements and status frames do not wake the wait.
        const uint64_t seen = link.ReceivedFrameCount(ReceiveSignal::kBlockReply);
        reply = link.GetBlockReadReply();
        if (reply.serial != serialBefore) {
            fresh = true;
            if (reply.eepromBytes.size() == size_t(kBlockBytes)) return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        link.WaitForReceivedFrame(seen, deadline - now, ReceiveSignal::kBlockReply);
    }
}

bool RequestEepromBlock(Cwinpcap& link, Decode& codec, _Message& msg, int32_t address, BlockReadReply& reply,
                        bool& fresh, const std::function<void()>& meanwhile) {
    ScopedLock hold(&msg.lock);
    codec.InitMessage(&msg);
    codec.setValue(&msg, "type", 1);
    codec.setValue(&msg, "command", double(kEepromReadCommand + uint32_t(address)));
    codec.recode_msg(&msg, msg.rawbuf);
    const uint64_t before = link.GetBlockReadReplySerial();
    const int32_t wanted = address & 0xFFFF;
    Cwinpcap::AnswerAfterAck answer;
    answer.answered = [&link, before, wanted] { return link.HasFreshBlockReadReply(before, wanted); };
    answer.meanwhile = meanwhile;
    // Whatever the send's result, the wait for the reply follows; normally the reply is in by then.
    link.SendMsg(&msg, answer);
    return WaitForBlockReply(link, before, reply, fresh);
}

void BackOff(int attempt) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * (attempt + 1), 100))); }

}  // namespace blockreply
