/*
 * Computes the widths and positions of the ink and check bars, prepares one byte pattern for each
 * channel, side and group, and writes these patterns into pass rows. The constructor does the
 * calculation in a fixed order: widths in pixels, then the density mask, then BuildPatterns, which
 * needs the widths and barBytes_. The row writers all end in WriteBytes, which combines pattern
 * and mask. CutMarks has to follow them, because a later write without keep would put the cut bits
 * back.
 */
#include "printdata/InkBar.h"

#include <cmath>

namespace {

int Trunc(double v)
{
    if (!(v > 0.0))
        return 0;  // negative or NaN sizes give no room
    return static_cast<int>(v);
}

}  // namespace

InkBar::InkBar(const InkBarSettings* settings, int xDpi, int channels, int imageWidth, int bpp, int barGroups,
               bool twoStripe, int nozzleColumns, const MarkRowList* marks)
    : twoStripe_(twoStripe), nozzleColumns_(nozzleColumns), channels_(channels), stripes_(channels),
      bpp_(bpp), groups_(barGroups > 0 ? barGroups : 1), marks_(marks)
{
    // Leaving here keeps the sizes at 0 and active_ false, so the image starts at pixel 0 and the
    // writers return at once.
    if (!settings || channels <= 0 || bpp <= 0 || bpp > 8)
        return;
    inkLeft_ = settings->inkBarMode & 1;
    inkRight_ = (settings->inkBarMode >> 1) & 1;
    checkLeft_ = settings->checkBarMode & 1;
    checkRight_ = (settings->checkBarMode >> 1) & 1;
    active_ = inkLeft_ || inkRight_ || checkLeft_ || checkRight_;
    if (!active_) {
        inkLeft_ = inkRight_ = checkLeft_ = checkRight_ = false;
        return;
    }
    const double D = xDpi;
    if (settings->inkBarWidth != 0.0f) {
        w_ = Trunc(static_cast<double>(settings->inkBarWidth) / channels * D);
        // Rounding up to a multiple of 4 * groups_ lets BuildPatterns split a stripe into halves
        // and groups without remainder. For 0.5 inch, 4 channels, 600 dpi and 2 groups, 75 becomes
        // 80.
        int unit = 4 * groups_;
        w_ = (w_ + unit - 1) / unit * unit;
        if (w_ == 0)
            w_ = 4;
        g_ = Trunc(static_cast<double>(settings->inkBarOffset) * D) / 16 * 16;
    }
    cw_ = Trunc(static_cast<double>(settings->checkBarWidth) * D);
    co_ = Trunc(static_cast<double>(settings->checkBarOffset) * D);
    so_ = Trunc(static_cast<double>(settings->colourStripOffset) * D);
    int K = channels_;
    // With w_ 80, 4 channels, g_ 48, both ink bars, no check bars or strip and a 1000 pixel image,
    // x0_ is 368, xr_ 1416 and extraWidth_ 736, so the right bar ends exactly at the row end,
    // 1736.
    x0_ = (w_ * K + g_) * inkLeft_ + so_ + (cw_ + co_) * checkLeft_;
    xr_ = x0_ + imageWidth + g_ + (cw_ + co_) * checkRight_;
    extraWidth_ = 2 * so_ + (w_ * K + g_) * (inkLeft_ + inkRight_) + (cw_ + co_) * (checkLeft_ + checkRight_);
    barBytes_ = w_ * K * bpp_ / 8;

    density_.assign(static_cast<size_t>(barBytes_), 0);
    int percent = settings->inkBarPercent;
    double s = 0.0;
    const double bits = 8.0 * barBytes_;
    // Spreads the allowed bits evenly, highest bit first: 25 percent steps by 4 and gives 0x88 in
    // each byte. It counts bits, not pixels, so 50 percent at 2 bpp keeps only the high bit of a
    // pixel.
    while (s < bits) {
        int bit = static_cast<int>(s);
        density_[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        if (percent <= 0)
            break;  // only the first bit
        s += 100.0 / percent;
    }
    BuildPatterns(twoStripe, nozzleColumns);
}

const std::vector<uint8_t>& InkBar::Pattern(int channel, int side, int group) const
{
    static const std::vector<uint8_t> none;
    if (patterns_.empty() || channel < 0 || channel >= channels_ || side < 0 || side > 1 || group < 0)
        return none;
    // The group wraps, so a caller may pass a running number.
    return patterns_[static_cast<size_t>((channel * 2 + side) * groups_ + group % groups_)];
}

void InkBar::SetPixels(std::vector<uint8_t>& bar, int first, int count, bool msbOnly) const
{
    // At 2 bpp pixel 5 is byte 1 with shift 2: a full pixel sets 0x30, msbOnly sets 0x20, which is
    // pixel value 2 instead of 3.
    const int ppb = 8 / bpp_;
    const int top = (0xFF << (8 - bpp_)) & 0xFF;
    const int bits = msbOnly ? 0x80 : top;
    for (int p = first; p < first + count; ++p) {
        if (p < 0 || p / ppb >= static_cast<int>(bar.size()))
            continue;
        bar[static_cast<size_t>(p / ppb)] |= static_cast<uint8_t>(bits >> ((p % ppb) * bpp_));
    }
}

void InkBar::BuildPatterns(bool twoStripe, int nozzleColumns)
{
    const int K = channels_, n = groups_, w = w_;
    patterns_.assign(static_cast<size_t>(K * 2 * n), std::vector<uint8_t>(static_cast<size_t>(barBytes_), 0));
    auto bar = [&](int k, int side, int j) -> std::vector<uint8_t>& {
        return patterns_[static_cast<size_t>((k * 2 + side) * n + j)];
    };
    for (int j = 0; j < n; ++j) {
        if (twoStripe) {
            // Each channel gets two half-width stripes, mirrored on the right side. With w = 80, K
            // = 4 and n = 1, channel 1 starts at 40 and 200 on the left and at 240 and 80 on the
            // right.
            for (int s = 0; s < 8; ++s) {
                int k = s % 4;
                if (k >= K)
                    continue;
                SetPixels(bar(k, 0, j), (j * w * K + s * w / 2) / n, w / 2 / n, false);
                SetPixels(bar(k, 1, j), (j * w * K + (7 - s) * w / 2) / n, w / 2 / n, false);
            }
        } else if (nozzleColumns == 1) {
            // With four channels, full pixels fill the left bar's second half and the right bar's
            // first half, split by group; the other halves get high-bit pixels, the same for every
            // group. WriteRowHalves writes exactly those other halves.
            for (int s = 0; s < 8; ++s) {
                int k = s % 4;
                if (k >= K)
                    continue;
                if (s < 4) {
                    SetPixels(bar(k, 0, j), ((3 - s) * w / 2 + (w * K * j) / 2) / n + (w * K) / 2, w / 2 / n,
                              false);
                    SetPixels(bar(k, 1, j), (s * w / 2 + (w * K * j) / 2) / n, w / 2 / n, false);
                } else {
                    SetPixels(bar(k, 0, j), (3 - s % 4) * w / 2, w / 2, true);
                    SetPixels(bar(k, 1, j), (s % 4) * w / 2 + (w * K) / 2, w / 2, true);
                }
            }
        } else {
            int a = w / n;
            // Each group repeats the channel order K stripes further on: w = 80, n = 2, K = 4 puts
            // channel 1 of group 1 at 200 on the left and 240 on the right.
            for (int k = 0; k < K; ++k) {
                SetPixels(bar(k, 0, j), a * (k + K * j), a, false);
                SetPixels(bar(k, 1, j), a * (K - 1 - k + K * j), a, false);
            }
        }
    }
}

int InkBar::BarStartByte(int side) const
{
    return side == 0 ? so_ * bpp_ / 8 : xr_ * bpp_ / 8;
}

void InkBar::WriteBytes(uint8_t* row, int channel, int side, int group, int from, int to, bool keep,
                        bool erase) const
{
    const std::vector<uint8_t>& p = Pattern(channel, side, group);
    if (p.empty())
        return;
    uint8_t* dst = row + BarStartByte(side);
    for (int i = from; i < to && i < barBytes_; ++i) {
        // The mask is applied last, so with keep it also thins bits already in the row. Erase with
        // keep leaves the existing bits that the mask allows; erase alone clears the range.
        uint8_t value = erase ? 0 : p[static_cast<size_t>(i)];
        if (keep)
            value |= dst[i];
        dst[i] = value & density_[static_cast<size_t>(i)];
    }
}

void InkBar::WriteRow(uint8_t* row, int channel, int group, int rowNumber, bool keep, bool erase) const
{
    if (!active_ || !row || barBytes_ <= 0)
        return;
    int from = 0, to = barBytes_;
    // Even rows take the second half of the bar and odd rows the first, so two neighbouring rows
    // together print both stripes of a channel.
    if (twoStripe_) {
        if (rowNumber % 2 == 0)
            from = barBytes_ / 2;
        else
            to = barBytes_ / 2;
    }
    if (inkLeft_)
        WriteBytes(row, channel, 0, group, from, to, keep, erase);
    if (inkRight_)
        WriteBytes(row, channel, 1, group, from, to, keep, erase);
}

void InkBar::WriteRowHalves(uint8_t* row, int channel, int group, bool keep, bool erase) const
{
    if (!active_ || !row || barBytes_ <= 0)
        return;
    if (inkLeft_)
        WriteBytes(row, channel, 0, group, 0, barBytes_ / 2, keep, erase);
    if (inkRight_)
        WriteBytes(row, channel, 1, group, barBytes_ / 2, barBytes_, keep, erase);
}

void InkBar::WriteRows(uint8_t* buffer, int channel, int group, int rowStride, int firstRow, int count,
                       const int32_t* nozzleMap, bool keep, bool erase) const
{
    if (!active_ || !buffer || barBytes_ <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        // A negative map entry marks a nozzle row without a line in this pass, so its bar is left
        // alone too. The map is indexed from the buffer start, not from firstRow.
        if (nozzleMap && nozzleMap[i] < 0)
            continue;
        WriteRow(buffer + static_cast<size_t>(i) * static_cast<size_t>(rowStride), channel, group, firstRow + i,
                 keep, erase);
    }
}

void InkBar::WriteRowsHalves(uint8_t* buffer, int channel, int group, int rowStride, int /*firstRow*/,
                             int count, const int32_t* nozzleMap, bool keep, bool erase) const
{
    if (!active_ || !buffer || barBytes_ <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        if (nozzleMap && nozzleMap[i] < 0)
            continue;
        WriteRowHalves(buffer + static_cast<size_t>(i) * static_cast<size_t>(rowStride), channel, group, keep,
                       erase);
    }
}

void InkBar::CutMarks(uint8_t* buffer, int /*channel*/, int /*pass*/, int rowStride, int firstRowNumber,
                      int count) const
{
    if (!active_ || !buffer || !marks_ || marks_->empty())
        return;
    // The mark covers the first 145 bits of a bar; never reach past the bar itself.
    int cutBytes = 19 < barBytes_ ? 19 : barBytes_;
    const int64_t size = static_cast<int64_t>(marks_->size());
    for (int i = 0; i < count; ++i) {
        int64_t r = int64_t{firstRowNumber} + i;
        if (r < 0)
            continue;
        // Row r uses mark row 4r + 3, wrapping: of 100 rows, r = 24 takes 99 and r = 25 takes 3.
        // Skipping negative r keeps the index valid, and 64 bits keep 4 * r from overflowing.
        const std::vector<uint8_t>& mark = (*marks_)[static_cast<size_t>((4 * r + 3) % size)];
        uint8_t* row = buffer + static_cast<size_t>(i) * static_cast<size_t>(rowStride);
        for (int side = 0; side < 2; ++side) {
            if (!(side == 0 ? inkLeft_ : inkRight_))
                continue;
            uint8_t* bar = row + BarStartByte(side);
            for (int b = 0; b < cutBytes && b < static_cast<int>(mark.size()); ++b)
                bar[b] = static_cast<uint8_t>(bar[b] & ~mark[static_cast<size_t>(b)]);
        }
    }
}
