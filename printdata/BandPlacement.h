#pragma once
// Where the band reader puts the source image: crop, copies across and along with their gaps,
// the job label strip, and the length of one assembled line. All counts in whole dots, rows or
// channel lines.
#include "printdata/PrnJobParams.h"

#include <cstdint>

struct BandPlacement {
    uint64_t gapDotsX = 0;       // gap between copies across
    uint64_t copyWidthDots = 0;  // crop width, or the source width
    uint64_t cropLeftDots = 0;
    uint32_t yStep = 1;          // rows are rounded down to multiples of it
    uint64_t imageRows = 0;      // rows of one copy
    uint64_t cropTopRows = 0;
    uint64_t gapRowsY = 0;       // gap rows between copies along
    uint64_t wholeCopiesX = 0;
    double fractionX = 0;        // part of a further copy across
    uint64_t gapsAlong = 0;
    uint64_t labelRows = 0;
    uint64_t rowsPerCopy = 0;    // image rows + gap rows along
    uint64_t imageLines = 0;     // channel lines of all copies with their gaps
    uint64_t totalLines = 0;     // image lines + label lines
    uint64_t lineBytes = 0;      // assembled line, a multiple of 16 pixels
};

// `geometry` is the job's normalised geometry (y resolution at least 600 dpi).
BandPlacement ComputeBandPlacement(const PrnJobParams& job, const PrnGeometry& geometry, bool labelEnabled);

// mm to dots or rows at a resolution, truncated; negative and invalid lengths give 0.
uint64_t MmToDots(double mm, uint32_t dpi);
