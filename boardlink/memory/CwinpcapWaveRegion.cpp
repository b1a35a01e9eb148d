// The waveform region of a small-core board's EEPROM (10112..12799) between the board and the
// link's first image: the copy to another board and the read with its CRC check.
#include <cstring>

#include "boardlink/link/Cwinpcap.h"
#include "common/Crc.h"

namespace {

constexpr int32_t kPageBytes = 64;
constexpr int32_t kReadBytes = 128;
constexpr int32_t kHeaderFrom = 10228;
constexpr int32_t kHeaderBytes = 12;
constexpr int kWordCount = 1280;

}  // namespace

void Cwinpcap::WriteEepromHeadRange(const uint8_t* image) {
    if (image == nullptr || !IsSmallCoreBoard()) return;
    SendStartPrintMessage();
    for (int32_t a = kWaveHeaderPage; a < kHeadWaveAreaEnd; a += kPageBytes) WriteEepromPage64(a, image, 0, nullptr, 0);
}

bool Cwinpcap::ReadEepromWaveRegion() {
    if (!IsSmallCoreBoard()) return false;
    SendStartPrintMessage();
    uint8_t* image = WaveImage();
    for (int32_t a = kWaveHeaderPage; a < kHeadWaveAreaEnd; a += kReadBytes) ReadEepromBlock(a, image + a);
    // The words are stored big-endian; the sum runs over them in host (little-endian) order.
    uint8_t words[kWordCount * 2];
    for (int i = 0; i < kWordCount; ++i) {
        words[2 * i] = image[kWaveBlocksAt + 2 * i + 1];
        words[2 * i + 1] = image[kWaveBlocksAt + 2 * i];
    }
    const uint8_t* c = image + kWaveCrcAt;
    const uint32_t stored = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    if (Crc32(0, words, sizeof words) == stored) return true;
    std::memset(image + kHeaderFrom, 0xFF, kHeaderBytes);
    return false;
}
