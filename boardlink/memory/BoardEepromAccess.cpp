/*
 * Moves bytes to and from the boards' EEPROM by sending a command and checking what the board
 * reports back. A byte read polls the status message until the requested address appears in it, a
 * byte write is done once a byte read returns the value, and a parameter write runs one byte write
 * for each encoded byte. These operations hold the link's block access lock, and commands are
 * built in the shared motion message under that message's own lock. Links, codec and shared
 * messages have to be set first, otherwise the operations return their failure values.
 */
#include "boardlink/memory/BoardEepromAccess.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "boardlink/link/BlockReplyWait.h"
#include "boardlink/link/CodedLog.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"

namespace {

constexpr int kByteReadCommand = 15;
constexpr int kByteWriteCommand = 13;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

BoardEepromAccess::BoardEepromAccess() : images_(kMaxBoards) {
    for (auto& image : images_) image.fill(0xFF);
}

void BoardEepromAccess::SetSharedMessages(_Message* motion, _Message* blockRead) {
    motion_ = motion;
    blockRead_ = blockRead;
}

uint8_t* BoardEepromAccess::ParameterImage(int32_t board) {
    if (board < 0 || board >= kMaxBoards) return nullptr;
    return images_[size_t(board)].data();
}

Cwinpcap* BoardEepromAccess::Board(int32_t index) const {
    if (index < 0 || size_t(index) >= boards_.size()) return nullptr;
    return boards_[size_t(index)];
}

// Needs a non-null link. The mode leaves board 0 and small-core boards reachable and skips the
// rest.
bool BoardEepromAccess::SkippedInSingleEepromMode(Cwinpcap* link, int32_t board) {
    return singleEeprom_ && singleEeprom_() && !link->IsSmallCoreBoard() && board != 0;
}

void BoardEepromAccess::Log(int code, const std::string& text) { WriteCodedLog(logLock_, code, text); }

bool BoardEepromAccess::IsAnyMBConnectStatusSet() {
    for (Cwinpcap* link : boards_)
        if (link != nullptr && link->GetMBConnectStatus() != 0) return true;
    return false;
}

uint8_t BoardEepromAccess::ReadBoardEepromBlock(int32_t address, uint8_t* buffer, int32_t depth, Cwinpcap* link) {
    if (link == nullptr || codec_ == nullptr || blockRead_ == nullptr) return 0;
    ScopedLock access(&link->BlockAccessLock());
    // There is a link here instead of a board index, so the board number decides. A skipped block
    // returns 1 like a read one, but the buffer is left untouched.
    if (singleEeprom_ && singleEeprom_() && !link->IsSmallCoreBoard() && link->GetBoardNumber() != 1) return 1;
    // The loop is bounded by attempt alone. depth just carries the caller's request count into the
    // final log line: starting at 0, ten failed requests log 10.
    for (int attempt = 0; attempt < kBlockReadAttempts; ++attempt, ++depth) {
        if (!link->IsConnected() || LinkLost()) return 0;
        BlockReadReply reply;
        bool fresh = false;
        // The request's log line is written while the board answers, not before the request.
        const bool complete = blockreply::RequestEepromBlock(*link, *codec_, *blockRead_, address, reply, fresh,
                                                             [this, address] { Log(1606, std::to_string(address)); });
        // Replies are matched on the low 16 bits of the address: a request for 0x10100 expects
        // start address 0x0100.
        const int32_t wanted = address & 0xFFFF;
        // A missing or incomplete reply is followed by the start-print message, unless a print
        // runs, and an immediate new request. A fresh reply for another block is logged and
        // followed by a back-off instead.
        if (!fresh || reply.startAddress == wanted) {
            if (complete && reply.startAddress == wanted) {
                std::memcpy(buffer, reply.eepromBytes.data(), blockreply::kBlockBytes);
                link->ClearBlockReadReply();
                return 1;
            }
            if (!Printing()) link->SendStartPrintMessage();
            continue;
        }
        // The main window's plain text line, not the link's coded one.
        Log(0, std::to_string(reply.startAddress));
        blockreply::BackOff(attempt);
    }
    Log(1632, "EEPROM block " + std::to_string(address) + " not read after " + std::to_string(depth) + " requests");
    return 0;
}

bool BoardEepromAccess::SendByteCommand(Cwinpcap* link, int command, uint32_t address, uint32_t value) {
    // The byte read already holds this lock when it calls, so the lock has to allow re-entry by
    // the same thread. It covers the message from the first field set until the packet is sent,
    // because the fields and rawbuf are shared.
    ScopedLock hold(&motion_->lock);
    codec_->setValue(motion_, "command", command);
    codec_->setValue(motion_, "eepromaddr", address);
    // A read ignores the value argument and leaves this field as it was.
    if (command == kByteWriteCommand) codec_->setValue(motion_, "eepromdata", value);
    codec_->setValue(motion_, "motorid", "");
    codec_->recode_msg(motion_, motion_->rawbuf);
    return link->SendPacketWithRetry(motion_->rawbuf, uint32_t(codec_->getMsgRawLength(motion_))) == 0;
}

int32_t BoardEepromAccess::ReadEepromByte(uint32_t address, int32_t board) {
    Cwinpcap* link = Board(board);
    if (link == nullptr || codec_ == nullptr || motion_ == nullptr) return kNoByte;
    // A byte write calls this method while holding the same lock, so this one is re-entered too.
    ScopedLock access(&link->BlockAccessLock());
    if (SkippedInSingleEepromMode(link, board)) return kNoByte;
    // Addresses from 9728 up lie outside the image and are still asked of the board.
    if (imageCache_.load() && address < kParameterImageSize) return images_[size_t(board)][address];
    // Each attempt sends the command again, so a silent board costs about three seconds. A failed
    // send or a lost link ends the read without using the remaining attempts.
    for (int attempt = 0; attempt < kByteReadAttempts; ++attempt) {
        if (!boards_[0]->IsConnected() || LinkLost()) return kNoByte;
        _Message* status = link->GetMessage("板卡状态");
        if (status == nullptr) return kNoByte;
        bool sent = false;
        {
            ScopedLock hold(&motion_->lock);
            // Puts the reported address back to its default before the request goes out. Without
            // this, an earlier report of the same address would be taken for the new answer.
            codec_->InitMessage(status, "eepromaddr");
            sent = SendByteCommand(link, kByteReadCommand, address, 0);
        }
        if (!sent) {
            if (messageBox_) messageBox_("发送指令失败!", "Send command failed!", -1);
            return kNoByte;
        }
        StopWatch waited;
        waited.Start();
        while (waited.Elapsed() <= kByteAnswerSeconds) {
            // The frame count first: a status frame handled after it ends the wait below at once.
            const uint64_t seen = link->ReceivedFrameCount();
            if (!codec_->isDefault(status, "eepromaddr")) {
                const double reported = link->GetParamValue("板卡状态", "eepromaddr");
                // Only the low 16 bits can be compared: a read of 0x12345 accepts a report of
                // 0x2345. Reports of other addresses are passed over and the wait goes on.
                if (uint32_t(reported) == (address & 0xFFFFu))
                    return int32_t(uint32_t(link->GetParamValue("板卡状态", "eepromdata")) & 0xFFu);
            }
            // The 1 ms limit lets the loop test its deadline even when no frame arrives.
            link->WaitForReceivedFrame(seen, std::chrono::milliseconds(1));
        }
    }
    Log(7680, "addr:" + std::to_string(address) + " no answer");
    return kNoByte;
}

uint8_t BoardEepromAccess::WriteEepromByte(uint32_t address, uint32_t value, int32_t board) {
    Cwinpcap* link = Board(board);
    if (link == nullptr || codec_ == nullptr || motion_ == nullptr) return kWriteFailed;
    // Held over the command and its read-backs, so other users of this lock cannot come between
    // them.
    ScopedLock access(&link->BlockAccessLock());
    if (SkippedInSingleEepromMode(link, board)) return kSkipped;
    // Code 7671 records each request for a protected address, 7676 just those let through. A
    // refused one returns kSkipped, which the parameter write does not count as a failure.
    if (address < kProtectedAddresses) {
        Log(7671, "addr:" + std::to_string(address));
        if (Printing() || !lowAddressWrites_.load()) return kSkipped;
        Log(7676, "addr:" + std::to_string(address));
    }
    if (LinkLost()) return kWriteFailed;
    StopWatch busy;
    busy.Start();
    int restarts = 0;
    // A cell that keeps its old value gets 3 x 5 = 15 write commands, each with 5 read-backs, so
    // up to 75 byte reads before the write fails.
    while (restarts < kByteWriteRestarts) {
        bool restart = false;
        for (int round = 0; round < kByteWriteRounds && !restart; ++round) {
            if (LinkLost()) return kWriteFailed;
            // The busy clock started before the loops and is not restarted, so the 10 s count from
            // the start of the write: after 9 s spent on read-backs, a busy state has 1 s left.
            if (IsAnyMBConnectStatusSet() && !link->IsSmallCoreBoard()) {
                // The main board is busy: wait for it, for a while, without using up a round.
                if (busy.Elapsed() > kMainBoardBusySeconds) return kWriteFailed;
                SleepMs(1);
                // Cancels the loop's increment, so waiting leaves the round number unchanged.
                --round;
                continue;
            }
            boards_[0]->SendLockKeepAlive();
            if (!SendByteCommand(link, kByteWriteCommand, address, value)) {
                SleepMs(1);
                // A failed send gives up the remaining rounds and uses one restart, so three
                // failed sends end the write.
                restart = true;
                break;
            }
            for (int r = 0; r < kByteReadBacks; ++r) {
                if (LinkLost()) return kWriteFailed;
                // The comparison uses the low byte, so 0x1FF is confirmed by 0xFF. kNoByte is -1
                // and cannot equal a value from 0 to 255, so a missing answer does not confirm the
                // write.
                if (ReadEepromByte(address, board) == int32_t(value & 0xFFu)) return kWritten;
            }
        }
        if (LinkLost()) return kWriteFailed;
        SleepMs(1);
        ++restarts;
    }
    Log(7681, "addr:" + std::to_string(address) + " does not read back");
    return kWriteFailed;
}

int32_t BoardEepromAccess::WriteParameterBytes(_Message* msg, const std::string& name, int32_t board,
                                              bool wholeMessage) {
    if (msg == nullptr || codec_ == nullptr) return kNoSuchParameter;
    const int index = codec_->getIndex(msg, name);
    if (index < 0) return kNoSuchParameter;
    Cwinpcap* link = Board(board);
    if (link == nullptr) return kParameterWriteFailed;
    if (SkippedInSingleEepromMode(link, board)) return 0;
    // The codec counts bytes from 1, the buffer and the EEPROM from 0: start byte 1 is address 0.
    const int start = codec_->getParmStartByte(msg, index) - 1;
    const int count = codec_->getParmByteCount(msg, index);
    // Either way just the named parameter's bytes are written to the board. The flag decides
    // whether the other parameters are encoded into rawbuf as well.
    if (wholeMessage)
        codec_->recode_msg(msg, msg->rawbuf);
    else
        codec_->recode_msg(msg, msg->rawbuf, index);
    if (start < 0 || count <= 0 || start + count > int(sizeof msg->rawbuf)) return kParameterWriteFailed;
    for (int i = 0; i < count; ++i) {
        const uint32_t address = uint32_t(start + i);
        // The same number indexes rawbuf and addresses the EEPROM. Skipped bytes pass, so the
        // result can be 0 with nothing written. On a failure the bytes before it stay written.
        if (WriteEepromByte(address, msg->rawbuf[address], board) == kWriteFailed) return kParameterWriteFailed;
    }
    return 0;
}

int32_t BoardEepromAccess::WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board) {
    return WriteParameterBytes(msg, name, board, true);
}

// Addresses board 0 and encodes the named parameter alone.
int32_t BoardEepromAccess::WriteParameter(_Message* msg, const std::string& name) {
    return WriteParameterBytes(msg, name, 0, false);
}
