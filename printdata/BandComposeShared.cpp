// Composite rows that more than one channel writes. A layout may put two channels on one nozzle
// row (an ink sequence naming one colour twice); their channel workers would then write the same
// bytes at once and the row would hold whichever came last.
#include "printdata/BandComposite.h"

#include "printdata/HeadLayout.h"

#include <algorithm>
#include <cstring>

int64_t BandComposite::DestRow(int slot, int v) const
{
    const uint16_t* lineMap = layout_.Settings().lineMap;
    const int group = slot * Hg_ + v / g_;
    if (!lineMap || group < 0 || group >= layout_.GetLineMapSize())
        return -1;
    const int base = static_cast<int16_t>(lineMap[group]);
    if (base < 0)
        return -1;
    const int col = placementMode_ == 2 || base % 2 == 0 ? I_ + g_ - (v % g_) - 1 : v % g_;
    const int64_t row = int64_t{base} + int64_t{col} * step_;
    return row < Rc_ ? row : -1;
}

void BandComposite::MarkSharedRows()
{
    struct Span {
        int64_t row, lo, hi;
        int channel;
    };
    std::vector<Span> spans;
    const int16_t* rowX = layout_.GetRowX(direction_);
    const int xCount = layout_.GetRowXCount();
    const int64_t limitBit = int64_t{compositeRowBytes_ - imageXOffset_} * 8;
    for (int ch = 0; ch < channels_; ++ch)
        for (int j = 0; j < heads_; ++j) {
            // Bits a row of this head may write: the pass width, grown by a positive pixel shift.
            const int shift = HeadPixelShift(j);
            const int64_t bits = int64_t{passWidth_} * bpp_ + (bpp_ == 2 ? 2 * int64_t{std::max(shift, 0)} : 0);
            const HeadEntry& e = Head(ch, j);
            for (int k = 0; k < sub_; ++k) {
                const int slot = ch + (k % sub_) * channels_ * heads_ + j * channels_;
                const int64_t lo = rowX && slot < xCount ? int64_t{rowX[slot]} * bpp_ : 0;
                const int64_t hi = std::min(lo + bits, limitBit);
                if (hi <= lo)
                    continue;
                // Every v either form of composition may place.
                const int span = e.last - k;
                const int vLast = std::max(N_ - 1, (span < 0 ? -1 : span / sub_) + k / sub_);
                for (int v = 0; v <= vLast; ++v)
                    if (const int64_t row = DestRow(slot, v); row >= 0)
                        spans.push_back({row, lo, hi, ch});
            }
        }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.row != b.row ? a.row < b.row : a.lo < b.lo; });
    sharedRows_.assign(static_cast<size_t>(std::max(Rc_, 0)), 0);
    for (size_t a = 0; a < spans.size();) {
        size_t b = a;
        while (b < spans.size() && spans[b].row == spans[a].row)
            ++b;
        bool shared = false;
        for (size_t i = a; i < b && !shared; ++i)
            for (size_t k = i + 1; k < b && spans[k].lo < spans[i].hi; ++k)
                if (spans[k].channel != spans[i].channel) {
                    shared = true;
                    break;
                }
        if (shared)
            sharedRows_[static_cast<size_t>(spans[a].row)] = 1;
        a = b;
    }
}

void BandComposite::PlaceShared(int channel, const uint8_t* src, uint8_t* dst, int64_t destRow, int64_t xBits,
                                int shift, int64_t limitBit)
{
    const int64_t bits = int64_t{passWidth_} * bpp_ + (bpp_ == 2 ? 2 * int64_t{std::max(shift, 0)} : 0);
    const int64_t end = std::min(xBits + bits, limitBit);
    if (end <= xBits)
        return;
    const size_t from = static_cast<size_t>(xBits >> 3);
    const size_t to = static_cast<size_t>((end + 7) >> 3);
    std::vector<uint8_t>& row = mergeRows_[static_cast<size_t>(channel)];
    if (row.size() < to)
        row.resize(to);
    std::memset(row.data() + from, 0, to - from);
    CopyShifted(src, row.data(), xBits, passWidth_, bpp_, shift, limitBit);
    // The composite starts cleared, so ORing keeps every channel's dots whatever the order.
    std::lock_guard<std::mutex> lock(rowLocks_[static_cast<size_t>(destRow) % rowLocks_.size()]);
    for (size_t b = from; b < to; ++b)
        dst[b] = static_cast<uint8_t>(dst[b] | row[b]);
}
