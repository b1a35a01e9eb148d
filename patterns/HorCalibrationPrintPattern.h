#pragma once
// The horizontal calibration print ("Hor calibration"): overlap marks of stacked heads, a bar per
// head and colour, and blocks in which the other groups' heads print beside the first group's
// head of the same level (one group: the lower half of the stack beside the upper half).
#include <functional>

#include "boardlink/records/CDrawCanvas.h"

struct HorCalibrationPrintShape {
    int heads = 1;   // H
    int groups = 1;  // G
    int scale = 1;
    int firstHead = 0;
    // Stored overlap of head index s (the store's GetOverlapT), as the marks need it.
    std::function<double(int s)> overlap;
};

// Several groups: the canvas bitmap 1200 G + 6400 (G - 1) + 2200 H units by 1600 H rows.
void BuildHorCalibrationPattern(CDrawCanvas& canvas, const HorCalibrationPrintShape& shape, int base);
// One group: 2200 H + 6400 units by 2400 H rows.
void BuildHorCalibrationPatternOneGroup(CDrawCanvas& canvas, const HorCalibrationPrintShape& shape, int base);

// The overlap marks of every head and colour column, head k's at (k mod G) x columnPitch + j x
// colourPitch (shared with the nozzle check).
void DrawStackOverlapMarks(CDrawCanvas& canvas, const HorCalibrationPrintShape& shape, int columnPitch,
                           int colourPitch);
