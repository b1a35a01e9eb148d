/*
 * Converts crop, gap and copy settings from millimetres and counts into the dot, row, line and
 * byte counts that BandReader works with. ComputeBandPlacement truncates each length to whole
 * dots, rounds the row counts down to the steps that channel layout and resolution require, then
 * derives the line totals from the rounded rows. The rounding has to come first, since rowsPerCopy
 * and imageLines are built on its results.
 */
#include "printdata/BandPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

uint64_t RoundDown(uint64_t v, uint64_t step) { return step > 1 ? v - v % step : v; }

// Crop top and gap rows: whole 6-channel row triples, whole 8-channel row pairs, then the y step.
uint64_t RoundOffsetRows(uint64_t rows, const PrnGeometry& g, uint32_t s)
{
    if (g.wasSixChannel)
        rows = RoundDown(rows, 3);
    if (g.wasEightChannel)
        rows = RoundDown(rows, 2 * uint64_t(g.yDpi / 600));
    return RoundDown(rows, s);
}

// Dots count stays far below 2^53 so the double product keeps whole numbers exact.
constexpr double kMaxDots = 9.0e15;

// NaN, infinity, zero and negative values give 0, so no such double reaches the integer cast.
uint64_t TruncCount(double v) { return (std::isfinite(v) && v > 0) ? uint64_t(std::min(v, kMaxDots)) : 0; }

} // namespace

uint64_t MmToDots(double mm, uint32_t dpi) { return TruncCount(mm / 25.4 * dpi); }

BandPlacement ComputeBandPlacement(const PrnJobParams& job, const PrnGeometry& g, bool labelEnabled)
{
    BandPlacement p;
    p.gapDotsX = MmToDots(job.gapX, g.xDpi);
    p.copyWidthDots = job.cropWidth > 0 ? MmToDots(job.cropWidth, g.xDpi) : g.sourceWidth;
    p.cropLeftDots = MmToDots(job.cropLeft, g.xDpi);
    p.yStep = std::max<uint32_t>(1, (g.yDpi / 600) * (job.eightColourOneGroup ? 2 : 1));

    if (job.cropLength > 0) {
        p.cropTopRows = RoundOffsetRows(MmToDots(job.cropTop, g.yDpi), g, p.yStep);
        p.imageRows = std::min<uint64_t>(g.height, MmToDots(job.cropLength, g.yDpi));
        // Rows left below the crop top also cap the copy: height 1000, crop top 900 and length 300
        // give 100 rows.
        const uint64_t left = g.height > p.cropTopRows ? g.height - p.cropTopRows : 0;
        p.imageRows = std::min(p.imageRows, left);
    } else {
        p.imageRows = g.height;
    }
    if (g.wasSixChannel)
        p.imageRows = RoundDown(p.imageRows, 3);
    if (g.wasEightChannel)
        p.imageRows = RoundDown(p.imageRows, 4);
    p.imageRows = RoundDown(p.imageRows, p.yStep);
    p.gapRowsY = RoundOffsetRows(MmToDots(job.gapY, g.yDpi), g, p.yStep);

    const double copiesX = std::isfinite(job.copiesX) ? std::max(job.copiesX, 0.0) : 0.0;
    p.wholeCopiesX = TruncCount(copiesX);
    p.fractionX = copiesX - std::floor(copiesX);
    const double copiesY = std::isfinite(job.copiesY) ? std::max(job.copiesY, 0.0) : 0.0;
    // 2.5 copies need 2 gaps; 0 copies give -1, which TruncCount turns into 0.
    p.gapsAlong = TruncCount(std::ceil(copiesY) - 1);
    p.labelRows = labelEnabled ? uint64_t(g.yDpi) * 4 / 10 : 0;
    p.rowsPerCopy = p.imageRows + p.gapRowsY;
    p.imageLines = (TruncCount(double(p.imageRows) * copiesY) + p.gapRowsY * p.gapsAlong) * g.channels;
    p.totalLines = p.imageLines + p.labelRows * g.channels;

    const double gapsAcross = std::max(std::ceil(copiesX) - 1, 0.0);
    const uint64_t pixels = TruncCount(double(p.copyWidthDots) * copiesX + double(p.gapDotsX) * gapsAcross);
    // Sixteen pixels take 4 bytes, rounded up: 2540 pixels give 159 groups, 636 bytes.
    p.lineBytes = (pixels + 15) / 16 * 4;
    return p;
}
