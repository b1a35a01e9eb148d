#pragma once
// Drawers shared by several calibration patterns: the overlap marks of stacked heads, the
// comparison block, the head bar and the pixel run. x in 720-dpi units (each position divided by
// the canvas scale on its own), y in rows.
#include "boardlink/records/CDrawCanvas.h"

// Pixels fromColumn .. toColumn - 1 of the row (columns already in pixels).
void DrawPixelRun(CDrawCanvas& canvas, int fromColumn, int toColumn, int row, platform::gfx::Argb colour);
// The run of the upper head of a stacked pair, repeated canvas.m_overlapCount times; labelValue
// -1 shows no value.
void DrawOverlapUpperMark(CDrawCanvas& canvas, int x, int y, int head, int step, platform::gfx::Argb colour,
                          int overlap, bool showLabel, int labelValue);
void DrawOverlapLowerMark(CDrawCanvas& canvas, int x, int y, platform::gfx::Argb colour, int overlap);
// Runs every 40 rows while below 799 - base (none from base 799 on), with its label.
void DrawHorCalibrationBlock(CDrawCanvas& canvas, int x, int y, platform::gfx::Argb colour, int head, int base,
                             bool first);
void DrawHeadBar(CDrawCanvas& canvas, int x, int y, platform::gfx::Argb colour, int startRow, int head);

// The colour's name for a head's label: from the canvas list, else its letter; empty for a colour
// that is none of the four.
std::string PatternColourName(const CDrawCanvas& canvas, platform::gfx::Argb colour, int head, int selector);
