/*
 * Draws the marks by which the overlap of stacked heads is read. Head i gets an upper mark near
 * its last row and head i + G a lower mark near its first, in the same columns and with the same
 * starting overlap. With no more heads than groups there are no pairs and no marks.
 */
#include "patterns/OverlapPattern.h"

#include "patterns/PatternMarks.h"

void BuildOverlapPattern(CDrawCanvas& canvas, const OverlapPatternShape& shape)
{
    const int H = shape.heads, G = shape.groups < 1 ? 1 : shape.groups, N = shape.repeats;
    canvas.SetScale(shape.scale);
    canvas.m_overlapCount = N;
    canvas.CreateBitmap(300 * N * G, 800 * H, false);
    const auto centred = [&](int s) {
        // Puts the stored overlap near the middle repeat: 40 with N = 30 starts at 25, so the
        // numbers run from 26 to 55.
        const int v = int(shape.overlap ? shape.overlap(s) : 0.0) - N / 2;
        return v < 0 ? 0 : v;
    };
    for (int i = 0; i < H; ++i) {
        const int x = (i % G) * N * 300;
        if (i >= G) DrawOverlapLowerMark(canvas, x, i * 800, shape.colour, centred(shape.firstHead + i - 1));
        if (i < H - G)
            DrawOverlapUpperMark(canvas, x, (i + 1) * 800 - 1, i, G, shape.colour, centred(shape.firstHead + i + G - 1),
                                 true, -1);
    }
}
