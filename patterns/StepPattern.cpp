/*
 * Draws the line pair of the rough step pattern and the two scales of the exact one. Positions
 * along x are in units and are divided by the canvas scale to reach pixels, while rows are pixels
 * already. The drawers write only to the canvas's current bitmap, so the exact pattern lends each
 * of its bands to the canvas for the time of one scale.
 */
#include "patterns/StepPattern.h"

#include <string>

#include "common/LangText.h"
#include "patterns/PatternText.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

// Fills both sides of the scale on its eight rows with a dot every 4 units: every fourth pixel at
// scale 1, a solid line at scale 4.
void MarginDots(CDrawCanvas& canvas, int firstLeft, int x0, int firstRight, int row, Argb colour)
{
    const int s = canvas.m_scale, right = canvas.m_bitmap->Width() * s;
    for (int k = 0; k < 8; ++k) {
        for (int u = firstLeft; u < x0; u += 4) canvas.m_bitmap->SetPixel(u / s, row - 10 * k, colour);
        for (int u = firstRight; u < right; u += 4) canvas.m_bitmap->SetPixel(u / s, row - 10 * k, colour);
    }
}

void Run(CDrawCanvas& canvas, int from, int last, int row, Argb colour)
{
    for (int u = from; u <= last; ++u) canvas.m_bitmap->SetPixel(u / canvas.m_scale, row, colour);
}

} // namespace

void DrawStepRoughLines(CDrawCanvas& canvas, int heads)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    constexpr Argb kGrey = kPatternLabelGrey;
    const int lower = heads * 800 + 50;
    b.DrawLine(0, 50, b.Width() - 1, 50, kGrey);
    DrawPatternText(b, {PickLangString("终止线 ", "End_Line"), 150, 10, 100, 0, kGrey});
    b.DrawLine(0, lower, b.Width() - 1, lower, kGrey);
    DrawPatternText(b, {PickLangString("起始线", "Start_Line"), 150, 10, lower + 50, 0, kGrey});
}

void BuildStepRoughPattern(CDrawCanvas& canvas, int heads, int scale)
{
    canvas.SetScale(scale);
    canvas.CreateBitmap(6400, 1600 * heads, false);
    DrawStepRoughLines(canvas, heads);
}

void DrawStepReferenceScale(CDrawCanvas& canvas, int row, int x0, Argb colour)
{
    if (!canvas.m_bitmap) return;
    const Argb dot = platform::gfx::WithAlpha(colour, 0xFF);
    MarginDots(canvas, 0, x0, x0 + 12800, row, dot);
    // Gives 21 marks, 600 units apart and 210 wide; the first covers x0 + 100 to x0 + 309.
    for (int k = 0; k <= 20; ++k)
        for (int n = 0; n < 8; ++n) Run(canvas, x0 + 600 * k + 100, x0 + 600 * k + 309, row - 10 * n, dot);
}

void DrawStepVernierScale(CDrawCanvas& canvas, int row, int x0, Argb colour)
{
    if (!canvas.m_bitmap) return;
    const int s = canvas.m_scale;
    const Argb dot = platform::gfx::WithAlpha(colour, 0xFF);
    MarginDots(canvas, 2, x0, x0 + 12802, row, dot);
    for (int k = 0; k <= 20; ++k) {
        // Each mark sits one row higher than the one before: k = 0 is 10 rows below the nominal
        // row, k = 10 on it and k = 20 is 10 above. The label shows this offset. Marks start at
        // 290, so they share 20 units of x with the reference marks, which end at 309.
        const int v = 10 - k, y = row + v;
        for (int n = 0; n < 8; ++n) Run(canvas, x0 + 600 * k + 290, x0 + 600 * k + 499, y - 10 * n, dot);
        DrawPatternText(*canvas.m_bitmap, {std::to_string(v), 100 / s, (x0 + 600 * k + 250) / s, y, 0, dot});
    }
}

PatternBands BuildStepExactPattern(CDrawCanvas& canvas, const StepExactShape& shape, int mappedRows, bool both)
{
    const int H = shape.heads;
    canvas.SetScale(shape.scale);
    PatternBands bands;
    // Rows that reach no band of the list would draw outside it.
    const int q = mappedRows - 5 >= 0 ? (mappedRows - 5) / 800 : -1;
    // The sign is tested before dividing because -4 / 800 truncates to 0 and would pass as a valid
    // band.
    if (H < 1 || q < 0 || q > 2 * H - 1) return bands;
    for (int b = 0; b < 2 * H; ++b) {
        canvas.CreateBitmap(shape.widthUnits, 800, b != 0);
        bands.push_back(std::move(canvas.m_bitmap));
    }
    const int x0 = (shape.widthUnits - 12800) / 2, r = (mappedRows - 5) % 800;
    // Moves the band into the canvas and back; a band left in the canvas would be missing from the
    // list.
    const auto draw = [&](size_t band, auto drawer, int row) {
        canvas.m_bitmap = std::move(bands[band]);
        drawer(canvas, row, x0, shape.colour);
        bands[band] = std::move(canvas.m_bitmap);
    };
    // With one head and 700 mapped rows, q is 0 and r is 695: the reference goes to band 1 at row
    // 695, the vernier to band 0 at row 95. The second pair swaps the bands.
    draw(size_t(2 * H - 1 - q), DrawStepReferenceScale, r);
    draw(size_t(H - 1), DrawStepVernierScale, 95);
    if (both) {
        // For a larger q the index would be negative and wrap to a huge size_t.
        if (q <= H - 1) draw(size_t(H - 1 - q), DrawStepReferenceScale, r);
        draw(size_t(2 * H - 1), DrawStepVernierScale, 95);
    }
    return bands;
}
