/*
 * Turns the head settings into nozzle row counts and dot positions, and answers queries about
 * overlaps and group spreads. Create is the way in: it builds the whole layout once and hands out
 * nothing if a check fails. Build copies the overlap rows, but some queries still read the
 * settings directly. The usable-rows query is more than a getter, because it also stores the group
 * sums and spreads that other queries return, so it has to run before them and not beside them on
 * another thread.
 */
#include "printdata/HeadLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Moves half a unit away from zero so that the later truncation rounds.
double RoundAway(double v) { return v >= 0.0 ? v + 0.5 : v - 0.5; }

// Lets the optional spacing and offset arrays be absent: a null array counts as all zeros.
double At(const double* a, size_t i) { return a ? a[i] : 0.0; }

}  // namespace

// Keeps a pointer to the settings, not a copy, so they must outlive the layout.
HeadLayout::HeadLayout(const PrnHeadSettings& settings) : settings_(&settings) {}

std::unique_ptr<HeadLayout> HeadLayout::Create(const PrnHeadSettings& settings) {
    std::unique_ptr<HeadLayout> layout(new HeadLayout(settings));
    // A failed build may leave the object half filled; it is destroyed here and the caller gets
    // null.
    if (!layout->Build()) return nullptr;
    return layout;
}

bool HeadLayout::Build() {
    const PrnHeadSettings& s = *settings_;
    if (s.headCount < 1 || s.channels < 1 || s.channels > 4 || !s.bandSplit || !s.inkSequence ||
        !s.nozzleRowX)
        return false;
    if (s.nFlat && (s.groupSize < 1 || s.groupSize > 4)) return false;
    const int heads = s.headCount;
    const int channels = static_cast<int>(s.channels);
    // Each value later picks one of four positions within a group, so anything above 3 would read
    // a neighbouring head's row or run past the end.
    for (int i = 0; i < heads * 8; ++i)
        if (s.inkSequence[i] > 3) return false;

    split_ = *s.bandSplit;
    word67_ = split_.word6 * split_.word7;
    word678_ = word67_ * split_.word8;
    rowFactor_ = static_cast<int>(s.rowFactor & 3u);
    // A factor of 0 counts as 1, which keeps the row counts below from becoming zero.
    if (rowFactor_ == 0) rowFactor_ = 1;
    rowsPerChannel_ = 2 * rowFactor_;
    nozzleRowsPerHead_ = static_cast<int>(split_.halfBandHeight2 * split_.columnUnits);
    nozzleRowsPerInch_ = 600 * rowFactor_;
    totalNozzleRows_ = nozzleRowsPerHead_ * heads * rowFactor_;
    lineMapSize_ = static_cast<int>(4 * s.lineMapHeads * split_.rowGroupLines * 2);

    headBoardType_ = s.headBoardType;
    bitsPerPixel_ = s.bitsPerPixel;
    channels_ = s.channels;
    headCount_ = heads;
    xDpi_ = s.xDpi;
    groupSize_ = s.groupSize;
    overlapType_ = s.overlapType;
    featherMode_ = s.featherMode;
    firstGroupOverlap_ = s.firstGroupOverlap;
    compensateColour_ = s.compensateColour;
    printerCount_ = s.printerCount;
    cachePasses_ = s.cachePasses;
    programFolder_ = s.programFolder ? s.programFolder : "";
    overlapDensity_ = {s.overlapRight, s.overlapLeft};

    overlapTable_.assign(static_cast<size_t>(heads) * channels, 0);
    if (s.overlapRows)
        std::copy(s.overlapRows, s.overlapRows + overlapTable_.size(), overlapTable_.begin());

    // Nozzle row positions: the first halves of all heads, then the second halves.
    std::vector<double> x(static_cast<size_t>(heads) * 8);
    for (int h = 0; h < heads; ++h) {
        // A fan head has its two halves swapped: its first half takes positions 4 to 7 and its
        // second half 0 to 3.
        const bool fan = s.fanHeads && s.fanHeads[h];
        const double* first = s.nozzleRowX + (fan ? 4 : 0);
        const double* second = s.nozzleRowX + (fan ? 0 : 4);
        for (int q = 0; q < 4; ++q) {
            x[h * 4 + q] = first[q];
            x[heads * 4 + h * 4 + q] = second[q];
        }
    }
    std::vector<int> dots(x.size());
    for (size_t slot = 0; slot < x.size(); ++slot) {
        // The ink sequence reorders rows only within their group of four: slot 6 with value 1
        // reads x[4 + 1].
        const double pos = x[(slot & ~size_t{3}) + s.inkSequence[slot]];
        dots[slot] = static_cast<int>(pos * s.xDpi + 0.5);
    }

    const size_t entries = static_cast<size_t>(rowsPerChannel_) * heads * channels;
    std::array<std::vector<long>, 2> wide;
    wide[0].assign(entries, 0);
    wide[1].assign(entries, 0);
    for (int half = 0; half < 2; ++half) {
        for (int h = 0; h < heads; ++h) {
            // The cast to long below truncates, so the half added here makes it round: 2.6 becomes
            // 3.1 and then 3, and -2.6 becomes -3.
            const double a = RoundAway(At(s.leftSpacing, h) * s.xDpi * s.dotScale);
            const double b = RoundAway(At(s.rightSpacing, h) * s.xDpi * s.dotScale);
            for (int k = 0; k < channels; ++k) {
                const size_t i = static_cast<size_t>(k + channels * (h + heads * half));
                wide[0][i] = static_cast<long>(static_cast<long>(a) + dots[i] + At(s.rowOffsetsA, i));
                wide[1][i] = static_cast<long>(static_cast<long>(b) + dots[i] + At(s.rowOffsetsB, i));
            }
        }
    }
    // Starting at 0 means positions shift only if one is negative. Both tables share the shift, so
    // their distance to each other is kept: with a lowest of -12, -12 becomes 0 and 30 becomes 42.
    long lowest = 0;
    for (const auto& w : wide)
        for (long v : w) lowest = std::min(lowest, v);
    for (int d = 0; d < 2; ++d) {
        rowX_[d].resize(entries);
        long highest = 0;
        for (size_t i = 0; i < entries; ++i) {
            const long v = wide[d][i] - lowest;
            // Positions are stored in 16 bits; one that does not fit fails the whole build instead
            // of wrapping.
            if (v > std::numeric_limits<int16_t>::max()) return false;
            rowX_[d][i] = static_cast<int16_t>(v);
            highest = std::max(highest, v);
        }
        maxRowX_[d] = static_cast<int>(highest);
    }
    return true;
}

int HeadLayout::GetMaxHeadYOffset() const {
    int best = 0;
    if (settings_->headYOffsets)
        for (int h = 0; h < headCount_; ++h) best = std::max(best, settings_->headYOffsets[h]);
    return best;
}

// Distance from the first to the last head of the first group, or 0 without offsets or when the
// group is larger than the head count.
int HeadLayout::GetFirstGroupSpan() const {
    const int32_t* off = settings_->headYOffsets;
    if (!off || groupSize_ < 1 || static_cast<int>(groupSize_) > headCount_) return 0;
    return off[groupSize_ - 1] - off[0];
}

// Indexes 0 to 3 give the group spreads, which depend on an earlier usable-rows query or
// SetGroupSpread; 4 and 5 give the largest position of each table, fixed by Build.
int HeadLayout::GetRowXMax(int i) const {
    if (i >= 0 && i < 4) return groupSpread_[i];
    if (i == 4 || i == 5) return maxRowX_[i - 4];
    return 0;
}

int HeadLayout::GetMaxGroupSpread() const {
    int best = 0;
    for (uint32_t j = 0; j < groupSize_ && j < 4; ++j) best = std::max(best, groupSpread_[j]);
    return best;
}

// Const, yet it replaces the stored group results, so readers on other threads can see the change
// half done.
void HeadLayout::SetGroupSpread(const int spread[4], int maxGroupSum) const {
    for (int j = 0; j < 4; ++j) groupSpread_[j] = spread[j];
    maxGroupSum_ = maxGroupSum;
}

int HeadLayout::GetUsableNozzleRows() const {
    const PrnHeadSettings& s = *settings_;
    // This exit leaves the stored group sums and spreads as they were.
    if (s.stackedPattern || (s.featherMode && !s.nFlat)) return totalNozzleRows_;
    const int channels = static_cast<int>(channels_);
    int v = 0;
    for (int k = 0; k < channels; ++k) {
        if (s.nFlat) {
            const int g = static_cast<int>(groupSize_);
            std::array<int, 4> sums{};
            for (int j = 0; j < g; ++j) {
                for (int start = 0; start + j < headCount_; start += g)
                    sums[j] += overlapTable_[(start + j) * channels + k];
                // The maximum carries over from channel to channel, so v ends up based on the
                // largest sum of any channel, while the spreads are those of the last one.
                maxGroupSum_ = std::max(maxGroupSum_, sums[j]);
            }
            for (int j = 0; j < g; ++j) groupSpread_[j] = std::abs(sums[j] - maxGroupSum_);
            // Every group is charged the largest sum: with two groups summing to 30 and 50, the
            // spreads are 20 and 0 and v is 100.
            v = maxGroupSum_ * g;
        } else {
            int sum = 0;
            for (int h = 0; h < headCount_; ++h) sum += overlapTable_[h * channels + k];
            v = std::max(v, sum);
        }
    }
    return totalNozzleRows_ - v;
}

int HeadLayout::GetTotalOverlapRows() const {
    const PrnHeadSettings& s = *settings_;
    // Matches the usable-rows query, which takes no overlap off in this case either.
    if (s.featherMode && !s.nFlat) return 0;
    const int channels = static_cast<int>(channels_);
    int running = 0, best = 0;
    for (int k = 0; k < channels; ++k) {
        for (int h = 0; h < headCount_; ++h) running += overlapTable_[h * channels + k];
        best = std::max(best, running);
    }
    return best;
}
