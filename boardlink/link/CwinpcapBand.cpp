// Band frames to the board: chunks of the pass block's records, paced by their time stamps,
// only while the board says it has room, with the transmit lock held for one chunk at a time.
#include <chrono>
#include <thread>

#include "boardlink/link/BandTurns.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/ThreadPriority.h"

namespace {
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

int Cwinpcap::ChooseBandSync(int heads, int hostAddressByte, bool linkIs1G, bool linkIs10G, bool smallCore,
                             bool rebuilt) {
    const bool eightHeadFast = heads == 8 && (hostAddressByte == 11 || (rebuilt ? linkIs1G : !linkIs10G));
    if (eightHeadFast || (!smallCore && linkIs1G)) return 0;
    return 1;
}

int Cwinpcap::BandSync(int heads, bool rebuilt) const {
    return ChooseBandSync(heads, GetHostAddressByte(), Is1G(), Is10G(), IsSmallCoreBoard() != 0, rebuilt);
}

void Cwinpcap::TakeTransmitLock() {
    // The reply lock is recursive: a second take by its holder passes and gives its extra hold back,
    // so one release frees it. No other lock is held while waiting for it.
    replyLock_.Enter();
    if (transmitHeld_.exchange(true)) replyLock_.Leave();
}

void Cwinpcap::ReleaseTransmitLock() {
    if (transmitHeld_.exchange(false)) replyLock_.Leave();
}

bool Cwinpcap::SendBandFrames(const uint8_t* frameBase, int32_t startFrame, int32_t /*bandIndex*/,
                              int32_t frameCount, int32_t heads) {
    sendResult_ = true;
    if (!RaiseThreadPriority()) WriteLog(1335, "线程优先级未提高");
    BandChunkRules rules;
    rules.sync = BandSync(heads, false);
    WriteLog(1336, std::to_string(rules.sync));
    WriteLog(1339, std::to_string(kBandChunkFrames));
    const bool sent = SendBandChunks(frameBase, startFrame, frameCount, rules);
    WriteLog(1381, std::to_string(boardNumber_) + "   Over");
    return sent;
}

bool Cwinpcap::SendBandChunks(const uint8_t* records, int32_t startFrame, int32_t frameCount,
                              const BandChunkRules& rules) {
    sendResult_ = true;
    if (records == nullptr || startFrame < 0 || startFrame >= frameCount) return true;
    const int32_t chunks = (frameCount - startFrame + kBandChunkFrames - 1) / kBandChunkFrames;
    for (int32_t i = 0; i < chunks; ++i) {
        if (rules.stopWhenSilent && SecondsSinceLastReceive() > kBandSilenceSeconds) break;
        if (fullFlag_.load() != 0 && GetParamValue("板卡状态", "FullFlag") != 1) {
            sendResult_ = false;
            WriteLog(rules.fullLogCode, std::to_string(boardNumber_) + "   FF");
            break;
        }
        const int32_t first = startFrame + kBandChunkFrames * i;
        const int32_t count = std::min(kBandChunkFrames, frameCount - first);
        const size_t length = size_t(count) * kBandRecordBytes;
        TakeTransmitLock();
        if (port_ && port_->IsOpen()) {
            size_t sent = 0;
            {
                // Paced or not, a send holds a core while it runs (a paced one spins between its
                // frames), so every chunk takes a turn. A paced chunk keeps its frames' spacing
                // within; a wait for the turn only lengthens the gap before it, which a board takes.
                BandTurns::Held turn(BandTurns::Shared());
                sent = port_->TransmitRecords(records + size_t(first) * kBandRecordBytes, length, rules.sync == 1);
            }
            if (sent < length) {
                if (rules.shortSendFails) WriteLog(1369, "长度不对");
                ReleaseTransmitLock();
                if (rules.shortSendFails) sendResult_ = false;
                break;
            }
        }
        ReleaseTransmitLock();
        while (rules.waitForPassCommand && IsPassCommandPending()) SleepMs(1);
    }
    return sendResult_.load();
}
