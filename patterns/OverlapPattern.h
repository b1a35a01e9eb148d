#pragma once
// The overlap pattern: repeated mark pairs of each two stacked heads, one row further apart per
// repeat and numbered around the stored overlap, so the operator reads how many rows the bands of
// head i and head i + G overlap.
#include <functional>

#include "boardlink/records/CDrawCanvas.h"

struct OverlapPatternShape {
    int heads = 1;     // H
    int groups = 1;    // G
    int scale = 1;
    int firstHead = 0;
    int repeats = 30;  // N, the canvas overlap count
    platform::gfx::Argb colour = platform::gfx::kBlack;
    std::function<double(int s)> overlap;  // the store's GetOverlapT
};

// The canvas bitmap 300 N G units by 800 H rows.
void BuildOverlapPattern(CDrawCanvas& canvas, const OverlapPatternShape& shape);
