// The received-frame dispatcher of a board link: acceptance, binding and link bookkeeping.
#include "boardlink/Cwinpcap.h"
#include "boardlink/NetPacketHeader.h"

namespace {
constexpr size_t kMinFrame = 16;

bool FixedBytesOk(const uint8_t* f) {
    return f[1] == 0x23 && f[2] == 0xFC && f[3] == 0x98 && f[4] == 0x10 && f[5] == 0x99 &&
           f[8] == 0x56 && f[9] == 0x78 && f[10] == 0x9A && f[11] == 0xBC;
}
}  // namespace

uint8_t Cwinpcap::HandleReceivedFrame(const RawFrame& frame) {
    const size_t captured = frame.bytes.size();
    if (captured < kMinFrame) return 0;
    const uint8_t* f = frame.bytes.data();
    // The sum runs over what was captured: a wire length beyond it cannot be checked.
    const size_t sumLength = frame.wireLength < captured ? frame.wireLength : captured;
    if (f[1] != 0x23 || f[2] != 0xFC || f[3] != 0x98) return 0;
    if (!NetPacketHeader::ChecksumOk(f, sumLength)) return 0;
    if (!FixedBytesOk(f)) return 0;

    const int32_t bound = learnedBoardByte_.load();
    int32_t expected = bound;
    if (bound < 0) {
        expected = boardIndex_;
        if (f[0] != 0x7B) expected *= 2;
        pcByte_ = f[0];
    }
    const bool anyBoard = bound < 0 && boardIndex_ == -1;
    if (!anyBoard && int32_t(f[6]) != expected) return 0;

    if (bound < 0) {
        pcWord_ = 0x2300BC9Au | (uint32_t(f[0]) << 16);
        learnedBoardByte_ = f[6];
    }

    frameReceived_ = 1;
    receivedSourceByte7_ = uint32_t(f[7]) << 24;
    NoteFrameAccepted();
    return 1;
}
