/*
 * Thins the two ends of a pass with threshold masks so that neighbouring passes fade into each
 * other. The constructor sizes eight masks, four channels by two sides. The buffer count must be
 * set before feathering, since with none no row is found, and stacked feathering also needs a head
 * layout. Each feathering call rebuilds its channel's masks from the pass number, then walks the
 * rows of both ends and masks them in place; rows outside the buffers or the ramp are skipped.
 * Calls for the same channel overwrite the same masks, so they must not overlap in time.
 */
#include "printdata/FeatherShade.h"

#include "printdata/AndBytes.h"
#include "printdata/HeadLayout.h"
#include "printdata/ThresholdTable.h"

#include <algorithm>
#include <cstring>

BandFeather::BandFeather(int bpp, int rowWidth, int R, int e, int F, const std::string& dataFolder)
    : bpp_(bpp), rowWidth_(rowWidth), rowBytes_((rowWidth * bpp + 31) / 32 * 4), R_(R), e_(e), F_(F)
{
    // Built only to learn the mask stride; it is gone when the constructor ends.
    ThresHold geometry(static_cast<uint8_t>(bpp), F, rowWidth, dataFolder);
    stride_ = geometry.Stride();
    const size_t bytes = static_cast<size_t>(std::max(MaskRows(), 0)) * static_cast<size_t>(stride_);
    for (auto& m : masks_)
        m.assign(bytes, 0);
}

BandFeather::~BandFeather() = default;

// The old flag is tested before it is replaced, so three calls with 1 leave the count at 0, 1 and
// 2.
void BandFeather::SetDrainFlag(uint8_t flag)
{
    if (drainFlag_)
        ++drainCount_;
    drainFlag_ = flag;
}

void BandFeather::SetHeadLayout(const HeadLayout* layout)
{
    // Only the pointer is kept, so the layout must outlive the feathering that uses it.
    layout_ = layout;
    for (auto& dir : ov_)
        dir.fill(0);
    if (!layout)
        return;
    const int heads = std::min(layout->GetHeadCount(), kMaxHeads);
    const int32_t* overlaps = layout->GetOverlapTable();
    for (int x = 0; x < heads; ++x)
        ov_[0][static_cast<size_t>(x)] = ov_[1][static_cast<size_t>(x)] = overlaps[x * layout->GetChannels()];
    // One complete query on the opening thread; the stacked feathering reads only these copies.
    usableRows_ = layout->GetUsableNozzleRows();
    // The group sum and the spreads are by-products of the usable-rows query above, so they have
    // to be read after it.
    maxGroupSum_ = layout->GetMaxGroupSum();
    for (int l = 0; l < 4; ++l)
        groupSpread_[static_cast<size_t>(l)] = layout->GetRowXMax(l);
}

const uint8_t* BandFeather::MaskRow(int channel, int side, int row) const
{
    if (channel < 0 || channel >= kMaskChannels || side < 0 || side > 1 || row < 0 || row >= MaskRows())
        return nullptr;
    return masks_[static_cast<size_t>(channel + 4 * side)].data() + static_cast<size_t>(row) * stride_;
}

FeatherShade::FeatherShade(int bpp, int rowWidth, int R, int e, int F, const std::string& dataFolder)
    : BandFeather(bpp, rowWidth, R, e, F, dataFolder)
{
    if (F != 0)
        thresholds_ = std::make_unique<ThresHold>(static_cast<uint8_t>(bpp), F, rowWidth, dataFolder);
}

FeatherShade::~FeatherShade() = default;

void FeatherShade::BuildMasks(int channel, int startRow, int count, int side)
{
    if (!thresholds_ || channel < 0 || channel >= kMaskChannels)
        return;
    count = std::min(count, MaskRows());
    // The row builders write a whole screen line; give them room for it.
    const size_t scratchBytes = std::max<size_t>(static_cast<size_t>(stride_), GetScreenGeometry().bytesPerLine);
    std::vector<uint8_t> scratch(scratchBytes);
    uint8_t* mask = Mask(channel, side);
    for (int j = 0; j < count; ++j) {
        // The ramp leaves out both extremes: with count 3 the levels are 16383, 32767 and 49151.
        const double v = (1.0 / (count + 1)) * (j + 1) * 65535;
        const uint16_t level = static_cast<uint16_t>(v);
        std::fill(scratch.begin(), scratch.end(), 0);
        // Threshold rows follow the paper, modulo the table period.
        const int row = ((startRow - j) % kThresholdPeriod + kThresholdPeriod) % kThresholdPeriod;
        thresholds_->RowInRange(0, level, row, channel, scratch.data());
        uint8_t* out = mask + static_cast<size_t>(j) * static_cast<size_t>(stride_);
        std::memcpy(out, scratch.data(), static_cast<size_t>(stride_));
        // Side 1 is the inverse, so for the same level and threshold row exactly one of the two
        // sides keeps a given bit.
        if (side == 1)
            for (int b = 0; b < stride_; ++b)
                out[b] = static_cast<uint8_t>(~out[b]);
    }
}

void FeatherShade::ApplyMask(uint8_t* source, uint8_t* destination, int side, int maskRow, int channel)
{
    const uint8_t* mask = MaskRow(channel, side, maskRow);
    if (!mask || !source || !destination)
        return;
    // The shorter of the two row lengths keeps the operation inside both the mask row and the
    // buffer row.
    AndBytes(source, destination, mask, static_cast<size_t>(std::min(stride_, rowBytes_)));
}

// Treats the buffers as one run of rows, R_ rows in each: with R_ 100, row 250 is row 50 of buffer
// 2. Null for rows outside lets the callers run their ramps past either end.
uint8_t* FeatherShade::BufferRow(uint8_t* const* buffers, int row) const
{
    if (row < 0 || R_ <= 0 || row / R_ >= buffers_)
        return nullptr;
    return buffers[row / R_] + static_cast<size_t>(row % R_) * static_cast<size_t>(rowBytes_);
}

void FeatherShade::ApplyToRow(uint8_t* const* buffers, int row, int side, int maskRow, int channel, int maskCount)
{
    if (maskRow < 0 || maskRow >= maskCount)
        return;
    uint8_t* p = BufferRow(buffers, row);
    if (p)
        ApplyMask(p, p, side, maskRow, channel);
}

void FeatherShade::FeatherSideBySide(uint8_t* const* buffers, int channel, int mode, int heads, int lines, int pass)
{
    if (F_ == 0 || !buffers || channel < 0 || channel >= kMaskChannels)
        return;
    int d = 800, n = heads;
    // Fewer lines than heads merge heads into longer sections: 6 heads on 2 lines give 2 sections
    // of 2400 rows.
    if (mode == 2 && lines < n && lines > 0) {
        d = (n / lines) * 800;
        n = lines;
    }
    if (mode == 1 && n > 2) {
        d = d * (n / 2);
        n = 2;
    }
    const int K = buffers_, D = drainCount_, R = R_, e = e_, F = F_;
    // h + e is R * (K + D), the end of the buffers moved on by R rows for each drained pass; zones
    // are counted back from there.
    const int h = R * (K + D) - e;
    const int v = pass;
    if (mode == 0) {
        BuildMasks(channel, e + v * R, F, 0);
        if (D <= 0)
            for (int i = 0; i < F; ++i)
                ApplyToRow(buffers, h + e - 1 - i, 0, i, channel, F);
        // The start is F here and e above because the zones begin at different rows; with these
        // starts a given buffer row gets the same threshold row from either side.
        BuildMasks(channel, F + v * R, F, 1);
        for (int i = 0; i < F; ++i)
            ApplyToRow(buffers, h + F - 1 - i, 1, i, channel, F);
        return;
    }
    BuildMasks(channel, d + v * R, F, 0);
    BuildMasks(channel, F + v * R, F, 1);
    // Section i covers the d rows that end at h + e - 1 - i * d. Its last F rows take side 0 and
    // its first F rows side 1.
    for (int i = 0; i < n; ++i) {
        for (int m = 0; m < F; ++m)
            ApplyToRow(buffers, h + e - 1 - i * d - m, 0, m, channel, F);
        for (int m = 0; m < F; ++m)
            ApplyToRow(buffers, h + e - 1 + F - d * (i + 1) - m, 1, m, channel, F);
    }
}

void FeatherShade::FeatherStacked(uint8_t* const* buffers, int channel, int /*mode*/, int heads, int /*lines*/,
                                  int pass)
{
    if (F_ == 0 || !buffers || channel < 0 || channel >= kMaskChannels || !layout_)
        return;
    const int H = std::min(heads, kMaxHeads);
    const int G = std::clamp(layout_->GetGroupSize(), 1, 4);
    const int R = R_, K = buffers_, D = drainCount_, v = pass;
    const auto& ov = ov_[static_cast<size_t>(direction_)];
    constexpr int kSums = kMaxHeads + 1;
    for (int l = 0; l < G; ++l) {
        // B: overlaps of the heads after l in its column; A: of the heads from the far end.
        std::array<int, kSums> B{}, A{};
        // The loop bound also keeps l + H - i * G between 0 and H - 1, so both lookups stay inside
        // the heads.
        for (int i = 1; l + i * G < H && i < kSums; ++i) {
            B[static_cast<size_t>(i)] = B[static_cast<size_t>(i - 1)] + ov[static_cast<size_t>(l + i * G)];
            A[static_cast<size_t>(i)] = A[static_cast<size_t>(i - 1)] + ov[static_cast<size_t>(l + H - i * G)];
        }
        auto at = [](const std::array<int, kSums>& t, int i) {
            return i >= 0 && i < kSums ? t[static_cast<size_t>(i)] : 0;
        };
        int w = F_;
        int o = usableRows_ / G;
        // A column whose overlap total differs from the largest group sum gets a ramp longer by
        // its spread, later capped to the rows the masks hold.
        if (maxGroupSum_ != at(B, H / G - 1)) {
            w += groupSpread_[static_cast<size_t>(l)];
            o += groupSpread_[static_cast<size_t>(l)];
        }
        w = std::min(w, MaskRows());
        BuildMasks(channel, v * R + o + 88 * l, w, 0);
        if (D <= 0) {
            const int count = w + at(B, (w - 1) / 800);
            for (int m = 0; m < count; ++m) {
                // Steps over the 800-row blocks of the other columns: with G 2 and l 1, column row
                // 850 becomes 850 + 800 + 800 = 2450.
                const int Q = m + (m / 800) * 800 * (G - 1) + 800 * l;
                // Subtracting the overlaps passed so far repeats mask rows where heads overlap:
                // with an overlap of 20, rows 799 and 800 use mask rows 799 and 780.
                ApplyToRow(buffers, R * K - 1 - Q, 0, m - at(B, m / 800), channel, w);
            }
        }
        BuildMasks(channel, v * R + w + 88 * l, w, 1);
        const int nS = D * R + at(A, (D * R) / 800);
        const int E = w + D * R + at(A, (w + D * R - 1) / 800);
        for (int n = nS; n < E; ++n) {
            // E - n + nS counts rows back from the far end of the column's last head. With no
            // drain, no overlaps and w 4 it runs 4, 3, 2, 1 while the mask row runs 0 to 3.
            const int X = 800 * l - E + n - nS + 800 * G * (H / G - 1) + 800
                          - 800 * (G - 1) * ((E - n + nS) / 800);
            const int maskRow = w - (E - n) - at(A, nS / 800) + at(A, (E - n + nS) / 800);
            ApplyToRow(buffers, R * K - 1 - X, 1, maskRow, channel, w);
        }
    }
}
