// The waveform set stored on a board: read back into the link's images and tested (block count,
// CRC-32 of the blocks, CRC-32 of the five common blocks), and the state flags the checks leave.
#include <cstring>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/WireBytes.h"
#include "common/Crc.h"

namespace {

constexpr int kCommonBlocks = 5;
constexpr int kTableBytes = kCommonBlocks * kWaveBlockBytes;  // 2560
constexpr int kReadBytes = 128;
constexpr uint32_t kParamFlashLimit = 0x10000;  // offsets of the parameter flash

uint16_t HeaderCount(const uint8_t* header) { return uint16_t(header[0] | (header[1] << 8)); }
uint32_t HeaderLe32(const uint8_t* header, int at) {
    return uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 | uint32_t(header[at + 2]) << 16 |
           uint32_t(header[at + 3]) << 24;
}

}  // namespace

// The layout set here steers the later checks: with 8 total heads, board 1 must hold 5 + 8 = 13
// blocks.
void Cwinpcap::SetHeadLayout(int32_t headOffset, int32_t totalHeads, int32_t commonOffset, double* voltage) {
    headOffset_ = headOffset;
    waveHeadsPerBoard_ = totalHeads;
    commonOffset_ = commonOffset;
    SetVoltageTable(voltage);
}

std::array<uint8_t, Cwinpcap::kWaveHeaderBytes> Cwinpcap::GetWaveHeaderCopy() const {
    std::lock_guard<std::mutex> guard(waveMutex_);
    return waveHeaderCopy_;
}

void Cwinpcap::SetWaveHeaderCopy(const uint8_t* header) {
    std::lock_guard<std::mutex> guard(waveMutex_);
    // A header of all 0xFF stands for no verified set.
    if (header == nullptr)
        waveHeaderCopy_.fill(0xFF);
    else
        std::memcpy(waveHeaderCopy_.data(), header, kWaveHeaderBytes);
}

std::vector<Waveform> Cwinpcap::GetFullWaveforms() const {
    std::lock_guard<std::mutex> guard(waveMutex_);
    return fullWaveforms_;
}

std::vector<Waveform> Cwinpcap::GetHeadWaveforms() const {
    std::lock_guard<std::mutex> guard(waveMutex_);
    return headWaveforms_;
}

uint8_t Cwinpcap::CheckWaveTableCrc(const uint8_t* table, const uint8_t* header) {
    // Common blocks 1-4 first, then block 0; every word little-endian.
    uint8_t ordered[kTableBytes];
    std::memcpy(ordered, table + kWaveBlockBytes, kTableBytes - kWaveBlockBytes);
    std::memcpy(ordered + kTableBytes - kWaveBlockBytes, table, kWaveBlockBytes);
    // The blocks hold their words high byte first, so each pair is swapped before the CRC is
    // taken.
    for (int i = 0; i < kTableBytes; i += 2) std::swap(ordered[i], ordered[i + 1]);
    return Crc32(0, ordered, kTableBytes) == HeaderLe32(header, 8) ? 1 : 0;
}

// Serves board 1, which keeps the whole set, and small-core boards; others return 1 at once. A
// failed read returns the previous verdict, although parts of the image may already be new.
uint8_t Cwinpcap::LoadWaveTableImage() {
    const bool smallCore = IsSmallCoreBoard() != 0;
    const bool first = boardNumber_ == 1;
    if (!smallCore && !first) return 1;
    if (first) {
        std::lock_guard<std::mutex> guard(waveMutex_);
        // Emptied before the first read, so a failed load leaves no waveforms of an earlier set
        // for BuildVoltageWaveList.
        fullWaveforms_.clear();
    }
    uint8_t* image = EepromWaveImage();
    const uint8_t* header = image + kWaveHeaderAt;
    // A board that cannot be read keeps its earlier state.
    if (!ReadEepromBlock(kWaveHeaderPage, image + kWaveHeaderPage)) return waveTableValid_.load();
    const int count = HeaderCount(header);
    // Tested before the loop, since this count decides how far the reads below fill the image.
    if (count > kMaxStoredWaveBlocks) {
        // No set stored: the image reads blank; the header copy is left as it is.
        std::memset(image, 0xFF, kImageSize);
        waveTableValid_ = 0;
    } else {
        // Four reads of 128 bytes per block, 52 for a set of 13.
        for (int at = 0; at < count * kWaveBlockBytes; at += kReadBytes)
            if (!ReadEepromBlock(kWaveBlocksAt + at, image + kWaveBlocksAt + at)) return waveTableValid_.load();
        const int expected = first ? kCommonBlocks + waveHeadsPerBoard_ : GetWaveBlockCount();
        const uint8_t* blocks = image + kWaveBlocksAt;
        // The count is compared first; the CRC then covers all blocks, not the header.
        if (count != expected || Crc32(0, blocks, size_t(count) * kWaveBlockBytes) != HeaderLe32(header, 12)) {
            // A wrong count or a corrupted block: the stored table is not usable.
            SetWaveHeaderCopy(nullptr);
            waveTableValid_ = 0;
        } else {
            SetWaveHeaderCopy(header);
            if (first) {
                SaveTotalWave(image);
                std::vector<Waveform> waves;
                for (int k = 0; k < count; ++k) waves.push_back(WaveformFromBlock(blocks + k * kWaveBlockBytes));
                std::lock_guard<std::mutex> guard(waveMutex_);
                fullWaveforms_ = std::move(waves);
            }
            // The common blocks follow the per-head blocks.
            const uint8_t* table = blocks + (count - kCommonBlocks) * kWaveBlockBytes;
            // This second CRC decides only about the header copy; with 13 blocks it covers blocks
            // 8 to 12. The set itself has already passed the CRC over all blocks.
            SetWaveHeaderCopy(CheckWaveTableCrc(table, header) ? header : nullptr);
            waveTableValid_ = 1;
        }
    }
    // GetWaveId and the small-core loader work on WaveImage, so it gets the result too, blank or
    // not.
    if (smallCore) std::memcpy(WaveImage(), image, kImageSize);
    return waveTableValid_.load();
}

// On flash boards the return value is 1 even after a failed check; the verdict is in
// storedWaveValid_. Only the small-core route can return 0.
uint8_t Cwinpcap::LoadBoardWaveform(int32_t pointType, int32_t attempt) {
    if (!SupportsWaveUpgrade()) return 1;
    if (IsSmallCoreBoard()) {
        if (HasNarrowPulseWidths()) return 1;
        return LoadSmallCoreWaveform(pointType, attempt);
    }
    const int m = boardNumber_ == 1 ? kCommonBlocks + waveHeadsPerBoard_ : GetWaveBlockCount();
    const uint32_t base = waveFlashOffset_;
    // The header page follows the blocks, hence m + 1: 13 blocks put it at base + 6656, and the
    // room is tested up to base + 7168.
    if (m <= 0 || base + uint32_t(m + 1) * kWaveBlockBytes > kParamFlashLimit ||
        kWaveBlocksAt + size_t(m) * kWaveBlockBytes > kImageSize)
        return 1;
    uint8_t* image = WaveImage();
    const uint8_t* header = image + kWaveHeaderAt;
    if (!ReadFlashBlock(int32_t(base) + m * kWaveBlockBytes, image + kWaveHeaderPage)) return 1;
    if (HeaderCount(header) != m) {
        SetWaveHeaderCopy(nullptr);
        std::memset(image, 0xFF, kImageSize);
        storedWaveValid_ = 0;
        return 1;
    }
    // A failed read leaves storedWaveValid_ as it was.
    for (int at = 0; at < m * kWaveBlockBytes; at += kReadBytes)
        if (!ReadFlashBlock(int32_t(base) + at, image + kWaveBlocksAt + at)) return 1;
    const uint8_t* blocks = image + kWaveBlocksAt;
    if (Crc32(0, blocks, size_t(m) * kWaveBlockBytes) != HeaderLe32(header, 12)) {
        std::memset(image, 0xFF, kImageSize);
        storedWaveValid_ = 0;
        return 1;
    }
    const uint8_t* table = blocks + (m - kCommonBlocks) * kWaveBlockBytes;
    SetWaveHeaderCopy(CheckWaveTableCrc(table, header) ? header : nullptr);
    storedWaveValid_ = 1;
    return 1;
}

// Point type -1 asks the board. A bad block is rewritten from its saved copy and loaded once more:
// starting from attempt 0, the first failure raises it to 1 and retries, the second raises it to 2
// and gives up.
uint8_t Cwinpcap::LoadSmallCoreWaveform(int32_t pointType, int32_t attempt) {
    if (!IsSmallCoreBoard()) return 1;
    const int32_t p = pointType == -1 ? GetPointType() : pointType;
    uint8_t* image = WaveImage();
    // A point type the board reports outside its EEPROM names no block.
    if (p < 0 || kWaveBlocksAt + size_t(p + 1) * kWaveBlockBytes > kImageSize) {
        WriteLog(2512, "point type " + std::to_string(p) + " out of range");
        std::memset(image, 0xFF, kWaveBlockBytes);
        return 0;
    }
    const int32_t address = kWaveBlocksAt + p * kWaveBlockBytes;
    for (int at = 0; at < kWaveBlockBytes; at += kReadBytes)
        if (!ReadEepromBlock(address + at, image + address + at)) return 0;
    // The block is tested at the start of the image, and the failure path blanks only that place.
    std::memcpy(image, image + address, kWaveBlockBytes);
    if (IsWaveBlockValid(image)) {
        // Only a block that passed the test replaces the saved copy.
        SavePointWave(p, image);
        return 1;
    }
    ++attempt;
    if (attempt < 2 && RestoreWaveFromFile(attempt)) return LoadBoardWaveform(pointType, attempt);
    std::memset(image, 0xFF, kWaveBlockBytes);
    return 0;
}

// Only flash boards with narrow pulse widths are judged by the stored flag; the rest pass as
// valid.
uint8_t Cwinpcap::IsWaveformValid() {
    if (SupportsWaveUpgrade() && HasNarrowPulseWidths() && !IsSmallCoreBoard()) return storedWaveValid_.load();
    return 1;
}

uint8_t Cwinpcap::IsWaveTableValid() {
    if (SupportsWaveUpgrade() && HasNarrowPulseWidths() && (IsSmallCoreBoard() || boardNumber_ == 1))
        return waveTableValid_.load();
    return 1;
}

// The id is the second 16-bit word of a block, hence offset 2. Which block depends on the board:
// the first of the stored set, the one of the point type, or the one at the image start.
uint16_t Cwinpcap::GetWaveId() {
    const uint8_t* image = WaveImage();
    if (HasNarrowPulseWidths()) return wire::GetBe16(image + kWaveBlocksAt + 2);
    if (IsSmallCoreBoard()) {
        const int32_t p = GetPointType();
        if (p >= 0 && kWaveBlocksAt + size_t(p + 1) * kWaveBlockBytes <= kImageSize)
            return wire::GetBe16(image + kWaveBlocksAt + p * kWaveBlockBytes + 2);
        return 0xFFFF;
    }
    return wire::GetBe16(image + 2);
}
