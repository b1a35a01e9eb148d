/*
 * Draws the wave line pattern and the horizontal position pattern, giving each head a band of 800
 * rows. Wave line blocks repeat for four colours across a head. The position patterns pair a ruler
 * of numbered, descending steps with a comb of level dashes on a neighbouring head. The builders
 * set the scale and create the bitmap before calling the drawing routines, which divide x by that
 * scale and return at once when there is no bitmap.
 */
#include "patterns/WaveLinePattern.h"

#include <string>

#include "patterns/PatternMarks.h"
#include "patterns/PatternText.h"

using platform::gfx::Argb;
using platform::gfx::WithAlpha;

namespace {

constexpr Argb kColours[4] = {0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFF000000u};  // Y M C K
constexpr int kBH = 800;

} // namespace

void DrawWaveLineBlock(CDrawCanvas& canvas, int x, int y, Argb colour, int shift, int selector, int head)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale, Y = y + shift;
    for (int t = 0; t < 800; ++t) {
        // Three one-pixel lines of falling opacity stand beside a solid bar 120 units wide.
        b.SetPixel((x + 3105) / s, Y + t, WithAlpha(colour, 0xFF));
        b.SetPixel((x + 3125) / s, Y + t, WithAlpha(colour, 0xEE));
        b.SetPixel((x + 3135) / s, Y + t, WithAlpha(colour, 0xDD));
        b.DrawLine((x + 3160) / s, Y + t, (x + 3280) / s, Y + t, colour);
    }
    for (int m = 0; m < 40; ++m)
        for (int k = 0; k < 20; ++k)
            for (int l = 0; l < 55; ++l) b.SetPixel((x + 1000 + 50 * m + l) / s, Y + m + 40 * k, colour);
    const std::string text = PatternColourName(canvas, colour, head, selector) + std::to_string(head + 1 + canvas.m_firstHead);
    DrawPatternText(b, {text, 150 / s, (x + 3295) / s, y + 300, 90.0, platform::gfx::kWhite});
}

void BuildWaveLinePattern(CDrawCanvas& canvas, int heads, int scale)
{
    canvas.SetScale(scale);
    canvas.CreateBitmap(11000, kBH * heads, false);
    // Blocks are 2560 apart although each reaches past 3295: the lines and label of one fit before
    // the next staircase, which starts at 3560. The last label starts at 7680 + 3295 = 10975 of
    // 11000.
    for (int i = 0; i < heads; ++i)
        for (int c = 0; c < 4; ++c) DrawWaveLineBlock(canvas, 2560 * c, kBH * i, kColours[c], 0, 0, i);
}

void BuildWaveLinePatternGrouped(CDrawCanvas& canvas, int heads, int groups, int scale)
{
    const int G = groups < 1 ? 1 : groups;
    canvas.SetScale(scale);
    canvas.CreateBitmap(11000 * G, kBH * heads, false);
    int n = 0;
    for (int i = 0; i < heads; ++i) {
        // The block count runs on across the heads of one group row and restarts with the next:
        // with G = 2, head 1 uses blocks 4 to 7 and head 2 starts at 0 again.
        if (i % G == 0) n = 0;
        for (int c = 0; c < 4; ++c) DrawWaveLineBlock(canvas, 2560 * n++, kBH * i, kColours[c], 0, 0, i);
    }
}

void DrawPositionRuler(CDrawCanvas& canvas, int y)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    for (int g = 0; g < 8; ++g) {
        for (int j = 0; j < 100; ++j) {
            const int row = y + 100 * g + j;
            b.DrawLine(200 * j / s, row, (200 * j + 100) / s, row, platform::gfx::kBlack);
            // In the last hundred the numbers go 50 rows above their step, as below it they would
            // run into the next head's rows.
            DrawPatternText(b, {std::to_string(100 * g + j), 40, 200 * j / s, g == 7 ? row - 50 : row, 0,
                                platform::gfx::kBlack});
        }
    }
}

void DrawPositionComb(CDrawCanvas& canvas, int y)
{
    if (!canvas.m_bitmap) return;
    const int s = canvas.m_scale;
    for (int j = 0; j < 100; ++j)
        canvas.m_bitmap->DrawLine((200 * j + 80) / s, y, (200 * j + 180) / s, y, platform::gfx::kBlack);
}

void DrawOverlapRuler(CDrawCanvas& canvas, int x0, int y, int, Argb colour, int overlap)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    // The ruler starts one hundred below the expected overlap and covers up to six hundreds: 250
    // gives groups 1 to 6, 750 just 6 and 7. Overlaps up to 100 start at 0.
    const int o = overlap - 100 > 0 ? overlap - 100 : 0;
    for (int g = o / 100; g <= o / 100 + 5; ++g) {
        if (g > 7) continue;
        for (int j = 0; j < 100; ++j) {
            for (int k = 0; k < 8; ++k) {
                // Each step is repeated eight times, 10 rows apart, matching the comb's eight
                // rows. Repeats past row 799 are dropped to stay out of the next head.
                const int r = 100 * g + j + 10 * k;
                if (r < 800) b.DrawLine((x0 + 200 * j) / s, y + r, (x0 + 200 * j + 100) / s, y + r, colour);
            }
            DrawPatternText(b, {std::to_string(100 * g + j), 30, (x0 + 200 * j) / s, y + 100 * g + j + 25, 0,
                                platform::gfx::kBlack});
        }
    }
}

// The label names the reference head and this one, counted from 1: firstHead 0 and head 1 give
// H1-H2.
void DrawOverlapComb(CDrawCanvas& canvas, int x0, int y, int head, Argb colour, int firstHead)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    for (int g = 0; g < 8; ++g)
        for (int j = 0; j < 100; ++j)
            b.DrawLine((200 * j + x0 + 80) / s, y + 10 * g, (200 * j + x0 + 180) / s, y + 10 * g, colour);
    DrawPatternText(b, {"H" + std::to_string(firstHead + 1) + "-H" + std::to_string(head + 1), 100 / s, 100 / s, y, 0,
                        colour});
}

void BuildHorizontalPositionPattern(CDrawCanvas& canvas, int heads, int scale)
{
    // The divisor of this print's own x resolution: one left by a job label (1) would make the
    // image twice as wide at 360 dpi.
    canvas.SetScale(scale);
    canvas.CreateBitmap(20000, kBH * heads, false);
    for (int i = 0; i < heads; ++i) {
        // Rulers skip the last head and combs the first, so each ruler has a comb at the top of
        // the following head. A single head leaves the canvas without either.
        if (i < heads - 1) DrawPositionRuler(canvas, kBH * i);
        if (i > 0) DrawPositionComb(canvas, kBH * i);
    }
}

void BuildHorizontalPositionPatternGrouped(CDrawCanvas& canvas, int heads, int groups, int scale, Argb colour,
                                           int groupOverlap)
{
    const int G = groups < 1 ? 1 : groups;
    canvas.SetScale(scale);
    // Multiplied by the scale so that the later division leaves 180 pixels of left margin at any
    // resolution; the comb labels start inside it.
    const int x0 = 180 * scale;
    canvas.CreateBitmap(360 * scale + 20000, kBH * heads, false);
    for (int e = 0; e < heads; ++e) {
        if (e % G == 0)
            DrawOverlapRuler(canvas, x0, kBH * e, e, colour, groupOverlap);
        else
            DrawOverlapComb(canvas, x0, kBH * e, e, colour, e / G * G);
    }
}
