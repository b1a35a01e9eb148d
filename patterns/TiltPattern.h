#pragma once
// Tilt and head joint: per head two rows of 24 small patches (four colours, three drop sizes, two
// row phases), and the two head-joint bands of fine lines on the first and the last head of every
// group. x in 720-dpi units divided by the canvas scale, y in rows.
#include <cstdint>
#include <vector>

#include "boardlink/records/CDrawCanvas.h"
#include "patterns/PatternRows.h"

void DrawTiltPatch(CDrawCanvas& canvas, int x, platform::gfx::Argb colour, int y, int shift, int dropSize, bool label,
                   int head);
// Units wide enough for the last patch of every head (each head starts 10 units further right).
int TiltCanvasWidth(int heads, int groups);
// The canvas bitmap: H heads in G group columns.
void BuildTiltPattern(CDrawCanvas& canvas, int heads, int groups, int scale);

void DrawHeadJointColumn(CDrawCanvas& canvas, int part, int x, int y, platform::gfx::Argb colour, int shift);

struct HeadJointShape {
    int heads = 1;          // H
    int groups = 1;         // G
    int headsPerGroup = 1;  // P
    int scale = 1;
    std::vector<uint32_t> headColours;  // four per head
    std::vector<int> overlapSums;       // per group position, G entries
};
// Bands A (stamped) and B (plain).
PatternBands BuildHeadJointPattern(CDrawCanvas& canvas, const HeadJointShape& shape);
// Feed of the joint's first pass: (P - 1) x 800 less group 0's overlap sum, 0 when negative.
int64_t HeadJointFeed(const HeadJointShape& shape);
