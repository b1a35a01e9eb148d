/*
 * Draws the marks and labels that the calibration patterns share, straight onto the canvas bitmap.
 * Positions across arrive in units and are divided by the canvas scale, while rows are used as
 * they are. Scale, dot code, overlap count and colour names are read from the canvas, so they must
 * be set before these drawers are called.
 */
#include "patterns/PatternMarks.h"

#include <string>

#include "common/TextConvert.h"
#include "patterns/PatternText.h"
#include "platform/gfx/Text.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

// The dot code travels in the alpha byte of the pixel, so only its low eight bits count.
Argb Dot(const CDrawCanvas& canvas, Argb colour) { return platform::gfx::WithAlpha(colour, uint8_t(canvas.m_dotCode)); }

void Units(CDrawCanvas& canvas, int from, int last, int row, Argb colour)
{
    // The last unit is included. At scale 2, units 0 to 159 fall on pixels 0 to 79, each set
    // twice.
    for (int u = from; u <= last; ++u) canvas.m_bitmap->SetPixel(u / canvas.m_scale, row, colour);
}

// Black label text, 100 / s pixels, with its box centred on the column.
void Centred(CDrawCanvas& canvas, const std::string& text, int column, int top)
{
    const int size = 100 / canvas.m_scale;
    const int width = platform::gfx::MeasureText(text, {kPatternFont, size}).width;
    DrawPatternText(*canvas.m_bitmap, {text, size, column - width / 2, top, 0, platform::gfx::kBlack});
}

} // namespace

std::string PatternColourName(const CDrawCanvas& canvas, Argb colour, int head, int selector)
{
    static constexpr Argb kRgb[4] = {0xFFFF00u, 0xFF00FFu, 0x00FFFFu, 0x000000u};
    static constexpr const char* kLetters[4] = {"Y", "M", "C", "K"};
    for (int c = 0; c < 4; ++c) {
        // Alpha is ignored in the comparison, so a colour that carries a dot code still finds its
        // name.
        if (platform::gfx::RgbOf(colour) != kRgb[c]) continue;
        if (canvas.m_colorNames.empty()) return kLetters[c];
        const size_t at = size_t(canvas.GetColorNameIndex(head, selector) + c);
        // Past the end of a short list the letter stands in.
        return at < canvas.m_colorNames.size() ? WideToAnsi(canvas.m_colorNames[at]) : kLetters[c];
    }
    return {};
}

void DrawPixelRun(CDrawCanvas& canvas, int fromColumn, int toColumn, int row, Argb colour)
{
    if (!canvas.m_bitmap) return;
    for (int x = fromColumn; x < toColumn; ++x) canvas.m_bitmap->SetPixel(x, row, colour);
}

void DrawOverlapUpperMark(CDrawCanvas& canvas, int x, int y, int head, int step, Argb colour, int overlap,
                          bool showLabel, int labelValue)
{
    if (!canvas.m_bitmap) return;
    const int s = canvas.m_scale, n = canvas.m_overlapCount;
    // The upper run rises by (overlap + 1) / 2 + r / 2 rows and the lower one sinks by overlap / 2
    // + (r + 1) / 2, together overlap + r. The two meet in one line where the heads overlap by
    // overlap + r + 1 rows, the number printed below. With overlap 25, r = 14 gives 20 + 19 + 1 =
    // 40.
    const int y1 = y - (overlap + 1) / 2;
    if (showLabel) {
        std::string text = "H" + std::to_string(head + 1) + "-H" + std::to_string(head + step + 1) + " ";
        if (labelValue != -1) text += std::to_string(labelValue);
        Centred(canvas, text, (x + 200) / s, y1 - 200);
    }
    for (int r = 0; r < n; ++r) {
        Units(canvas, x + 300 * r, x + 300 * r + 159, y1 - r / 2, Dot(canvas, colour));
        if (n > 1) Centred(canvas, std::to_string(r + overlap + 1), (x + 300 * r + 130) / s, y1 - r / 2 - 100);
    }
}

void DrawOverlapLowerMark(CDrawCanvas& canvas, int x, int y, Argb colour, int overlap)
{
    if (!canvas.m_bitmap) return;
    const int y1 = y + overlap / 2;
    // The lower run covers units 100 to 259 of its repeat and the upper one 0 to 159, so they
    // share 60 units in which the eye can compare them.
    for (int r = 0; r < canvas.m_overlapCount; ++r)
        Units(canvas, x + 300 * r + 100, x + 300 * r + 259, y1 + (r + 1) / 2, Dot(canvas, colour));
}

void DrawHorCalibrationBlock(CDrawCanvas& canvas, int x, int y, Argb colour, int head, int base, bool first)
{
    if (!canvas.m_bitmap) return;
    const int s = canvas.m_scale;
    const Argb block = platform::gfx::WithAlpha(colour, 0xEE);
    // Base 0 gives 20 runs, at rows 0 to 760; a larger base shortens the block from below, and the
    // label follows to the middle of what is left.
    for (int t = 0; t < 799 - base; t += 40) DrawPixelRun(canvas, x / s, (x + 805) / s, y + t, block);
    const std::string label = PatternColourName(canvas, colour, head, 0) + std::to_string(head + 1) + "-1";
    DrawPatternText(*canvas.m_bitmap, {label, 100 / s, (x + 280) / s, y + (800 - base) / 2, 0, platform::gfx::kBlack});
    // The base is written at row 50 of the canvas whatever y is, so only one block should pass
    // first.
    if (first)
        DrawPatternText(*canvas.m_bitmap,
                        {"Base:" + std::to_string(base), 100 / s, (x + 50) / s, 50, 0, platform::gfx::kBlack});
}

void DrawHeadBar(CDrawCanvas& canvas, int x, int y, Argb colour, int startRow, int head)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    for (int i = 0; i < 200; ++i) {
        b.SetPixel((x + i) / s, y + 400, colour);
        b.SetPixel((x + i) / s, y + 601, colour);
    }
    // Holds the closing line's row if the loop below draws nothing, which happens from startRow
    // 600 on. With startRow 0 the loop runs from 100 to 698 and the line closes at 698.
    int last = startRow + 98;
    for (int off = startRow + 100; off < 700; off += 2) {
        b.SetPixel((x + 39) / s, y + off, Dot(canvas, colour));
        Units(canvas, x + 59, x + 98, y + off, Dot(canvas, colour));
        last = off;
    }
    b.DrawLine((x + 20) / s, y + last, (x + 120) / s, y + last, colour);
    const std::string label = "H" + std::to_string(head + 1);
    const int size = 100 / s;
    const int width = platform::gfx::MeasureText(label, {kPatternFont, size}).width;
    // Centres the label in a box 100 units wide that starts at x + 25.
    DrawPatternText(b, {label, size, (x + 25) / s + (100 / s - width) / 2, y + 600, 0, platform::gfx::kBlack});
}
