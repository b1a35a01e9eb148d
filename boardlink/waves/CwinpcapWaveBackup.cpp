// Enciphered copies of a board's waveforms under the data root, and the repair of a small-core
// board's point-type block from its copy.
#include <cstring>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "common/ConfigFiles.h"
#include "common/DataCipher.h"
#include "common/FileIO.h"
#include "common/Paths.h"

namespace {

constexpr int kWrite = 64;
constexpr int kPage = 128;

}  // namespace

std::string Cwinpcap::GetWaveBackupFolder() { return GetSystemDrive() + "temp/Wfm/"; }

std::string Cwinpcap::GetTotalWaveBackupPath() const {
    return GetWaveBackupFolder() + std::to_string(boardId_.load()) + ".wfm";
}

// Board 3 with point type 2 gives 3_2.wfm, beside 3.wfm for the whole set, so boards do not
// overwrite each other's copies.
std::string Cwinpcap::GetPointWaveBackupPath(int32_t pointType) const {
    return GetWaveBackupFolder() + std::to_string(boardId_.load()) + "_" + std::to_string(pointType) + ".wfm";
}

void Cwinpcap::SaveTotalWave(const uint8_t* image) {
    WriteLog(2481, "SaveTotalWave");
    // The copy begins at the header page: 8 heads give 13 blocks of 512 bytes plus 128, 6784 in
    // all, cut to what the image holds behind that page.
    size_t length = size_t(5 + waveHeadsPerBoard_) * kWaveBlockBytes + kPage;
    length = std::min(length, kImageSize - kWaveHeaderPage);
    // Enciphering works in place, so it runs on a copy and the link's image stays readable.
    std::vector<uint8_t> copy(image + kWaveHeaderPage, image + kWaveHeaderPage + length);
    AesEncryptBuffer(copy.data(), int(copy.size()));
    // A missing folder makes the copy fail silently.
    WriteBinaryFile(GetTotalWaveBackupPath(), copy.data(), int32_t(copy.size()));
}

void Cwinpcap::SaveTotalWave() { SaveTotalWave(EepromWaveImage()); }

void Cwinpcap::SavePointWave(int32_t pointType, const uint8_t* block) {
    std::vector<uint8_t> copy(block, block + kWaveBlockBytes);
    AesEncryptBuffer(copy.data(), int(copy.size()));
    WriteBinaryFile(GetPointWaveBackupPath(pointType), copy.data(), int32_t(copy.size()));
}

// Returns 1 when the caller may read the block again, 0 when there is no usable copy. A board type
// above 1 gives 1 without any write.
uint8_t Cwinpcap::RestoreWaveFromFile(int32_t attempt) {
    (void)attempt;
    if (ReadBoardType() > 1) return 1;
    const int32_t p = GetPointType();
    if (p < 0 || kWaveBlocksAt + size_t(p + 1) * kWaveBlockBytes > kImageSize) return 0;
    const std::string path = GetPointWaveBackupPath(p);
    if (!FileExists(path)) return 0;
    int32_t length = 0;
    std::unique_ptr<char[]> data = ReadBinaryFile(path, length);
    // A shorter file would make the copy below read past its end.
    if (!data || length < kWaveBlockBytes) return 0;
    uint8_t block[kWaveBlockBytes];
    std::memcpy(block, data.get(), kWaveBlockBytes);
    AesDecryptBuffer(block, kWaveBlockBytes);
    const int32_t address = kWaveBlocksAt + p * kWaveBlockBytes;
    uint8_t* staging = StagingImage();
    std::memcpy(staging + address, block, kWaveBlockBytes);
    WriteLog(2513, "restore point type " + std::to_string(p) + " from its copy");
    SendStartPrintMessage();
    // Eight writes of 64 bytes cover the block, which lies in the staging image at the same offset
    // as in the EEPROM.
    for (int at = 0; at < kWaveBlockBytes; at += kWrite) WriteEepromPage64(address + at, staging, 0, nullptr, 0);
    return 1;
}
