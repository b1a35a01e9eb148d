#pragma once
// Step (media feed) patterns: two lines one fixed feed apart (rough), and a reference scale and a
// vernier scale on either side of a pass boundary whose marks line up when the feed is exact.
#include "boardlink/records/CDrawCanvas.h"
#include "patterns/PatternRows.h"

// Grey lines across the bitmap on rows 50 and H x 800 + 50 with "End_Line" / "Start_Line".
void DrawStepRoughLines(CDrawCanvas& canvas, int heads);
// The canvas bitmap 6400 units by 1600 H rows.
void BuildStepRoughPattern(CDrawCanvas& canvas, int heads, int scale);

// Eight rows row, row - 10, ..., row - 70; x0 in units.
void DrawStepReferenceScale(CDrawCanvas& canvas, int row, int x0, platform::gfx::Argb colour);
void DrawStepVernierScale(CDrawCanvas& canvas, int row, int x0, platform::gfx::Argb colour);

struct StepExactShape {
    int heads = 1;          // H
    int scale = 1;
    int widthUnits = 14173; // the store's step calibration width
    platform::gfx::Argb colour = platform::gfx::kBlack;
};
// 2H bands W x 800 (the first stamped). mappedRows: the pass rows mapped across the groups; both:
// a second pair of scales. Empty when the rows give no band.
PatternBands BuildStepExactPattern(CDrawCanvas& canvas, const StepExactShape& shape, int mappedRows, bool both);
