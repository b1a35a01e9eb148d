#pragma once
// Line test patterns: per head a run of short line segments beside dotted reference columns, each
// head group at its own distance from the column, so the groups can be compared. The one-pass form
// prints every head in a band of its own, twice; the "2Pass" form two tall images one after the
// other.
#include <cstdint>

#include "boardlink/records/CDrawCanvas.h"
#include "patterns/PatternRows.h"

// count + 1 columns from x0 (720-dpi units) on the 400 even rows from y0, with the head label.
void DrawLineTestColumnsOfThree(CDrawCanvas& canvas, int x0, int y0, platform::gfx::Argb colour, int head,
                                int count, int offset, bool up);
void DrawLineTestColumns(CDrawCanvas& canvas, int x0, int y0, platform::gfx::Argb colour, int head, int count,
                         int offset, bool up);
// The "+" and "-" signs alone, in the pattern colour.
void DrawLineTestSigns(CDrawCanvas& canvas, int x0, int y0, platform::gfx::Argb colour, int count);

// The label colour that stands out against the pattern colour.
platform::gfx::Argb LineTestLabelColour(platform::gfx::Argb colour);

struct LineTestShape {
    int heads = 1;           // H
    int groups = 1;          // G
    double steps = 20;       // n
    int xDpi = 720;
    platform::gfx::Argb colour = platform::gfx::kBlack;
};

// Width of the line test bitmaps in units.
int LineTestWidth(double steps);
// 2H bands of one head each (only band 0 stamped).
PatternBands BuildLineTestPattern(CDrawCanvas& canvas, const LineTestShape& shape, uint32_t directionWord);
// Two images of all heads (the first stamped).
PatternBands BuildLineTestPattern2Pass(CDrawCanvas& canvas, const LineTestShape& shape, uint32_t directionWord);
