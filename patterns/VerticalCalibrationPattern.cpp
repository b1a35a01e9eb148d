/*
 * Draws the stripe blocks and test columns of the vertical patterns, each head in its own 800 rows
 * and heads of different group positions side by side. The calibration builder draws two canvases
 * of equal size, one after the other, and moves each into the returned bands; their contents lie
 * at different x, so the two can share the same rows. The test builder uses the same column
 * routine but leaves its single bitmap on the canvas. The drawing routines do nothing without a
 * bitmap, so CreateBitmap has to come first.
 */
#include "patterns/VerticalCalibrationPattern.h"

#include <string>

#include "common/LangText.h"
#include "patterns/PatternMarks.h"
#include "patterns/PatternText.h"
#include "platform/gfx/Text.h"

using platform::gfx::Argb;

namespace {

constexpr Argb kColours[4] = {0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFF000000u};  // Y M C K
constexpr int kBH = 800;

// The colour a head's test columns take: its fourth entry, or the third when the fourth is yellow
// (then from the head's first row, else one row lower).
struct ColumnColour {
    Argb colour;
    int shift, selector;
};

// Head 1 looks at entry 7; if that is yellow it takes entry 6 with shift 0 and selector 1. A list
// too short for the head gives black with shift 1.
ColumnColour ColumnColourOf(const std::vector<uint32_t>& colours, int head)
{
    const size_t e = size_t(4 * head + 3);
    if (e >= colours.size()) return {kColours[3], 1, 0};
    if (colours[e] == kColours[0]) return {colours[e - 1], 0, 1};
    return {colours[e], 1, 0};
}

} // namespace

void DrawVerticalColorBlocks(CDrawCanvas& canvas, int x0, int heads, int BH, const std::vector<uint32_t>& colours,
                             int groups, bool right)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    const int G = groups < 1 ? 1 : groups;
    for (int i = 0; i < heads; ++i) {
        const int g = i % G;
        for (int k = 0; k < 4; ++k) {
            // Parity of the colour's place among the four entries of head g: with Y, M, C, K the
            // stripes of M and K start one row lower. A colour that is not listed keeps 0.
            int p = 0;
            for (int j = 0; j < 4; ++j) {
                const size_t e = size_t(4 * g + j);
                if (e < colours.size() && colours[e] == kColours[k]) p = j % 2;
            }
            // Each colour has two halves of BH / 4, so with BH 800 the four colours take 1600
            // units, the pitch between group positions. At scale 2, k = 1 gives X = 200 and w =
            // 100.
            const int X = (BH * k / 2 + 2 * BH * g + x0) / s, w = BH / 4 / s;
            for (int n = 0; n < 200; ++n) {
                // Stripes are two rows on, two off, with the right half one row lower. For n = 199
                // and p = 1 the right half ends on row 799, still inside the head's band at BH
                // 800.
                b.FillRect(X, BH * i + 4 * n + p, w, 2, kColours[k]);
                b.FillRect(X + w, BH * i + 4 * n + p + 1, w, 2, kColours[k]);
            }
        }
        const std::string number = std::to_string(i + 1 + canvas.m_firstHead);
        const std::string text = right ? PickLangString("喷头" + number + "→", "Printer" + number + "→")
                                       : PickLangString("喷头" + number + "←", "Printer" + number + "←");
        const platform::gfx::TextSize box = platform::gfx::MeasureText(text, {kPatternFont, 150});
        DrawPatternText(b, {text, 150, (BH / s + 2 * BH * g + x0) / s, BH * i + BH / 2 - box.height / 2, 0,
                            platform::gfx::kWhite});
    }
}

void DrawVerticalHeadColumn(CDrawCanvas& canvas, int x0, int y0, Argb colour, int shift, int selector, int head,
                            bool up)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale, Y = y0 + shift;
    // The limit shrinks by the shift, so the bars end on y0 + 799 and do not enter the next head's
    // rows.
    for (int r = 0; r <= 799 - shift; ++r) {
        b.DrawLine(x0 / s, Y + r, (x0 + 120) / s, Y + r, colour);
        b.DrawLine((x0 + 1420) / s, Y + r, (x0 + 1540) / s, Y + r, colour);
    }
    for (int j = 0; j < 20; ++j) {
        const int Yj = Y + 40 * j;
        // Three overlapping runs, 120-419, 300-599 and 480-779: the middle one lies on the row
        // between the outer pair's two rows. Above scale 1 several k fall on the same pixel, which
        // just sets it again.
        for (int k = 0; k < 300; ++k) {
            b.SetPixel((x0 + 120 + k) / s, Yj, colour);
            b.SetPixel((x0 + 120 + k) / s, Yj + 2, colour);
            b.SetPixel((x0 + 300 + k) / s, Yj + 1, colour);
            b.SetPixel((x0 + 480 + k) / s, Yj, colour);
            b.SetPixel((x0 + 480 + k) / s, Yj + 2, colour);
        }
    }
    for (int n = 0; n < 200; ++n) {
        // The two stripe fields overlap by 10 units (1110 to 1120), and the second is one row
        // lower.
        b.FillRect((x0 + 820) / s, Y + 4 * n, 300 / s, 2, colour);
        b.FillRect((x0 + 1110) / s, Y + 4 * n + 1, 300 / s, 2, colour);
    }
    const std::string text = PatternColourName(canvas, colour, head, selector) +
                             std::to_string(head + 1 + canvas.m_firstHead) + (up ? "↑" : "↓");
    DrawPatternText(b, {text, 150 / s, (x0 + 145) / s, y0 + 300, 90.0, platform::gfx::kWhite});
}

// The width splits into four parts of 1600 x G units. With G = 2 the first band has blocks from 0
// and down columns from 3200; the second has up columns from 6400 and blocks from 9600.
PatternBands BuildVerticalCalibrationPattern(CDrawCanvas& canvas, const VerticalPatternShape& shape)
{
    const int H = shape.heads, G = shape.groups < 1 ? 1 : shape.groups;
    canvas.SetScale(shape.scale);
    PatternBands bands;
    canvas.CreateBitmap(8 * kBH * G, H * kBH, false);
    DrawVerticalColorBlocks(canvas, 0, H, kBH, shape.headColours, G, false);
    for (int i = 0; i < H; ++i) {
        const ColumnColour c = ColumnColourOf(shape.headColours, i);
        DrawVerticalHeadColumn(canvas, 2 * kBH * G + 2 * kBH * (i % G), kBH * i, c.colour, c.shift, c.selector, i,
                               false);
    }
    // Taken off the canvas before CreateBitmap makes the second band.
    bands.push_back(std::move(canvas.m_bitmap));
    canvas.CreateBitmap(8 * kBH * G, H * kBH, false);
    for (int i = 0; i < H; ++i) {
        const ColumnColour c = ColumnColourOf(shape.headColours, i);
        DrawVerticalHeadColumn(canvas, 4 * kBH * G + 2 * kBH * (i % G), kBH * i, c.colour, c.shift, c.selector, i,
                               true);
    }
    DrawVerticalColorBlocks(canvas, 6 * kBH * G, H, kBH, shape.headColours, G, true);
    bands.push_back(std::move(canvas.m_bitmap));
    return bands;
}

void BuildVerticalTestPattern(CDrawCanvas& canvas, const VerticalPatternShape& shape)
{
    const int H = shape.heads, G = shape.groups < 1 ? 1 : shape.groups;
    canvas.SetScale(shape.scale);
    canvas.CreateBitmap(8 * kBH * G, H * kBH, true);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < 4; ++j)
            DrawVerticalHeadColumn(canvas, 8 * kBH * (i % G) + 2 * kBH * j, kBH * i, kColours[j], 0, 1, i, false);
}
