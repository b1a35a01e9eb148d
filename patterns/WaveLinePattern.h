#pragma once
// Wave line (per head four colour blocks of stepped dashes beside drop-size reference lines) and
// horizontal position (rulers and combs at the joints of neighbouring heads), each in a one-group
// and a grouped form. x in 720-dpi units divided by the canvas scale, y in rows.
#include "boardlink/records/CDrawCanvas.h"

void DrawWaveLineBlock(CDrawCanvas& canvas, int x, int y, platform::gfx::Argb colour, int shift, int selector, int head);
// Stamped canvas bitmap, 11000 units per group, 800 rows per head.
void BuildWaveLinePattern(CDrawCanvas& canvas, int heads, int scale);
void BuildWaveLinePatternGrouped(CDrawCanvas& canvas, int heads, int groups, int scale);

void DrawPositionRuler(CDrawCanvas& canvas, int y);
void DrawPositionComb(CDrawCanvas& canvas, int y);
void DrawOverlapRuler(CDrawCanvas& canvas, int x0, int y, int head, platform::gfx::Argb colour, int overlap);
void DrawOverlapComb(CDrawCanvas& canvas, int x0, int y, int head, platform::gfx::Argb colour, int firstHead);
// 20000 units by 800 H rows, stamped.
void BuildHorizontalPositionPattern(CDrawCanvas& canvas, int heads, int scale);
// 360 s + 20000 units; rulers on the first head of every stack row, combs on the others.
void BuildHorizontalPositionPatternGrouped(CDrawCanvas& canvas, int heads, int groups, int scale,
                                           platform::gfx::Argb colour, int groupOverlap);
