/*
 * Draws a vernier pattern as two bitmaps of equal size, reference ticks on one and shifted colour
 * ticks on the other. BuildHorizontalColorPattern fills the first through the canvas, moves it out
 * and creates the second in its place. Both rounds put the cell of the same head, half and colour
 * at the same spot, without which the ticks could not be compared. The cell functions draw nothing
 * when the canvas has no bitmap.
 */
#include "patterns/HorizontalCalibrationPattern.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "patterns/PatternText.h"
#include "patterns/PatternMarks.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

constexpr int kCellWidth = 1875;
constexpr int kCellHeight = 400;
constexpr int kHeadWidth = 7500;
constexpr Argb kCellColours[4] = {platform::gfx::kYellow, platform::gfx::kMagenta, platform::gfx::kCyan,
                                  platform::gfx::kBlack};

// One tick (dot and run) on one row; `shift` pixel columns added after the scaling.
void Tick(Bitmap& b, int X, int i, int s, int direction, int row, int shift, Argb colour)
{
    // The two directions are near mirror images within the 150-unit pitch. The shift is added
    // after the division, so it counts whole pixels at any scale: X = 100, i = 0, s = 2, direction
    // 1 and shift 5 put the dot at 149 / 2 + 5 = 79.
    const int base = X + 150 * i;
    const int dot = (direction == 1 ? base + 49 : base + 99) / s + shift;
    const int from = (direction == 1 ? base + 90 : base + 20) / s + shift;
    const int to = (direction == 1 ? base + 130 : base + 60) / s + shift;
    b.SetPixel(dot, row, colour);
    for (int x = from; x < to; ++x) b.SetPixel(x, row, colour);
}

std::string FormatValue(double v)
{
    char text[32];
    if (v == std::floor(v))
        std::snprintf(text, sizeof text, "%g", v);
    else
        std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

} // namespace

void DrawHorizontalReferenceCell(CDrawCanvas& canvas, int cellX, int cellY, int /*cellIndex*/, Argb colour,
                                 int direction, int firstRowOffset, double labelShift)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    const int X = cellX + 100;
    const Argb mark = platform::gfx::WithAlpha(colour, uint8_t(canvas.m_dotCode));
    for (int i = 0; i <= 10; ++i) {
        for (int r = 80 + firstRowOffset; r < 250; r += 2) Tick(b, X, i, s, direction, cellY + r, 0, mark);
        const double value = i - 5 + labelShift;
        // Without a label shift the values run from -5 to 5; negative ones start 50 units further
        // left, which leaves room for the minus sign.
        const int x = (value < 0 ? X + 150 * i + 10 : X + 150 * i + 60) / s;
        DrawPatternText(b, {FormatValue(value), 50, x, cellY + 250, 0, kPatternLabelGrey});
    }
    for (int r = 0; r <= 398; r += 2) b.SetPixel((cellX + 1) / s, cellY + r, mark);
}

void DrawHorizontalColorCell(CDrawCanvas& canvas, int direction, int cellX, int cellY, Argb colour, int parity,
                             int half, int head)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    const int X = cellX + 100;
    const Argb mark = platform::gfx::WithAlpha(colour, uint8_t(canvas.m_dotCode));
    // The shift falls from 5 at i = 0 to -5 at i = 10. If the colour lands 2 pixel columns too far
    // towards higher x, tick 7 with shift -2 meets its reference tick, whose label reads 2.
    for (int i = 0; i <= 10; ++i)
        for (int r = parity + 50; r < 250; r += 2) Tick(b, X, i, s, direction, cellY + r, 5 - i, mark);

    const std::string name = PatternColourName(canvas, colour, head, parity);
    char number[32];
    std::snprintf(number, sizeof number, "%d-%d", canvas.m_firstHead + head + 1, half + 1);
    DrawPatternText(b, {name + number, 200 / s, (cellX + 850) / s, cellY + 300, 0, kPatternLabelGrey});
    for (int r = parity; r < 400; r += 2) b.SetPixel((cellX + 1) / s, cellY + r, 0xCC000000u);
}

std::unique_ptr<Bitmap> BuildHorizontalColorPattern(CDrawCanvas& canvas, const HorizontalPatternShape& shape,
                                                    int direction)
{
    canvas.SetScale(shape.scale);
    const int G = shape.groups < 1 ? 1 : shape.groups;
    const int width = int(unsigned(G) * 15000u / 2u);
    const int height = 800 * shape.heads;
    canvas.CreateBitmap(width, height, false);
    for (int h = 0; h < shape.heads; ++h)
        for (int n = 0; n < 8; ++n)
            DrawHorizontalReferenceCell(canvas, (h % G) * kHeadWidth + (n % 4) * kCellWidth,
                                        800 * h + (n / 4) * kCellHeight, n, shape.referenceColour, direction);
    // Has to leave the canvas before the next CreateBitmap, because the colour cells are drawn
    // through m_bitmap too.
    std::unique_ptr<Bitmap> reference = std::move(canvas.m_bitmap);

    canvas.CreateBitmap(width, height, false);
    for (int h = 0; h < shape.heads; ++h) {
        // Four cells of 1875 units make kHeadWidth, so cell k + n starts where the reference cell
        // of that column does. half also serves as parity: the upper cells use even rows, the
        // lower ones odd rows.
        const int k = 4 * (h % G);
        for (int half = 0; half < 2; ++half)
            for (int n = 0; n < 4; ++n)
                DrawHorizontalColorCell(canvas, direction, (k + n) * kCellWidth, 800 * h + half * kCellHeight,
                                        kCellColours[n], half, half, h);
    }
    return reference;
}
