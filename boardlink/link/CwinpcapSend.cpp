// Sending to the board: sequence numbers, acknowledgement wait, resend, and the motion gates.
#include <chrono>
#include <string>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"
#include "platform/os/Clock.h"

namespace {
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// The longest single wait for a frame: deadlines are read on the (injectable) clock in between.
constexpr std::chrono::milliseconds kAnswerSlice{1};
}  // namespace

int32_t Cwinpcap::SendPacketWithRetry(uint8_t* frame, uint32_t length) { return SendAndAwait(frame, length, nullptr); }

int32_t Cwinpcap::SendPacketWithRetry(uint8_t* frame, uint32_t length, const AnswerAfterAck& answer) {
    return SendAndAwait(frame, length, &answer);
}

int32_t Cwinpcap::SendAndAwait(uint8_t* frame, uint32_t length, const AnswerAfterAck* answer) {
    // The caller's work for the time the board answers; once, and before any line this send logs.
    bool meanwhileDone = answer == nullptr || !answer->meanwhile;
    const auto meanwhile = [&] {
        if (meanwhileDone) return;
        meanwhileDone = true;
        answer->meanwhile();
    };
    if (IsMuted()) {
        meanwhile();
        return 0;
    }
    if (linkUp_.load() == 0 || !port_ || !port_->IsOpen() || frame == nullptr || length < NetPacketHeader::kSize + 4) {
        meanwhile();
        return -1;
    }

    ScopedLock sending(&sendLock_);
    const uint32_t sequence = sequence_.fetch_add(1);
    NetPacketHeader::SetSequence(frame, sequence);
    // Bounded even while the board is heard but never acknowledges, so no sender hangs the link.
    const double deadline = sendDeadline_.load() > 0 ? sendDeadline_.load() : timeout_.load();
    StopWatch sendTime;
    sendTime.Start();
    StopWatch replyWait;
    for (;;) {
        NetPacketHeader::StampAddresses(frame, learnedBoardByte_.load(), pcWord_.load());
        NetPacketHeader::SetChecksum(frame, int32_t(length));
        if (SecondsSinceLastReceive() > timeout_.load()) {
            meanwhile();
            WriteLog(1544, "连接超时,指令终止发送");
            return -1;
        }
        if (sendTime.Elapsed() > deadline) {
            meanwhile();
            WriteLog(1545, std::to_string(boardNumber_) + ":没有应答,指令终止发送");
            return -1;
        }
        int sent = -1;
        {
            ScopedLock reply(&replyLock_);
            if (_Message* ret = GetMessage("打印返回")) codec_->InitMessage(ret, 0);
            ackedSequence_ = kNoAck;
            sent = port_->Send(frame, length);
            replyWait.Start();
        }
        meanwhile();
        if (sent != 0) {
            WriteLog(1564, "发送失败,指令重发");
            SleepMs(1);
            continue;
        }
        for (;;) {
            // Woken by the acknowledgement, or for an answer that follows its acknowledgement, by the
            // answer alone; once the answer is in without its acknowledgement, by both.
            const unsigned kinds = answer == nullptr ? ReceiveSignal::kAcknowledgement
                                   : answer->answered && answer->answered()
                                       ? answer->kinds | ReceiveSignal::kAcknowledgement
                                       : answer->kinds;
            // The count first: a frame of those kinds handled after it wakes the wait below.
            const uint64_t seen = received_.Count(kinds);
            if (ackedSequence_.load() == sequence) return 0;
            if (replyWait.Elapsed() >= replyWait_.load()) break;
            received_.WaitPast(seen, kAnswerSlice, kinds);
        }
        ++noReplyCount_;
        WriteLog(1580, std::to_string(boardNumber_) + ":没有应答,指令重发");
    }
}

int32_t Cwinpcap::SendMsg(_Message* msg) { return SendMsg(msg, SendCancelTest()); }

int32_t Cwinpcap::SendMsg(_Message* msg, const AnswerAfterAck& answer) {
    const bool gated = msg == nullptr || msg->msgdef == nullptr || codec_ == nullptr ||
                       msg->msgdef->name == "运动控制" || msg->msgdef->name == "参数设置";
    if (gated) {
        const int32_t result = SendMsg(msg);
        if (answer.meanwhile) answer.meanwhile();
        return result;
    }
    motionPending_ = 0;
    return SendPacketWithRetry(msg->rawbuf, uint32_t(codec_->getMsgRawLength(msg)), answer);
}

bool Cwinpcap::SendAbandoned(const SendCancelTest& cancelled) const {
    return StopRequested() || (cancelled && cancelled());
}

bool Cwinpcap::WaitForLinkReturn(const SendCancelTest& cancelled) {
    const double limit = linkReturnLimit_.load() > 0 ? linkReturnLimit_.load() : timeout_.load();
    StopWatch waited;
    waited.Start();
    while (linkUp_.load() == 0) {
        if (SendAbandoned(cancelled) || waited.Elapsed() > limit) return false;
        SleepMs(kLinkReturnPollMs);
    }
    return true;
}

int32_t Cwinpcap::SendMsg(_Message* msg, const SendCancelTest& cancelled) {
    if (msg == nullptr || msg->msgdef == nullptr || codec_ == nullptr) return -1;
    const std::string name = msg->msgdef->name;
    for (;;) {
        motionPending_ = 0;
        if (name == "运动控制" || name == "参数设置") {
            if (GetParamValue("板卡状态", "InitStatus") == 0) {
                WriteLog(1243, "   InitStatus=0   Send Command Fail!");
                return -1;
            }
            const double command = codec_->getParmentValue(msg, "command");
            const bool move = command == 2 || command == 3 || command == 4;
            if (move && codec_->getParmentValue(msg, "motorid") != 2) motionPending_ = 1;
            if (motionPending_.load()) {
                if (GetParamValue("板卡状态", "PWMxx_Complete") == 1) {
                    WriteLog(1254, "发送运动指令,等待电机停止运动");
                }
                bool linkLost = false;
                while (GetParamValue("板卡状态", "PWMxx_Complete") == 1) {
                    if (SendAbandoned(cancelled)) {
                        WriteLog(1262, "发送运动指令已取消");
                        return -1;
                    }
                    if (linkUp_.load() == 0) {
                        linkLost = true;
                        break;
                    }
                    SleepMs(1);
                }
                if (linkLost) {
                    // One line per loss; then wait for the board to come back, not for ever, and
                    // start over so its motors are judged from fresh status.
                    WriteLog(1260, "发送运动指令中,网络连接失败");
                    if (!WaitForLinkReturn(cancelled)) {
                        if (SendAbandoned(cancelled))
                            WriteLog(1262, "发送运动指令已取消");
                        else
                            WriteLog(1261, "发送运动指令中,网络未恢复,指令取消");
                        return -1;
                    }
                    continue;
                }
            }
        }
        return SendPacketWithRetry(msg->rawbuf, uint32_t(codec_->getMsgRawLength(msg)));
    }
}

void Cwinpcap::SendStartPrintMessage() {
    _Message* msg = GetMessage("开始打印");
    if (msg == nullptr) return;
    ScopedLock hold(&msg->lock);
    codec_->setValue(msg, "type", 1);
    codec_->setValue(msg, "command", 258);
    codec_->recode_msg(msg, msg->rawbuf);
    SendPacketWithRetry(msg->rawbuf, uint32_t(codec_->getMsgRawLength(msg)));
    SleepMs(100);
}
