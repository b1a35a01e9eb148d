// Head-record reads of a small-core board into the link's memory images, and the per-board check
// that every head's record carries the same settings words as head 0's.
#include "boardlink/link/Cwinpcap.h"

namespace {

constexpr int kBlockBytes = 128;
constexpr int kFirstCheckedWord = 6;
constexpr int kLastCheckedWord = 19;
constexpr int kCheckedHeadCount = 8;

uint16_t Word(const uint8_t* record, int w) { return uint16_t(record[2 * w] | record[2 * w + 1] << 8); }

}  // namespace

void Cwinpcap::ReadEepromHeadRange() {
    if (!IsSmallCoreBoard()) return;
    SendStartPrintMessage();
    for (int32_t a = kWaveHeaderPage; a < kHeadWaveAreaEnd; a += kBlockBytes) ReadEepromBlock(a, WaveImage() + a);
}

void Cwinpcap::ReadHeadRecords() {
    const int32_t heads = GetHeadCount();
    for (int32_t h = 0; h < heads; ++h) {
        const int32_t a = kWaveBlocksAt + kHeadRecordBytes * h;
        // The image holds 64 KB; a head count the board cannot have would run past it.
        if (a + kBlockBytes > int32_t(kImageSize)) break;
        ReadEepromBlock(a, EepromWaveImage() + a);
    }
}

bool Cwinpcap::CheckHeadRecords() {
    if (!IsSmallCoreBoard() || GetHeadCount() != kCheckedHeadCount || IsEightHeadVariant()) return true;
    if (!SupportsWaveUpgrade() || !HasNarrowPulseWidths()) return true;
    ReadHeadRecords();
    const uint8_t* image = EepromWaveImage();
    const uint8_t* first = image + kWaveBlocksAt;
    for (int w = kFirstCheckedWord; w <= kLastCheckedWord; ++w) {
        for (int h = 0; h < kCheckedHeadCount; ++h) {
            if (Word(image + kWaveBlocksAt + kHeadRecordBytes * h, w) != Word(first, w)) {
                headRecordMismatch_ = 1;
                return false;
            }
        }
    }
    headRecordMismatch_ = 0;
    return true;
}
