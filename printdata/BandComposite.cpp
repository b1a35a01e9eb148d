/*
 * Works out the geometry that composition relies on: row sizes, the image's place in the
 * composite, and how many rows each head takes. The constructor derives what stays fixed from the
 * layout and its settings. SetPass must then run before each pass is composed, since it sets the
 * pass width and direction, rebuilds the head tables and marks the rows shared by channels. The
 * size queries at the end tell how large a pass block has to be.
 */
#include "printdata/BandComposite.h"

#include "printdata/BandFrame.h"
#include "printdata/HeadLayout.h"

#include <algorithm>

namespace {

// Rounds up to whole 32-bit words: 17 pixels at 2 bits are 34 bits and take 8 bytes.
int PixelsToBytes(int pixels, int bpp)
{
    return (pixels * bpp + 31) / 32 * 4;
}

}  // namespace

BandComposite::BandComposite(const HeadLayout& layout, int rowWidth, int rows, int x0B, int imageBytes, int nFlat,
                             int passTotal, int threadCount)
    : ThresHold(static_cast<uint8_t>(layout.GetBitsPerPixel()), rows, rowWidth, layout.GetProgramFolder()),
      layout_(layout)
{
    const PrnHeadSettings& s = layout.Settings();
    frames_ = s.boardLayout;
    heads_ = layout.GetHeadCount();
    channels_ = std::min(layout.GetChannels(), kMaxChannels);
    bpp_ = layout.GetBitsPerPixel() > 0 ? layout.GetBitsPerPixel() : 2;
    N_ = s.bandSplit ? static_cast<int>(s.bandSplit->halfBandHeight) : layout.GetHalfBandHeight();
    I_ = s.bandSplit ? static_cast<int>(s.bandSplit->reserved1) : 0;
    Sz_ = layout.GetHalfBandHeight();
    Hg_ = std::max(layout.GetRowGroupLines(), 1);
    g_ = std::max(N_ / Hg_, 1);
    sub_ = std::max(layout.GetRowsPerChannel(), 1);
    step_ = layout.GetLineMapSize();
    Rc_ = (Sz_ / Hg_) * step_;
    placementMode_ = layout.GetHeadBoardType();
    cachePasses_ = static_cast<int>(s.cachePasses);
    compensateColour_ = static_cast<int>(s.compensateColour);
    printerCount_ = static_cast<int>(s.printerCount);
    featherMode_ = s.featherMode;

    rowWidth_ = rowWidth;
    rows_ = rows;
    x0B_ = x0B;
    imageBytes_ = imageBytes;
    nFlat_ = nFlat;
    resetFlag_ = nFlat;
    passTotal_ = passTotal;
    ringSize_ = std::clamp(passTotal, 1, 2);
    threads_ = std::max(threadCount, 1);

    const int target = s.continueWidthPixels;
    // A multiple of 32 pixels keeps composite rows word-aligned at any depth: 1000 pixels become
    // 1024, or 256 bytes at 2 bits.
    W_ = (std::max(rowWidth, target) + layout.GetExtraWidth() + 31) / 32 * 32;
    compositeRowBytes_ = W_ * bpp_ / 8;
    dataBytes_ = int64_t{W_} * bpp_ * Rc_ / 8;
    channelRowBytes_ = PixelsToBytes(rowWidth, bpp_);

    // Where the image lands within the target width; never before the row start.
    if (rowWidth <= target) {
        // An image byte counts as four pixels, as at 2 bits each. A target of 1000 and 200 image
        // bytes leave 100 pixels on each side, or 28 bytes, less the x0B bytes that already
        // precede the image.
        if (s.centre == 1)
            imageXOffset_ = PixelsToBytes((target - 4 * imageBytes) / 2, bpp_) - x0B;
        else if (s.centre == 2)
            imageXOffset_ = PixelsToBytes(target - rowWidth, bpp_);
    }
    imageXOffset_ = std::clamp(imageXOffset_, 0, compositeRowBytes_);

    headTables_.assign(static_cast<size_t>(channels_), std::vector<HeadEntry>(static_cast<size_t>(heads_)));
    BuildHeadTables(rows);
}

BandComposite::~BandComposite() = default;

// The tables must be rebuilt first, because MarkSharedRows reads each head's last row from them.
void BandComposite::SetPass(int passWidth, int direction, int rows)
{
    passWidth_ = passWidth;
    direction_ = direction ? 1 : 0;
    BuildHeadTables(rows);
    MarkSharedRows();
}

void BandComposite::BuildHeadTables(int rows)
{
    const int perHead = N_ * sub_;
    const int limit = resetFlag_ ? perHead * heads_ : rows;
    const int32_t* overlaps = layout_.GetOverlapTable();
    const int allChannels = layout_.GetChannels();
    for (int ch = 0; ch < channels_; ++ch) {
        int sum = 0;
        for (int j = 0; j < heads_; ++j) {
            HeadEntry& e = headTables_[static_cast<size_t>(ch)][static_cast<size_t>(j)];
            int overlap = 0, used = perHead;
            if (featherMode_ == 0 || resetFlag_) {
                overlap = overlaps ? overlaps[j * allChannels + ch] : 0;
                used = perHead - overlap;
            }
            int last = overlap - 1 + used;
            if (used == 0)
                overlap = last + sub_;
            // The head that would pass the limit is cut to what remains. With 8 rows per head,
            // overlaps of 0 and 2 and a limit of 12, the first head uses 8 rows and the second 4
            // instead of 6, so its last becomes 5.
            if (sum + used > limit) {
                used = limit - sum;
                last = overlap - 1 + used;
            }
            sum += used;
            e.used = static_cast<int16_t>(used);
            e.overlap = static_cast<int16_t>(overlap);
            e.last = static_cast<int16_t>(last);
        }
    }
}

size_t BandComposite::FrameAreaRecords() const
{
    if (!frames_ || frames_->routingLength == 0)
        return 0;
    // The division by routingLength truncates before the multiplication, so a partial unit adds
    // nothing.
    return static_cast<size_t>(dataBytes_ / frames_->routingLength * frames_->framedHeads / 800);
}

size_t BandComposite::BlockBytes() const
{
    // Takes the larger of the framed and the plain size, so either form fits behind the header.
    return kPassBlockHeaderBytes
           + std::max(FrameAreaRecords() * BandFrame::kRecordBytes, static_cast<size_t>(dataBytes_));
}

// A missing map or head means no shift; the sign decides in CopyShifted whether pixels are
// repeated or dropped.
int BandComposite::HeadPixelShift(int head) const
{
    const std::map<int, int>* shifts = layout_.Settings().groupSpacingRows;
    if (!shifts)
        return 0;
    auto it = shifts->find(head);
    return it == shifts->end() ? 0 : it->second;
}
