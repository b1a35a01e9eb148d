// The received-frame dispatcher of a board link: acceptance, binding, block-read replies, panel
// keys, status and print-return decoding, and the link bookkeeping.
#include <algorithm>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"

namespace {
constexpr size_t kMinFrame = 16;
constexpr size_t kBlockReplyLength = 284;

bool FixedBytesOk(const uint8_t* f) {
    return f[4] == 0x10 && f[5] == 0x99 && f[8] == 0x56 && f[9] == 0x78 && f[10] == 0x9A && f[11] == 0xBC;
}

}  // namespace

bool Cwinpcap::Bind(const uint8_t* f) {
    pcWord_ = 0x2300BC9Au | (uint32_t(f[0]) << 16);
    learnedBoardByte_ = f[6];
    const uint32_t sum = (uint32_t(f[0]) | uint32_t(f[1]) << 8 | uint32_t(f[2]) << 16 | uint32_t(f[3]) << 24) +
                         (uint32_t(f[4]) | uint32_t(f[5]) << 8 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 24);
    if (!boardMutex_.TryCreate(std::to_string(sum))) {
        // Another running program holds this board, or its lock file is not safe to use. Said once
        // per cause, not at every frame of the board.
        if (boardMutex_.Problem() != boardMutexProblem_) {
            boardMutexProblem_ = boardMutex_.Problem();
            WriteLog(2590, "board lock not taken: " + boardMutexProblem_);
        }
        learnedBoardByte_ = -1;
        return false;
    }
    boardMutexProblem_.clear();
    return true;
}

void Cwinpcap::NoteSighting(const uint8_t* f) {
    if (sightings_ == nullptr) return;
    // The board byte is the board index, doubled when the PC byte is not 0x7B.
    const int32_t board = f[0] == 0x7B ? f[6] : (f[6] % 2 == 0 ? f[6] / 2 : -1);
    if (board < 0) return;
    const std::string adapter = GetAdapterName();
    if (adapter.empty()) return;
    std::lock_guard<std::mutex> lock(sightings_->lock);
    sightings_->adapterOf[board] = adapter;
}

uint8_t Cwinpcap::HandleReceivedFrame(const RawFrame& frame) {
    // Whatever the frame was, a sender or reader waiting for an answer looks again.
    ReceiveSignal::OnExit wake(received_);
    const size_t captured = frame.bytes.size();
    if (captured < kMinFrame) return 0;
    const uint8_t* f = frame.bytes.data();
    // What was captured bounds every read, whatever the wire length claims.
    const size_t length = std::min<size_t>(frame.wireLength, captured);
    if (f[1] != 0x23 || f[2] != 0xFC || f[3] != 0x98) return 0;
    if (!NetPacketHeader::ChecksumOk(f, length)) return 0;
    if (!FixedBytesOk(f)) return 0;

    const int32_t bound = learnedBoardByte_.load();
    int32_t expected = bound;
    if (bound < 0) {
        expected = boardIndex_;
        if (f[0] != 0x7B) expected *= 2;
        pcByte_ = f[0];
    }
    const bool anyBoard = bound < 0 && boardIndex_ == -1;
    if (!anyBoard && int32_t(f[6]) != expected) {
        if (bound < 0) NoteSighting(f);
        return 0;
    }
    if (bound < 0 && !Bind(f)) return 0;

    frameReceived_ = 1;
    receivedSourceByte7_ = uint32_t(f[7]) << 24;

    if (length >= kBlockReplyLength && (f[12] & 0x0F) == 0x01 && f[13] == 0x1C && f[14] == 0x00 &&
        f[15] == 0x05) {
        blockReply_.Store(f);
        wake.SetKind(ReceiveSignal::kBlockReply);
    }
    const uint8_t type = f[15];
    if (type == NetPacketHeader::kTypeStatus && length >= 64) {
        const uint32_t keyWord = wire::GetBe32(f + 60);
        if (keyWord != 0) UpdatePanelKeys(keyWord);
    }
    if (type == NetPacketHeader::kTypeStatus) {
        if (statusFrameCount_.load() < kMaxStatusFrameCount) ++statusFrameCount_;
        if (length >= 131) {
            std::lock_guard<std::mutex> lock(statusCopyMutex_);
            statusHeaderCopy_.assign(f + 88, f + 131);
        }
    }
    if (type == NetPacketHeader::kTypePrintReturn) {
        NoteAcknowledgement(f, length);
        wake.SetKind(ReceiveSignal::kAcknowledgement);
    } else if (type == NetPacketHeader::kTypeStatus) {
        // A temperature report that reads exactly 100 is dropped before the bookkeeping.
        if (!DecodeStatusFrame(f, length)) return 1;
    }
    NoteFrameAccepted();
    return 1;
}
