#include "printdata/ScreenMasks.h"

#include "printdata/PrnHeader.h"
#include "printdata/ThresholdTable.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>

namespace {

struct MaskEntry {
    std::vector<uint8_t> bytes;
    int nIn = 0;
    int nOut = 0;
    uint32_t bpl = 0;
};

MaskEntry g_masks[kScreenMaskChannels];

struct FileGeometry {
    uint32_t width = 0, channels = 0, bpp = 0, yDpi = 0, bpl = 0;
};

bool ReadGeometry(const uint8_t* h, FileGeometry& g) {
    const uint32_t magic = PrnLoadLe32(h);
    if (magic == kPrnMagicVKDR || magic == kPrnMagicDUZI) {
        g.width = PrnLoadLe32(h + 8);
        g.channels = PrnLoadLe32(h + 16);
        g.bpp = PrnLoadLe32(h + 20);
        g.yDpi = PrnLoadLe32(h + 28);
        g.bpl = PrnLoadLe32(h + 36);
        return true;
    }
    if (magic == kPrnMagicFyft || magic == kPrnMagic5555) {
        g.yDpi = PrnLoadLe32(h + 8);
        g.bpl = PrnLoadLe32(h + 12);
        g.width = PrnLoadLe32(h + 20);
        g.channels = PrnLoadLe32(h + 28);
        g.bpp = PrnLoadLe32(h + 32);
        return true;
    }
    return false;
}

}  // namespace

void BuildSplitMaskRow(int32_t row, int32_t plane, uint8_t** rows, int32_t nIn, int32_t nOut) {
    if (nIn < 1 || nOut < 1 || nIn * nOut > kMaxSplitRows || !GetThresholdTable()) return;
    const ScreenGeometry geo = GetScreenGeometry();
    const int bpp = geo.bitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return;
    const int ppb = 8 / bpp;
    const uint8_t top = static_cast<uint8_t>(0xFF00 >> bpp);
    const int step = 65536 / nOut;
    const size_t bytes = std::min<size_t>((geo.widthPixels + ppb - 1) / ppb, geo.bytesPerLine);
    const int count = nIn * nOut;
    uint8_t scratch[kMaxSplitRows];
    for (size_t b = 0; b < bytes; ++b) {
        std::memset(scratch, 0, static_cast<size_t>(count));
        for (int i = 0; i < ppb; ++i) {
            const int x = static_cast<int>(b * ppb + i);
            const int k = ThresholdAt(plane, row, x) / step;
            const uint8_t bits = static_cast<uint8_t>(top >> (i * bpp));
            for (int g = 0; g < nIn; ++g) scratch[g * nOut + (k + g) % nOut] |= bits;
        }
        for (int q = 0; q < count; ++q) *rows[q]++ = scratch[q];
    }
}

bool BuildScreenMasks(const std::string& prnPath, uint32_t baseResolution, const std::string& folder,
                      int32_t nOut, bool fillFifth) {
    std::ifstream in(prnPath, std::ios::binary);
    if (!in) return false;
    uint8_t header[kPrnHeaderSize] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    FileGeometry geo;
    if (in.gcount() < static_cast<std::streamsize>(kPrnLegacyHeaderSize) || !ReadGeometry(header, geo))
        return false;
    if (baseResolution == 0 || geo.channels == 0 || geo.channels > kScreenMaskChannels || geo.bpl == 0 ||
        geo.bpp == 0 || geo.bpp > 8)
        return false;
    const int nIn = static_cast<int>(geo.yDpi / baseResolution);
    if (nIn < 1 || nOut < 1 || nIn * nOut > kMaxSplitRows) return false;

    // A table that cannot be loaded would send every dot to one line: refuse instead.
    if (!LoadThresholdTable(static_cast<uint8_t>(geo.bpp), geo.bpl, geo.width, folder)) return false;
    const size_t rowsPerBlock = static_cast<size_t>(nIn) * nOut;
    try {
        for (uint32_t ch = 0; ch < geo.channels; ++ch) {
            MaskEntry& e = g_masks[ch];
            e.bytes.assign(rowsPerBlock * geo.bpl * kThresholdPeriod, 0);
            e.nIn = nIn;
            e.nOut = nOut;
            e.bpl = geo.bpl;
            if (!GetThresholdTable()) continue;
            uint8_t* rows[kMaxSplitRows];
            for (int j = 0; j < kThresholdPeriod; ++j) {
                for (size_t q = 0; q < rowsPerBlock; ++q)
                    rows[q] = e.bytes.data() + (j * rowsPerBlock + q) * geo.bpl;
                BuildSplitMaskRow(j, static_cast<int32_t>(ch + 8), rows, nIn, nOut);
            }
        }
    } catch (const std::bad_alloc&) {
        FreeScreenMasks(static_cast<int32_t>(geo.channels));
        return false;
    }
    // A fifth (white or varnish) channel is not split: every output line gets all its input lines.
    if (fillFifth && geo.channels == 5) std::fill(g_masks[4].bytes.begin(), g_masks[4].bytes.end(), uint8_t{0xFF});
    return true;
}

bool ApplyScreenMasks(const uint8_t* in, uint8_t* out, uint32_t bytesPerLine, uint32_t channels, int32_t nIn,
                      int32_t nOut, int32_t group) {
    if (nIn < 1 || nOut < 1 || nIn > kMaxSplitLines || nOut > kMaxSplitLines) return false;
    const size_t bpl = bytesPerLine;
    std::memset(out, 0, static_cast<size_t>(nOut) * channels * bpl);
    const int block = ((group % kThresholdPeriod) + kThresholdPeriod) % kThresholdPeriod;
    const size_t words = bpl / 4;
    for (uint32_t ch = 0; ch < channels && ch < static_cast<uint32_t>(kScreenMaskChannels); ++ch) {
        const MaskEntry& e = g_masks[ch];
        // Masks built for another split or line length would not line up: the channel stays empty.
        if (e.bytes.empty() || e.nIn != nIn || e.nOut != nOut || e.bpl != bytesPerLine) continue;
        const uint8_t* masks = e.bytes.data() + static_cast<size_t>(block) * nIn * nOut * bpl;
        for (int r = 0; r < nOut; ++r) {
            uint8_t* dst = out + (static_cast<size_t>(r) * channels + ch) * bpl;
            for (int g = 0; g < nIn; ++g) {
                const uint8_t* src = in + (static_cast<size_t>(g) * channels + ch) * bpl;
                const uint8_t* mask = masks + (static_cast<size_t>(g) * nOut + r) * bpl;
                for (size_t w = 0; w < words; ++w) {
                    uint32_t a, m, o;
                    std::memcpy(&a, src + 4 * w, 4);
                    std::memcpy(&m, mask + 4 * w, 4);
                    std::memcpy(&o, dst + 4 * w, 4);
                    o |= a & m;
                    std::memcpy(dst + 4 * w, &o, 4);
                }
                for (size_t i = words * 4; i < bpl; ++i) dst[i] |= static_cast<uint8_t>(src[i] & mask[i]);
            }
        }
    }
    return true;
}

void FreeScreenMasks(int32_t count) {
    for (int ch = 0; ch < count && ch < kScreenMaskChannels; ++ch) {
        g_masks[ch].bytes.clear();
        g_masks[ch].bytes.shrink_to_fit();
        g_masks[ch].nIn = g_masks[ch].nOut = 0;
    }
}

const std::vector<uint8_t>& ScreenMaskBytes(int channel) {
    static const std::vector<uint8_t> none;
    if (channel < 0 || channel >= kScreenMaskChannels) return none;
    return g_masks[channel].bytes;
}
