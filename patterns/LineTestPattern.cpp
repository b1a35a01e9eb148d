/*
 * Draws short line segments beside dotted columns, with head labels and plus and minus signs, into
 * a list of bands returned to the caller. Both builders create their bitmaps first and then lend
 * them to the canvas one at a time through InBand, because the drawing functions work on the
 * canvas's bitmap. The place of a head's segment beside its dots follows from head number plus
 * offset, modulo 3 or 2. At the end the list owns the bitmaps again and the canvas has none.
 */
#include "patterns/LineTestPattern.h"

#include <cstdio>
#include <string>

#include "patterns/PatternText.h"
#include "platform/gfx/Text.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

constexpr int kBand = 800;

Argb DotColour(const CDrawCanvas& canvas, Argb colour)
{
    // Only the dots take the dot code as alpha; the segments keep the colour as passed.
    return platform::gfx::WithAlpha(colour, uint8_t(canvas.m_dotCode));
}

std::string HeadLabel(int head, bool up)
{
    return "H1-H" + std::to_string(head + 1) + (up ? "\u2191" : "\u2193");
}

// Rotated to read downwards, centred on pixel column `column` and on row y0 + 400.
void CentredLabel(Bitmap& b, const std::string& text, int pixelSize, int column, int y0, Argb colour)
{
    // Turned by 90 degrees, the text has its height across the page, so half the height corrects
    // the column and half the width the row: a box 100 wide and 20 high goes to column + 10, y0 +
    // 350.
    const platform::gfx::TextSize box = platform::gfx::MeasureText(text, {kPatternFont, pixelSize});
    DrawPatternText(b, {text, pixelSize, column + box.height / 2, y0 + 400 - box.width / 2, 90.0, colour});
}

void Signs(CDrawCanvas& canvas, int plusX, int minusX, int y, Argb colour)
{
    const int s = canvas.m_scale;
    DrawPatternText(*canvas.m_bitmap, {"+", 200, plusX / s, y, 0, colour});
    DrawPatternText(*canvas.m_bitmap, {"-", 200, minusX / s, y, 0, colour});
}

// From 2 upwards the parity of the word picks the half that is labelled up: 2 gives half 0 up and
// half 1 down, 3 the reverse.
bool Up(uint32_t directionWord, int half)
{
    if (directionWord == 0) return true;
    if (directionWord == 1) return false;
    return int(directionWord % 2) == half;
}

// Draws into one band of the list through the canvas, which owns it meanwhile.
template <typename Draw>
void InBand(CDrawCanvas& canvas, std::unique_ptr<Bitmap>& band, Draw draw)
{
    canvas.m_bitmap = std::move(band);
    draw();
    band = std::move(canvas.m_bitmap);
}

} // namespace

Argb LineTestLabelColour(Argb colour)
{
    // Compared without alpha, so a half-transparent black still counts as black and gets magenta
    // labels.
    const Argb rgb = platform::gfx::RgbOf(colour);
    if (rgb == 0x00FFFFu || rgb == 0x000000u) return platform::gfx::kMagenta;
    return platform::gfx::kBlack;
}

void DrawLineTestColumnsOfThree(CDrawCanvas& canvas, int x0, int y0, Argb colour, int head, int count, int offset,
                                bool up)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    const Argb label = LineTestLabelColour(colour);
    // Adding 3 and taking the remainder again keeps k in 0 to 2 for a negative sum: head 0 with
    // offset -1 gives 2, a segment from x + 300 to x + 340.
    const int k = ((head + offset) % 3 + 3) % 3;
    for (int i = 0; i <= count; ++i) {
        const int x = x0 + 100 + 400 * i;
        const int seg = x + 100 * (k + 1);
        for (int r = 0; r < 800; r += 2) {
            b.SetPixel(x / s, y0 + r, DotColour(canvas, colour));
            b.DrawLine(seg / s, y0 + r, (seg + 40) / s, y0 + r, colour);
        }
        CentredLabel(b, HeadLabel(head, up), 100 / s, (seg + 20) / s, y0, label);
    }
    if (count > 0) Signs(canvas, x0 + 100 + 100, x0 + 100 + 400 * count + 300, y0 + 600, label);
}

void DrawLineTestColumns(CDrawCanvas& canvas, int x0, int y0, Argb colour, int head, int count, int offset, bool up)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    const Argb label = LineTestLabelColour(colour);
    const bool even = (head + offset) % 2 == 0;
    for (int i = 0; i <= count; ++i) {
        const int x = x0 + 100 + 400 * i;
        for (int r = 0; r < 800; r += 2) {
            b.SetPixel((x + 200) / s, y0 + r, DotColour(canvas, colour));
            // Each column has its dots at x + 200, but only even i get a segment, centred 100
            // units to one side of them: count 20 gives 21 dotted columns and 11 segments.
            if (i % 2 == 0) {
                const int from = even ? x + 80 : x + 280;
                b.DrawLine(from / s, y0 + r, (from + 40) / s, y0 + r, colour);
            }
        }
        if (i % 2 == 0)
            CentredLabel(b, HeadLabel(head, up), 50, (x + 200) / s + (even ? -(100 / s) : 100 / s), y0, label);
    }
    if (count > 0) Signs(canvas, x0 + 100 + 100, x0 + 100 + 400 * count + 300, y0 + 600, label);
}

void DrawLineTestSigns(CDrawCanvas& canvas, int x0, int y0, Argb colour, int count)
{
    if (!canvas.m_bitmap || count < 0) return;
    // The same two positions as in the column functions, which leave the signs out when count is
    // 0.
    Signs(canvas, x0 + 200, x0 + 400 + 400 * count, y0 + 600, colour);
}

// For 20 steps this is 36000 * 21 / 87, cut to 8689 units; the 21 columns with their margin of 100
// need 8500.
int LineTestWidth(double steps) { return int(36000.0 * (steps + 1) / 87.0); }

PatternBands BuildLineTestPattern(CDrawCanvas& canvas, const LineTestShape& shape, uint32_t directionWord)
{
    canvas.SetScale(CDrawCanvas::ScaleForResolution(shape.xDpi));
    const int W = LineTestWidth(shape.steps);
    const int H = shape.heads;
    PatternBands bands;
    for (int b = 0; b < 2 * H; ++b) {
        canvas.CreateBitmap(W, kBand, b != 0);
        bands.push_back(std::move(canvas.m_bitmap));
    }
    for (int j = 0; j < 2 * H; ++j) {
        const int half = j / H, h = j % H;
        // Heads fill each half from its end: with H = 3 head 0 goes to band 2 and head 2 to band
        // 0, and in the second half head 0 goes to band 5.
        InBand(canvas, bands[size_t(half * H + (H - 1 - h))], [&] {
            if (shape.groups == 3)
                DrawLineTestColumnsOfThree(canvas, 0, 0, shape.colour, h, int(shape.steps), 0, Up(directionWord, half));
            else
                DrawLineTestColumns(canvas, 0, 0, shape.colour, h, int(shape.steps), 0, Up(directionWord, half));
        });
    }
    return bands;
}

PatternBands BuildLineTestPattern2Pass(CDrawCanvas& canvas, const LineTestShape& shape, uint32_t directionWord)
{
    canvas.SetScale(shape.xDpi > 0 ? 720 / shape.xDpi : 1);
    const int W = LineTestWidth(shape.steps);
    const int H = shape.heads, G = shape.groups < 1 ? 1 : shape.groups;
    PatternBands bands;
    for (int b = 0; b < 2; ++b) {
        canvas.CreateBitmap(W, H * kBand, b != 0);
        bands.push_back(std::move(canvas.m_bitmap));
    }
    const int n = int(shape.steps);
    for (int j = 0; j < 2 * H; ++j) {
        const int half = j / H, h = j % H, kk = h % G, y0 = h * kBand;
        InBand(canvas, bands[size_t(half)], [&] {
            DrawLineTestSigns(canvas, 0, y0, shape.colour, n);
            // For other group counts the images hold only the signs.
            if (G != 2 && G != 3) return;
            for (int m = 0; m < shape.steps; ++m) {
                // The columns repeat every G + 2 steps: r = 0 shows all heads in the first image,
                // r = 1 all heads in the second, and from r = 2 on the first group in the first
                // image stands against one group in the second.
                const int r = m % (G + 2);
                int offset = 0;
                bool drawn = false;
                if (half == 0) {
                    drawn = r == 0 || (kk == 0 && r >= 2);
                } else {
                    drawn = r == 1 || (r == 2 && kk == 0) || (r == 3 && kk == 1) || (r == 4 && kk == 2);
                    // The offset brings the compared group to place 1, beside the first group's
                    // place 0: with G = 3, r = 2 moves kk 0 to 1, r = 3 leaves kk 1 there and r =
                    // 4 moves kk 2 back to 1.
                    offset = r == 2 ? 1 : r == 4 ? -1 : 0;
                }
                if (!drawn) continue;
                // Count 0 draws a single column with its segment and label at step m, and no
                // further signs.
                if (G == 2)
                    DrawLineTestColumns(canvas, 400 * m, y0, shape.colour, h, 0, offset, Up(directionWord, half));
                else
                    DrawLineTestColumnsOfThree(canvas, 400 * m, y0, shape.colour, h, 0, offset, Up(directionWord, half));
            }
        });
    }
    return bands;
}
