// Composition of one channel's nozzle rows into the head data of a pass.
#include "printdata/BandComposite.h"

#include "printdata/BitCopy.h"
#include "printdata/HeadLayout.h"
#include "printdata/ThresholdTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Sum of the sixteen 2-bit values of four bytes.
int InkSum(const uint8_t* p)
{
    // The result runs from 0 to 48, sixteen values of at most 3; BlendRow scales its limits to
    // that 48.
    int sum = 0;
    for (int b = 0; b < 4; ++b)
        for (int shift = 6; shift >= 0; shift -= 2)
            sum += (p[b] >> shift) & 3;
    return sum;
}

// Scales a fraction to 0..65535, truncating, so 0.5 gives 32767. The negated test also sends NaN
// to 0, which a plain v <= 0 would let through to an undefined cast.
uint16_t Level(double fraction)
{
    double v = fraction * 65535;
    if (!(v > 0))
        return 0;
    return v >= 65535 ? 65535 : static_cast<uint16_t>(v);
}

}  // namespace

// Splits a row number into a buffer index and a row inside it: with 100 rows per buffer, row 250
// is row 50 of buffers[2]. A negative row gives null, which callers treat as missing. The upper
// end is not checked here, so callers must first rule out rows past the last one.
uint8_t* BandComposite::ChannelRow(uint8_t* const* buffers, int rowsPerBuffer, int row) const
{
    if (row < 0 || rowsPerBuffer <= 0)
        return nullptr;
    return buffers[row / rowsPerBuffer]
           + static_cast<size_t>(row % rowsPerBuffer) * static_cast<size_t>(channelRowBytes_);
}

// Returns the masks for a head's overlap, built on first use and kept per direction, channel and
// head. They are rebuilt only when the overlap's row count differs from the stored one, and a
// rebuild frees the old pair, so a returned reference must not be held across it.
const BandComposite::MaskPair& BandComposite::Masks(int channel, int head)
{
    const int d = std::max<int>(Head(channel, head).overlap, 0);
    std::unique_ptr<MaskPair>& slot = masks_[static_cast<size_t>(direction_)][static_cast<size_t>(channel)]
                                            [static_cast<size_t>(head)];
    if (slot && slot->rows == d)
        return *slot;
    auto pair = std::make_unique<MaskPair>();
    pair->rows = d;
    const size_t rowBytes = static_cast<size_t>(channelRowBytes_);
    pair->blend.assign(2 * static_cast<size_t>(d) * rowBytes, 0);
    pair->density.assign(static_cast<size_t>(d) * rowBytes, 0);
    // F rows carry a ramp and the remaining rows are split into plain margins before and after it.
    // With d = 10 and cachePasses_ = 4, F is 6 and margin 2: blend rows 0 and 1 stay zero, rows 2
    // to 7 use levels 1/7 to 6/7, rows 8 and 9 are all ones. An F outside 0..d makes the whole
    // overlap a ramp.
    int F = d - cachePasses_;
    if (F < 0 || F > d)
        F = d;
    const int margin = (d - F) / 2;
    const double* densities = layout_.GetOverlapDensity(direction_);
    const double p = densities ? densities[head] : 0.0;
    // The level falls as p rises: p = 0 gives 64886 and p = 50 gives 32443. Without a density
    // table p counts as 0.
    const uint16_t densityLevel = Level((1.0 / 101) * (100 - p));
    // The row builders write a whole screen line; give them room for it.
    size_t scratchBytes = std::max<size_t>({rowBytes, static_cast<size_t>(Stride()),
                                            static_cast<size_t>(GetScreenGeometry().bytesPerLine)});
    std::vector<uint8_t> scratch(scratchBytes);
    for (int i = 0; i < d; ++i) {
        uint8_t* blend = pair->blend.data() + static_cast<size_t>(i) * rowBytes;
        uint8_t* density = pair->density.data() + static_cast<size_t>(i) * rowBytes;
        if (i < margin) {
            std::memset(density, 0xFF, rowBytes);
        } else if (i < F + margin) {
            std::fill(scratch.begin(), scratch.end(), 0);
            RowBelow(Level((1.0 / (F + 1)) * (i - margin + 1)), i, channel + 4, scratch.data());
            std::memcpy(blend, scratch.data(), rowBytes);
            std::fill(scratch.begin(), scratch.end(), 0);
            RowBelow(densityLevel, i, channel + 12, scratch.data());
            std::memcpy(density, scratch.data(), rowBytes);
        } else {
            std::memset(blend, 0xFF, rowBytes);
            std::memset(density, 0xFF, rowBytes);
        }
        // The second half of blend is the bitwise complement of the first, so each bit of an
        // overlap row is kept by exactly one of the two heads sharing it. The density rows are
        // common to both sides.
        uint8_t* other = pair->blend.data() + static_cast<size_t>(d + i) * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b)
            other[b] = static_cast<uint8_t>(~blend[b]);
    }
    slot = std::move(pair);
    return *slot;
}

// Masks one row of an overlap in place. Side 0 is for the head that owns the overlap and side 1
// for its partner, which passes the owner's head number so that both draw on the same mask pair.
// Rows outside the overlap, and null rows, are left alone.
void BandComposite::BlendRow(uint8_t* row, int channel, int side, int maskRow, int head)
{
    if (!row || head < 0 || head >= heads_ || head >= kMaxMaskHeads)
        return;
    const MaskPair& pair = Masks(channel, head);
    if (maskRow < 0 || maskRow >= pair.rows)
        return;
    const size_t rowBytes = static_cast<size_t>(channelRowBytes_);
    // The copy is kept per channel, so workers on different channels do not share it, and it is
    // reused from row to row to save allocations.
    std::vector<uint8_t>& copy = copyRows_[static_cast<size_t>(channel)];
    copy.assign(row, row + rowBytes);
    const uint8_t* blend = pair.blend.data() + static_cast<size_t>(side ? pair.rows + maskRow : maskRow) * rowBytes;
    const uint8_t* density = pair.density.data() + static_cast<size_t>(maskRow) * rowBytes;
    // Both settings act as percentages of the full sum of 48. With compensateColour_ = 50 and
    // printerCount_ = 100 the limits are 24 and 48, so a group of four bytes summing to 25..48
    // also gets the density mask, while one summing to 24 gets only the blend mask.
    const int lower = compensateColour_ * 48 / 100;
    const int upper = printerCount_ * 48 / 100;
    // Channel rows are padded to a multiple of four bytes, so no tail is left over. The sum is
    // taken before the group is masked, so it measures the original ink.
    for (size_t w = 0; w + 4 <= rowBytes; w += 4) {
        const int sum = InkSum(row + w);
        const bool thin = sum > lower && sum <= upper;
        for (size_t b = w; b < w + 4; ++b)
            row[b] = static_cast<uint8_t>(row[b] & blend[b] & (thin ? density[b] : 0xFF));
    }
    // Ink bars and everything else outside the image keep their bits.
    const size_t imageStart = std::min(static_cast<size_t>(std::max(x0B_, 0)), rowBytes);
    const size_t imageEnd = std::min(imageStart + static_cast<size_t>(std::max(imageBytes_, 0)), rowBytes);
    std::memcpy(row, copy.data(), imageStart);
    std::memcpy(row + imageEnd, copy.data() + imageEnd, rowBytes - imageEnd);
}

// Copies a row while spreading a width correction evenly over it: a positive shift repeats that
// many pixels, a negative one drops pixels. With n = 12 a shift of 2 copies pixels 0-4, 4-8 and
// 8-11, 14 in all; a shift of -2 copies 0-3, 5-7 and 9-11, 10 in all. Nothing is written at or
// past limitBit.
void BandComposite::CopyShifted(const uint8_t* src, uint8_t* dst, int64_t dstBit, int width, int bpp, int shift,
                                int64_t limitBit)
{
    auto copy = [&](int64_t fromPixel, int64_t pixels, int64_t& at) {
        if (pixels <= 0)
            return;
        int64_t bits = std::min<int64_t>(pixels * 2, limitBit - at);
        if (bits > 0)
            BitCopy(src, fromPixel * 2, dst, at, bits);
        // The position advances by the full piece even when it was clipped, so later pieces see no
        // room left and write nothing.
        at += pixels * 2;
    };
    const int64_t totalBits = int64_t{width} * bpp;
    int64_t at = dstBit;
    // The correction works on 2-bit pixels only; other depths are copied straight.
    if (shift == 0 || bpp != 2) {
        int64_t bits = std::min(totalBits, limitBit - dstBit);
        if (bits > 0)
            BitCopy(src, 0, dst, dstBit, bits);
        return;
    }
    const int64_t n = totalBits / 2;
    const int64_t s = shift < 0 ? -int64_t{shift} : shift;
    int64_t prev = 0;
    for (int64_t i = 0; i < s; ++i) {
        const int64_t q = std::min((n / (s + 1)) * (i + 1), n - 1);
        if (shift > 0) {
            copy(prev, q - prev + 1, at);  // pixel q is written again by the next piece
            prev = q;
        } else {
            copy(prev, q - prev, at);
            // On very narrow rows several cut points fall on the same pixel; max keeps the read
            // position from stepping back.
            prev = std::max(prev, q + 1);
        }
    }
    copy(prev, n - prev, at);
}

// Places every sub_-th row of one head, starting at offset unit, into the composite. For each v,
// DestRow gives the target row, and the source is either the prepared working block or, when
// stacked in a mode other than 2, the channel buffers themselves. Groups the line map leaves out
// or marks negative are skipped.
void BandComposite::PlaceRows(int channel, int head, int unit, bool stacked, const uint8_t* const* working,
                              uint8_t* const* buffers, int rowsPerBuffer, int sourceRow)
{
    const HeadEntry& e = Head(channel, head);
    const int Rp = N_ * sub_;
    const int k = unit;
    // Slots run over channels first, then heads, then units. With 4 channels, 2 heads and sub_ =
    // 2, channel 1 of head 1 in unit 1 is 1 + 8 + 4 = 13.
    const int slot = channel + (k % sub_) * channels_ * heads_ + head * channels_;
    const uint16_t* lineMap = layout_.Settings().lineMap;
    if (!lineMap || !headData_)
        return;
    const int mapSize = layout_.GetLineMapSize();
    const int16_t* rowX = layout_.GetRowX(direction_);
    const int xCount = layout_.GetRowXCount();
    const int64_t xBits = rowX && slot < xCount ? int64_t{rowX[slot]} * bpp_ : 0;
    // Counted from the image offset, because dst below already includes it; copies therefore stop
    // at the end of the composite row.
    const int64_t limitBit = int64_t{compositeRowBytes_ - imageXOffset_} * 8;
    const int shift = HeadPixelShift(head);

    int vFirst = 0, vLast;
    if (stacked && placementMode_ != 2) {
        vFirst = k / sub_;
        vLast = N_ - 1;
    } else {
        // Stops at the head's last row: e.last = 9, k = 1 and sub_ = 2 give v = 0..4. A negative
        // span needs its own case, because -1 / 2 truncates to 0 and would still place a row.
        const int span = e.last - k;
        vLast = (span < 0 ? -1 : span / sub_) + k / sub_;
    }
    for (int v = vFirst; v <= vLast; ++v) {
        const int group = slot * Hg_ + v / g_;
        if (group < 0 || group >= mapSize)
            continue;
        const int base = static_cast<int16_t>(lineMap[group]);
        if (base < 0)
            continue;
        const int64_t destRow = DestRow(slot, v);
        if (destRow < 0)
            continue;
        const uint8_t* src = nullptr;
        if (placementMode_ == 2) {
            // Groups whose base modulo 8 is 4 to 7 read the block from its start, the others from
            // its end. With Rp = 8, sub_ = 2, k = 1 and v = 1 that is row 2 against row 4.
            int w = base % 8 > 3 ? Rp - 1 - (Rp - v * sub_ - 2 + k) : Rp - 1 - (k + v * sub_);
            if (w >= 0 && w < Rp)
                src = working[w];
        } else if (stacked) {
            // Each v goes sub_ rows further back from sourceRow, so the row number never rises
            // above it and needs no check against the last row.
            src = ChannelRow(buffers, rowsPerBuffer, sourceRow - (v - k / sub_) * sub_);
        } else {
            const int w = Rp - 1 - k - v * sub_;
            if (Rp - sub_ * (v + 1) >= 0 && w >= 0)
                src = working[w];
        }
        if (!src)
            continue;
        uint8_t* dst = headData_ + destRow * compositeRowBytes_ + imageXOffset_;
        // Rows written by more than one channel are merged under a lock; the rest have a single
        // channel and are copied directly.
        if (static_cast<size_t>(destRow) < sharedRows_.size() && sharedRows_[static_cast<size_t>(destRow)])
            PlaceShared(channel, src, dst, destRow, xBits, shift, limitBit);
        else
            CopyShifted(src, dst, xBits, passWidth_, bpp_, shift, limitBit);
    }
}

// Composes a channel whose heads overlap. Each head gets a private copy of its rows, because an
// overlap row is needed by two heads under opposite masks; the channel buffers stay unchanged. The
// read position then moves back by e.used, not by a full head, which makes neighbouring copies
// share rows.
void BandComposite::Compose(int channel, uint8_t* const* buffers, int rowsPerBuffer, int lastRow)
{
    if (channel < 0 || channel >= channels_ || !buffers || !headData_)
        return;
    const int Rp = N_ * sub_;
    const size_t rowBytes = static_cast<size_t>(channelRowBytes_);
    std::vector<uint8_t>& work = working_[static_cast<size_t>(channel)];
    if (work.size() != static_cast<size_t>(Rp) * rowBytes)
        work.assign(static_cast<size_t>(Rp) * rowBytes, 0);
    std::vector<uint8_t*> rows(static_cast<size_t>(Rp));
    for (int d = 0; d < Rp; ++d)
        rows[static_cast<size_t>(d)] = work.data() + static_cast<size_t>(d) * rowBytes;
    const uint8_t* fan = layout_.GetFanHeads();
    const int32_t* discard = discardRows_ && channel < 4 ? discardRows_[channel] : nullptr;
    std::vector<int> r(static_cast<size_t>(sub_));
    for (int k = 0; k < sub_; ++k)
        r[static_cast<size_t>(k)] = lastRow - k;

    for (int j = 0; j < heads_; ++j) {
        const HeadEntry& e = Head(channel, j);
        for (int k = 0; k < sub_; ++k) {
            // The block is prepared once per head, and the other units then pick their rows from
            // it.
            if (k == 0) {
                for (int d = 0; d < Rp; ++d) {
                    // The block holds rows in ascending order and reaches e.overlap rows past
                    // r[0]. With Rp = 8, an overlap of 2 and r[0] = 100 it covers 95 to 102; after
                    // 6 used rows an equal head covers 89 to 96, sharing 95 and 96. Rows past
                    // lastRow or below zero become blank.
                    const int t = r[0] + e.overlap - (Rp - 1) + d;
                    const uint8_t* src = t > lastRow ? nullptr : ChannelRow(buffers, rowsPerBuffer, t);
                    if (src)
                        std::memcpy(rows[static_cast<size_t>(d)], src, rowBytes);
                    else
                        std::memset(rows[static_cast<size_t>(d)], 0, rowBytes);
                    // The table counts from the end of the block, hence the reversed index.
                    if (discard && discard[j * Rp + Rp - 1 - d])
                        std::memset(rows[static_cast<size_t>(d)], 0, rowBytes);
                }
                const int own = std::min<int>(e.overlap, Rp);
                for (int i = 0; i < own; ++i)
                    BlendRow(rows[static_cast<size_t>(Rp - 1 - i)], channel, 0, i, j);
                // The next head's overlap lies at the start of this block. Mask row i falls on the
                // same image row in both heads: in the example above, i = 0 is row 96 here and
                // again at the end of the next block, so the complementary masks meet bit for bit.
                if (j + 1 < heads_) {
                    const int next = std::min<int>(Head(channel, j + 1).overlap, Rp);
                    for (int i = 0; i < next; ++i)
                        BlendRow(rows[static_cast<size_t>(next - 1 - i)], channel, 1, i, j + 1);
                }
                // Flipping comes after blending, which relies on ascending rows. Only the pointers
                // are swapped, not the pixels.
                if (fan && fan[j])
                    for (int d = 0; d < Rp / 2; ++d)
                        std::swap(rows[static_cast<size_t>(d)], rows[static_cast<size_t>(Rp - 1 - d)]);
            }
            PlaceRows(channel, j, k, false, rows.data(), buffers, rowsPerBuffer, r[static_cast<size_t>(k)]);
            r[static_cast<size_t>(k)] -= e.used;
        }
        // Undo the pointer swap so the next head starts from an ordered block.
        for (int d = 0; d < Rp; ++d)
            rows[static_cast<size_t>(d)] = work.data() + static_cast<size_t>(d) * rowBytes;
    }
}

// Composes a channel in which each head takes a full Rp rows of its own, head j starting at
// lastRow - Rp * j and going back. Masking, discarding and flipping change the channel buffers in
// place, so composing the same buffers again would apply them twice. All heads are prepared before
// the first one is placed.
void BandComposite::ComposeStacked(int channel, uint8_t* const* buffers, int rowsPerBuffer, int lastRow)
{
    if (channel < 0 || channel >= channels_ || !buffers || !headData_)
        return;
    resetFlag_ = 1;
    const int Rp = N_ * sub_;
    const size_t rowBytes = static_cast<size_t>(channelRowBytes_);
    const int b = lastRow;
    const uint8_t* fan = layout_.GetFanHeads();
    const int32_t* discard = discardRows_ && channel < 4 ? discardRows_[channel] : nullptr;
    auto row = [&](int n) { return n > lastRow ? nullptr : ChannelRow(buffers, rowsPerBuffer, n); };

    for (int j = 0; j < heads_; ++j) {
        const int own = std::min<int>(Head(channel, j).overlap, Rp);
        for (int i = 0; i < own; ++i)
            BlendRow(row(b - (Rp * j + i)), channel, 0, i, j);
        // The partner is groups_ heads on, and its side 1 masks go on the last rows of this head.
        // With Rp = 8, next = 2, lastRow = 100 and j = 0, the head covers 100 to 93 and mask rows
        // 0 and 1 go to rows 94 and 93.
        if (j + groups_ < heads_) {
            const int next = std::min<int>(Head(channel, j + groups_).overlap, Rp);
            for (int i = 0; i < next; ++i)
                BlendRow(row(b - Rp * (j + 1) + next - i), channel, 1, i, j + groups_);
        }
        if (discard)
            for (int i = 0; i < Rp; ++i)
                if (uint8_t* p = row(b - (Rp * j + i)); p && discard[j * Rp + i])
                    std::memset(p, 0, rowBytes);
        // The pixels themselves are swapped here, because stacked placement reads the buffers
        // directly and would not see reordered pointers.
        if (fan && fan[j]) {
            std::vector<uint8_t> tmp(rowBytes);
            for (int d = 0; d < Rp / 2; ++d) {
                uint8_t* x = row(b - (Rp * j + d));
                uint8_t* y = row(b - (Rp * j + Rp - 1 - d));
                if (x && y) {
                    std::memcpy(tmp.data(), x, rowBytes);
                    std::memcpy(x, y, rowBytes);
                    std::memcpy(y, tmp.data(), rowBytes);
                }
            }
        }
    }

    std::vector<uint8_t>& work = working_[static_cast<size_t>(channel)];
    std::vector<const uint8_t*> rows(static_cast<size_t>(Rp), nullptr);
    std::vector<int> r(static_cast<size_t>(sub_));
    for (int k = 0; k < sub_; ++k)
        r[static_cast<size_t>(k)] = b - k;
    for (int j = 0; j < heads_; ++j) {
        // Only this mode reads the working block when stacked, so only here is it filled, with the
        // newest row last: for Rp = 8 and r[0] = 100, rows[7] is row 100 and rows[0] is row 93. In
        // other modes the pointers stay null and unused.
        if (placementMode_ == 2) {
            if (work.size() != static_cast<size_t>(Rp) * rowBytes)
                work.assign(static_cast<size_t>(Rp) * rowBytes, 0);
            for (int i = 0; i < Rp; ++i) {
                uint8_t* dst = work.data() + static_cast<size_t>(Rp - 1 - i) * rowBytes;
                const uint8_t* src = row(r[0] - i);
                if (src)
                    std::memcpy(dst, src, rowBytes);
                else
                    std::memset(dst, 0, rowBytes);
                rows[static_cast<size_t>(Rp - 1 - i)] = dst;
            }
        }
        for (int k = 0; k < sub_; ++k)
            PlaceRows(channel, j, k, true, rows.data(), buffers, rowsPerBuffer, r[static_cast<size_t>(k)]);
        // A whole head is stepped over, overlap included, unlike the e.used step in Compose.
        for (int k = 0; k < sub_; ++k)
            r[static_cast<size_t>(k)] -= Rp;
    }
}
