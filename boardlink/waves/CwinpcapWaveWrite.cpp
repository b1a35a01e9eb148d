// Writing a waveform set into a board: the download image (header page and blocks), the parameter
// flash of ordinary boards, the EEPROM waveform area of board 1 and small-core boards, and the
// point-type blocks of small-core boards from a waveform file.
#include <cstring>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/LockFrame.h"
#include "common/Crc.h"
#include "common/ScopedLock.h"
#include "common/WaveformFile.h"

namespace {

constexpr int kCommonBlocks = 5;
constexpr int kPage = 128;
// Two writes fill one 128-byte page, so each page read back below checks the result of two writes.
constexpr int kWrite = 64;
constexpr int32_t kFlashTriggerOffset = 4096;
constexpr uint32_t kParamFlashLimit = 0x10000;

// Stores the low byte first whatever the byte order of the host: 0x1234 becomes 34 12.
void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Blocks that fit in a board image after the header page.
constexpr size_t kMaxImageBlocks = (Cwinpcap::kImageSize - Cwinpcap::kWaveBlocksAt) / kWaveBlockBytes;

}  // namespace

// Fills the block area from the waveforms, cutting a longer set to what the image holds, then
// writes the block count at header offset 0 and the check value at offset 12. The other header
// fields belong to SetWaveHeader and are not touched here.
void Cwinpcap::BuildWaveImage(const std::vector<Waveform>& waves) {
    uint8_t* image = DownloadImage();
    const size_t n = std::min(waves.size(), kMaxImageBlocks);
    for (size_t k = 0; k < n; ++k) {
        const WaveBlock block = WaveformToBlock(waves[k]);
        std::memcpy(image + kWaveBlocksAt + k * kWaveBlockBytes, block.data(), kWaveBlockBytes);
    }
    PutLe16(image + kWaveHeaderAt, uint16_t(n));
    // Computed after the copy and over the n blocks just placed, so remains of an earlier, longer
    // set behind them do not count.
    PutLe32(image + kWaveHeaderAt + 12, Crc32(0, image + kWaveBlocksAt, n * kWaveBlockBytes));
}

// Fills offsets 2, 4 and 8 of the same header that BuildWaveImage writes at 0 and 12; the two
// never overwrite each other's fields.
void Cwinpcap::SetWaveHeader(uint16_t id, uint16_t version, uint32_t tableCheck) {
    uint8_t* header = DownloadImage() + kWaveHeaderAt;
    PutLe16(header + 2, id);
    PutLe16(header + 4, version);
    PutLe32(header + 8, tableCheck);
    SetWaveHeaderCopy(header);
}

// Appends to `out` without clearing it. Board 1 gets the whole list; other boards get one entry
// per head first, then the common entries. With head offset 8, common offset 0 and two heads,
// entries 13 and 14 come first, followed by 0 to 4.
void Cwinpcap::SelectWaveBlocks(const std::vector<Waveform>& full, std::vector<Waveform>& out) {
    if (boardNumber_ == 1) {
        out.insert(out.end(), full.begin(), full.end());
        return;
    }
    // Entries past the end of the list are skipped.
    auto take = [&](int64_t i) {
        if (i >= 0 && size_t(i) < full.size()) out.push_back(full[size_t(i)]);
    };
    const int32_t heads = GetHeadCount();
    // The sum is made in 64 bits, so a large offset ends up out of range and is skipped instead of
    // wrapping.
    for (int32_t h = 0; h < heads; ++h) take(int64_t(kCommonBlocks) + headOffset_.load() + h);
    for (int c = 0; c < kCommonBlocks; ++c) take(int64_t(commonOffset_.load()) + c);
}

// Rebuilds the head list from the full list by leaving out the common entries: with common offset
// 0, entries 0 to 4 drop out and the rest keep their order. It locks waveMutex_ itself, so a
// caller must not hold that mutex.
void Cwinpcap::KeepHeadWaveforms() {
    const int32_t common = commonOffset_.load();
    {
        std::lock_guard<std::mutex> guard(waveMutex_);
        headWaveforms_.clear();
        for (size_t i = 0; i < fullWaveforms_.size(); ++i)
            if (int32_t(i) < common || int32_t(i) >= common + kCommonBlocks) headWaveforms_.push_back(fullWaveforms_[i]);
    }
    storedWaveValid_ = 1;
}

// The blocks go to the start of the flash area and the header page directly behind them: three
// blocks put the header at base + 3 * kWaveBlockBytes. Small-core boards have nothing to do here
// and report success.
uint8_t Cwinpcap::DownloadWaveToFlash(const std::vector<Waveform>& waves, double* progress) {
    if (IsSmallCoreBoard()) return 1;
    // Held until the last page is read back, so no other holder of this lock can write between
    // these writes and their check.
    ScopedLock download(&waveDownloadLock_);
    const int n = int(waves.size());
    const int32_t base = int32_t(waveFlashOffset_);
    // The extra block in n + 1 leaves room for the header behind the set.
    if (n == 0 || size_t(n) > kMaxImageBlocks || uint32_t(base) + uint32_t(n + 1) * kWaveBlockBytes > kParamFlashLimit) {
        WriteLog(3270, "waveform set of " + std::to_string(n) + " blocks does not fit");
        return 0;
    }
    BuildWaveImage(waves);
    SendStartPrintMessage();
    const uint8_t* image = DownloadImage();
    const int32_t headerOffset = base + n * kWaveBlockBytes;
    // A write the board does not take ends the download; the check that follows sees the set invalid.
    for (int h = 0; h < kPage; h += kWrite)
        if (!WriteFlashBlock64(headerOffset + h, image + kWaveHeaderPage + h, 1, progress, 0)) return 0;
    for (int at = 0; at < n * kWaveBlockBytes; at += kWrite)
        if (!WriteFlashBlock64(base + at, image + kWaveBlocksAt + at, 1, progress, 0)) return 0;
    // Read-back starts only after the whole set is written, and the first page that differs fails
    // the download.
    if (!VerifyFlashPage(headerOffset, image + kWaveHeaderPage, 1)) return 0;
    for (int at = 0; at < n * kWaveBlockBytes; at += kPage)
        if (!VerifyFlashPage(base + at, image + kWaveBlocksAt + at, 1)) return 0;
    LogWaveUpdate();
    return 1;
}

// Every board gets its lists and image refreshed, but only board 1 and small-core boards go on to
// the EEPROM writes.
bool Cwinpcap::DownloadWaveToEeprom(const std::vector<Waveform>& waves, double* progress) {
    const int n = int(waves.size());
    if (size_t(n) > kMaxImageBlocks) {
        WriteLog(3270, "waveform set of " + std::to_string(n) + " blocks does not fit");
        return false;
    }
    {
        // The scope ends before KeepHeadWaveforms, which takes the same non-recursive mutex;
        // calling it inside would deadlock.
        std::lock_guard<std::mutex> guard(waveMutex_);
        fullWaveforms_ = waves;
    }
    KeepHeadWaveforms();
    BuildWaveImage(waves);
    SendStartPrintMessage();
    const bool first = boardNumber_ == 1;
    const bool smallCore = IsSmallCoreBoard() != 0;
    if (first) SaveTotalWave(DownloadImage());
    // For the remaining boards the refreshed lists and image are the whole job, so this counts as
    // success.
    if (!first && !smallCore) return true;
    {
        ScopedLock download(&waveDownloadLock_);
        uint8_t* image = DownloadImage();
        const int32_t end = kWaveBlocksAt + n * kWaveBlockBytes;
        // Image offsets double as EEPROM addresses here, which is why the whole image is passed
        // with the address instead of a moved pointer.
        for (int32_t a = kWaveHeaderPage; a < end; a += kWrite)
            if (!WriteEepromPage64(a, image, 0, progress, 0)) return false;
        for (int32_t a = kWaveHeaderPage; a < end; a += kPage)
            if (!VerifyEepromPage(a, image, 0)) return false;
    }
    if (smallCore) LogWaveUpdate();
    return true;
}

// Does more than log: between the two log lines it sends two lock frames to a small-core board, or
// reads a flash block from another board and drops the data.
void Cwinpcap::LogWaveUpdate() {
    const std::string number = std::to_string(boardNumber_);
    WriteLogJoined(" UpdataWave ", number, " Start ");
    if (IsSmallCoreBoard()) {
        SendLockFrame(LockFrame::kCodeRegionA);
        SendLockFrame(LockFrame::kCodeRegionB);
    } else {
        uint8_t unused[kPage];
        ReadFlashBlock(kFlashTriggerOffset, unused);
    }
    WriteLogJoined(" UpdataWave ", number, " End ");
}

// Writes block `a` alone when `single` is set, else blocks 0 to 3, each with the first waveform of
// the file. With an empty path the staging image is sent as it stands. The return value comes from
// the LoadBoardWaveform call at the end.
uint8_t Cwinpcap::SendWaveFiles(const std::string& path, int32_t a, bool single) {
    if (!IsSmallCoreBoard()) return 1;
    // Checked before `a` is turned into an address; without `single` it does not choose the blocks
    // written.
    if (single && (a < 0 || size_t(a) >= kMaxImageBlocks)) return 0;
    std::vector<Waveform> waves;
    if (!path.empty()) {
        WriteLog(2479, "SendWave开始");
        waves = LoadWaveforms(path);
        // A file without a valid table must not overwrite the board's blocks.
        if (waves.empty()) {
            WriteLog(2480, "SendWave: no valid table in the file");
            return 0;
        }
    }
    uint8_t* staging = StagingImage();
    for (int32_t i = single ? a : 0; i <= (single ? a : 3); ++i) {
        const int32_t address = kWaveBlocksAt + i * kWaveBlockBytes;
        if (!waves.empty()) {
            const WaveBlock block = WaveformToBlock(waves.front());
            std::memcpy(staging + address, block.data(), kWaveBlockBytes);
        }
        SendStartPrintMessage();
        for (int at = 0; at < kWaveBlockBytes; at += kWrite) WriteEepromPage64(address + at, staging, 0, nullptr, 0);
    }
    // An `a` of -1 means the board's own point type is asked for.
    const int32_t p = a != -1 ? a : GetPointType();
    WriteLog(2509, "CheckWave开始");
    const uint8_t r = LoadBoardWaveform(p, a);
    WriteLog(2511, "CheckWave结束");
    return r;
}
