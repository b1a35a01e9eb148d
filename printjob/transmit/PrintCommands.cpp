/*
 * Fills and sends the frames that announce a band or start a job, and compares a board's reply
 * with the expected band. The three senders differ only in message name, fields and settling time;
 * SendPrintCommandFields does the locking, encoding, sending and failure notice for them.
 * CheckPrintReturn sends nothing and reads the reply values the board object holds.
 */
#include "printjob/transmit/PrintCommands.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {

// The lock covers filling, encoding and sending, because the message and its raw buffer are shared
// and another sender could otherwise change the fields halfway.
bool SendPrintCommandFields(Cwinpcap* board, const char* message, const CommandFailureNotice& notice,
                            const std::function<void(Decode&, _Message*)>& fill, int settleMs) {
    Decode* codec = board != nullptr ? board->GetCodec() : nullptr;
    _Message* msg = board != nullptr ? board->GetMessage(message) : nullptr;
    bool sent = false;
    if (codec != nullptr && msg != nullptr) {
        ScopedLock hold(&msg->lock);
        fill(*codec, msg);
        codec->recode_msg(msg, msg->rawbuf);
        sent = board->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg))) >= 0;
        if (sent && settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    }
    // A null board, codec or message ends here too, as a failed send. Board number 1 is reported
    // as index 0, a null board as -1.
    if (!sent && notice) notice("发送指令失败!", "Send command failed!", board ? board->GetBoardNumber() - 1 : -1);
    return sent;
}

}  // namespace

bool SendPrintInstruction(Cwinpcap* board, double bandIndex, double frameCount, const CommandFailureNotice& notice) {
    return SendPrintCommandFields(board, "打印指令", notice, [&](Decode& codec, _Message* msg) {
        codec.setValue(msg, "type", 2);
        codec.setValue(msg, "checkn", 1);
        codec.setValue(msg, "BandIndex", bandIndex);
        codec.setValue(msg, "FrameCount", frameCount);
    }, 0);
}

bool SendStartCheck(Cwinpcap* board, const CommandFailureNotice& notice) {
    return SendPrintCommandFields(board, "打印指令", notice, [](Decode& codec, _Message* msg) {
        codec.setValue(msg, "type", 2);
        codec.setValue(msg, "checkn", 2);
    }, 0);
}

bool SendStartPrint(Cwinpcap* board, const CommandFailureNotice& notice) {
    return SendPrintCommandFields(board, "开始打印", notice, [](Decode& codec, _Message* msg) {
        codec.setValue(msg, "type", 1);
        codec.setValue(msg, "command", 258);
    }, 100);
}

bool CheckPrintReturn(Cwinpcap* board, double bandIndex, double frameCount,
                      const std::function<void(Cwinpcap*)>& checkErrorMarkWord) {
    const bool anyBand = bandIndex == kAnyReplyValue;
    const bool anyCount = frameCount == kAnyReplyValue;
    // Comes before the null test, so a check that accepts anything passes even without a board.
    if (anyBand && anyCount) return true;
    if (board == nullptr) return false;
    if (!anyBand && !anyCount && checkErrorMarkWord) checkErrorMarkWord(board);
    // The comparison is exact: a reply for band 4 does not acknowledge band 5.
    if (!anyBand && board->GetParamValue("打印返回", "bandIndex") != bandIndex) return false;
    if (!anyCount && board->GetParamValue("打印返回", "frameCount") != frameCount) return false;
    return true;
}
