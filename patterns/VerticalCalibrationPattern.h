#pragma once
// Vertical calibration: per head colour blocks of fine stripes and test columns of bars and fine
// lines in the head's own 800 rows (two bands), and the left / right test (one column per colour).
// x in 720-dpi units, each position divided by the canvas scale on its own unless a sum is divided.
#include <cstdint>
#include <vector>

#include "boardlink/records/CDrawCanvas.h"
#include "patterns/PatternRows.h"

struct VerticalPatternShape {
    int heads = 1;   // H
    int groups = 1;  // G
    int scale = 1;
    std::vector<uint32_t> headColours;  // four per head (the window's head colour list)
};

void DrawVerticalColorBlocks(CDrawCanvas& canvas, int x0, int heads, int bandHeight,
                             const std::vector<uint32_t>& headColours, int groups, bool right);
void DrawVerticalHeadColumn(CDrawCanvas& canvas, int x0, int y0, platform::gfx::Argb colour, int shift, int selector,
                            int head, bool up);

// The two bands of the vertical calibration print (both stamped).
PatternBands BuildVerticalCalibrationPattern(CDrawCanvas& canvas, const VerticalPatternShape& shape);
// The left / right test on the canvas bitmap (plain): Y, M, C, K columns for every head.
void BuildVerticalTestPattern(CDrawCanvas& canvas, const VerticalPatternShape& shape);
