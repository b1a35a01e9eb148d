#pragma once
// The horizontal (colour row) calibration pattern: per head and colour a vernier cell of eleven
// colour ticks beside eleven reference ticks, each colour tick one pixel column further off, so the
// pair that lines up reads the row's offset. The reference ticks are drawn on a bitmap of their
// own that prints ORed over the colour bitmap.
#include <cstdint>
#include <memory>

#include "boardlink/records/CDrawCanvas.h"

// direction: 1 right-to-left, 0 left-to-right. Positions in 720-dpi units (x) and rows (y).
void DrawHorizontalReferenceCell(CDrawCanvas& canvas, int cellX, int cellY, int cellIndex,
                                 platform::gfx::Argb colour, int direction, int firstRowOffset = 0,
                                 double labelShift = 0);
void DrawHorizontalColorCell(CDrawCanvas& canvas, int direction, int cellX, int cellY,
                             platform::gfx::Argb colour, int parity, int half, int head);

struct HorizontalPatternShape {
    int groups = 1;     // G
    int heads = 1;      // H, working heads
    int scale = 1;      // canvas scale divisor
    platform::gfx::Argb referenceColour = platform::gfx::kBlack;
};

// Draws both bitmaps: answers the reference bitmap and leaves the colour bitmap on the canvas.
// The mark alpha is the canvas's dot code.
std::unique_ptr<platform::gfx::Bitmap> BuildHorizontalColorPattern(CDrawCanvas& canvas,
                                                                   const HorizontalPatternShape& shape,
                                                                   int direction);
