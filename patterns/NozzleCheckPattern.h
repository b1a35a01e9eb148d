#pragma once
// Nozzle check and nozzle discard test: every nozzle of both nozzle rows of every head printed as
// a line of its own in a staircase, with drop-size references (check) or nozzle numbers (discard).
#include <functional>

#include "boardlink/records/CDrawCanvas.h"

struct NozzleCheckShape {
    int heads = 1;           // H
    int groups = 1;          // G
    int scale = 1;
    int firstHead = 0;
    double widthMm = 50;     // the store's printer test width
    double nozzleCount = 20; // steps of the staircase, a divisor of 400
    std::function<double(int s)> overlap;  // the store's GetOverlapT
};

// The step width (units, unrounded) and the block width of the nozzle check.
double NozzleCheckStepWidth(double widthMm, double nozzleCount);
int NozzleCheckBlockWidth(double widthMm, double nozzleCount);

void DrawNozzleCheckBlock(CDrawCanvas& canvas, int x, int y, platform::gfx::Argb colour, int phase, int selector,
                          int head, int stepWidth, int steps, int parity);
// The canvas bitmap 8 B G + 1200 G units by 800 H rows.
void BuildNozzleCheckPattern(CDrawCanvas& canvas, const NozzleCheckShape& shape);

void DrawNozzleDiscardBlock(CDrawCanvas& canvas, int x, int y, platform::gfx::Argb colour, int phase, int selector,
                            int head);
// 14240 G (one group: 14240) units by 800 H rows.
void BuildNozzleDiscardTestPattern(CDrawCanvas& canvas, const NozzleCheckShape& shape, bool oneGroup);
