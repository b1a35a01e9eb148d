// A waveform file or package as one board's block list (one block per head, then five common
// ones), the head blocks shifted to the head voltages, and the re-adjustment of the kept list to
// new head voltages.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "common/WaveVoltage.h"
#include "common/WaveformFile.h"

namespace {

constexpr int kCommonBlocks = 5;
constexpr int kPointTypes = 4;

double ReadVoltage(double* table, int index) {
    return std::atomic_ref<double>(table[index]).load();
}

std::string Fixed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

}  // namespace

// Maps a table count onto the fixed layout. The order of the tests matters: with 4 total heads, 4
// tables are taken by point type and 5 as one per head plus a common one. On false, blocks is left
// alone.
bool Cwinpcap::BuildWaveSetBlocks(const std::vector<Waveform>& t, std::vector<Waveform>& blocks, bool& forceBase) {
    const int n = int(t.size());
    const int heads = GetHeadCount();
    const int total = waveHeadsPerBoard_;
    const int first = headOffset_.load();
    const int p = GetPointType();
    std::vector<Waveform> out;
    // One leading common block, then the four that BuildVoltageWaveList picks by point type.
    auto common = [&](const Waveform& a, const Waveform& b, const Waveform& c, const Waveform& d, const Waveform& e) {
        for (const Waveform* w : {&a, &b, &c, &d, &e}) out.push_back(*w);
    };
    auto pointTable = [&](int rows) { return p >= 0 && p < rows; };
    forceBase = false;
    if (n == 1) {
        out.assign(size_t(heads), t[0]);
        common(t[0], t[0], t[0], t[0], t[0]);
    } else if (n == 2) {
        out.assign(size_t(heads), t[0]);
        common(t[1], t[0], t[0], t[0], t[0]);
    } else if (n == 4) {
        if (!pointTable(4)) return false;
        // Point type 2 gives every head t[2], then the common blocks t[2], t[0], t[1], t[2], t[3].
        out.assign(size_t(heads), t[size_t(p)]);
        common(t[size_t(p)], t[0], t[1], t[2], t[3]);
    } else if (n == total + 1 && n > 1) {
        // The last table is no head table, so the heads must end before it: 9 tables, offset 4 and
        // 4 heads take t[4] to t[7], with t[8] as the leading common block.
        if (first < 0 || first + heads > n - 1) return false;
        for (int h = 0; h < heads; ++h) out.push_back(t[size_t(first + h)]);
        common(t[size_t(n - 1)], t[0], t[0], t[0], t[0]);
        forceBase = true;
    } else if (n == 5) {
        if (!pointTable(kPointTypes)) return false;
        out.assign(size_t(heads), t[size_t(p)]);
        common(t[4], t[0], t[1], t[2], t[3]);
    } else if (n == total && n > 0) {
        if (first < 0 || first + heads > n) return false;
        for (int h = 0; h < heads; ++h) out.push_back(t[size_t(first + h)]);
        common(t[0], t[0], t[0], t[0], t[0]);
    } else {
        return false;
    }
    blocks = std::move(out);
    return true;
}

// An empty path without package tables is no work and counts as success. Package tables take
// precedence over the path.
bool Cwinpcap::DownloadWaveSet(const std::string& path, double* progress, const std::vector<Waveform>* packageTables) {
    if (path.empty() && packageTables == nullptr) return true;
    std::vector<Waveform> tables;
    if (packageTables != nullptr) {
        tables = *packageTables;
    } else {
        tables = LoadWaveforms(path);
        // Only a file resets the header values here; package tables leave them as they are.
        SetWaveHeader(0xFFFF, 0xFFFF, 0xFFFFFFFFu);
    }
    WriteLog(2160, " wave_data.size :" + std::to_string(tables.size()));
    std::vector<Waveform> blocks;
    bool forceBase = false;
    if (!BuildWaveSetBlocks(tables, blocks, forceBase)) {
        WriteLog(2161, "no block list for " + std::to_string(tables.size()) + " tables");
        return false;
    }
    double* voltages = GetVoltageTable();
    if (voltages == nullptr) {
        WriteLog(2161, "no head voltages for the waveform set");
        return false;
    }
    const int heads = GetHeadCount();
    for (int h = 0; h < heads; ++h) {
        const double volts = ReadVoltage(voltages, h);
        Waveform adjusted;
        const WaveAdjust result = AdjustWaveVoltage(adjusted, blocks[size_t(h)], volts, forceBase);
        if (result != WaveAdjust::Done) {
            // A head block left at another voltage would drive the head wrongly: send nothing.
            WriteLog(2162, "head " + std::to_string(h) + " at " + Fixed(volts) + " V: " + WaveAdjustText(result));
            return false;
        }
    }
    // The flash is written only after the EEPROM succeeded, and both must succeed.
    const bool eeprom = DownloadWaveToEeprom(blocks, progress);
    const bool flash = eeprom && DownloadWaveToFlash(blocks, progress) != 0;
    return eeprom && flash;
}

void Cwinpcap::CopyWaveImage(const uint8_t* source, int32_t length) {
    if (source == nullptr || length <= 0) return;
    const size_t room = kImageSize - size_t(kWaveBlocksAt);
    const size_t n = std::min(size_t(length), room);
    uint8_t* at = StagingImage() + kWaveBlocksAt;
    std::memcpy(at, source, n);
    constexpr size_t kTableBytes = size_t(kCommonBlocks) * kWaveBlockBytes;
    // Swaps the byte pairs of the first 2560 bytes only; testing i + 1 leaves an odd last byte in
    // place.
    for (size_t i = 0; i + 1 < std::min(n, kTableBytes); i += 2) std::swap(at[i], at[i + 1]);
}

// An empty out means that there is no new list: no kept one, no block for the point type, or no
// change. The kept list itself is not altered.
void Cwinpcap::BuildVoltageWaveList(std::vector<Waveform>& out, int32_t pointType, int32_t percentForAll,
                                    const std::vector<int>* perHead) {
    out.clear();
    const int32_t p = pointType == -1 ? GetPointType() : pointType;
    const std::vector<Waveform> list = GetFullWaveforms();
    if (list.empty()) return;
    const int32_t common = commonOffset_.load();
    // With the common blocks at 8, point type 2 names block 8 + 1 + 2 = 11; 64 bits keep the sum
    // from overflowing.
    const int64_t pointBlock = int64_t(common) + 1 + p;
    if (p < 0 || p >= kPointTypes || pointBlock < 0 || size_t(pointBlock) >= list.size()) {
        WriteLog(2163, "no common block for point type " + std::to_string(p));
        return;
    }
    double* voltages = GetVoltageTable();
    std::vector<Waveform> result = list;
    int j = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        // Common blocks are passed by without advancing j, so j numbers heads only: with them at 8
        // to 12, block 13 is head 8.
        if (int64_t(i) >= common && int64_t(i) < int64_t(common) + kCommonBlocks) continue;
        const double current = voltages != nullptr && j < kSharedVoltageCount ? ReadVoltage(voltages, j) : 0.0;
        WriteLogJoined(std::to_string(j), " 电压:", Fixed(current));
        // A block without a base voltage is replaced by the point type's common block before the
        // adjustment.
        Waveform copy = WaveHasBaseVoltage(list[i]) ? list[i] : list[size_t(pointBlock)];
        double target = current;
        // A per-head value wins over the one for all, and that over the voltage table; 60 becomes
        // 60 / 2.5 = 24 V.
        if (percentForAll != -1) target = percentForAll / 2.5;
        if (perHead != nullptr && size_t(j) < perHead->size()) target = (*perHead)[size_t(j)] / 2.5;
        Waveform adjusted;
        // A head that cannot be adjusted keeps its block from the list, and the others go on.
        const WaveAdjust r = AdjustWaveVoltage(adjusted, copy, target, false);
        if (r == WaveAdjust::Done)
            result[i] = adjusted;
        else
            WriteLog(2162, "head " + std::to_string(j) + " at " + Fixed(target) + " V: " + WaveAdjustText(r));
        ++j;
    }
    if (result != list) out = std::move(result);
}
