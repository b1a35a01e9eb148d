/*
 * Draws the nozzle check and the nozzle discard test, both built from blocks that give each head
 * eight slots side by side and 800 rows of its own. The two builders size the canvas, then walk
 * the heads and let HeadBlocks pass slot, colour and nozzle row to a block drawer. A block uses
 * every second row, offset by its phase, so the blocks of phase 0 and 1 together cover all 800
 * rows. The drawers do nothing without a bitmap, so a builder runs through harmlessly when the
 * canvas has none.
 */
#include "patterns/NozzleCheckPattern.h"

#include <string>

#include "patterns/HorCalibrationPrintPattern.h"
#include "patterns/PatternMarks.h"
#include "patterns/PatternText.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;
using platform::gfx::WithAlpha;

namespace {

constexpr Argb kOrder[4] = {platform::gfx::kYellow, platform::gfx::kMagenta, platform::gfx::kCyan,
                            platform::gfx::kBlack};

// White, turned to read downwards: inside the long line it stays unprinted.
void BlockLabel(CDrawCanvas& canvas, Argb colour, int head, int selector, int x, int y)
{
    const std::string text =
        PatternColourName(canvas, colour, head, selector) + std::to_string(head + 1) + "-" + std::to_string(selector + 1);
    DrawPatternText(*canvas.m_bitmap, {text, 150 / canvas.m_scale, x, y, 90.0, platform::gfx::kWhite});
}

// Eight blocks of head k (both nozzle rows, four colours each) from slot `slot`.
template <typename Draw>
void HeadBlocks(int& slot, Draw draw)
{
    // The selector is passed twice, as phase and as selector, so the second nozzle row prints one
    // row lower. The slot is advanced in the caller's variable, which lets the next head of the
    // same group row go on to its right.
    for (int selector = 0; selector < 2; ++selector)
        for (int c = 0; c < 4; ++c) draw(slot++, kOrder[c], selector, selector);
}

} // namespace

// For 50 mm and 20 steps this is 50 / 25.4 / 20 * 360, about 35.43 units; the block is then
// int(708.66 + 270) = 978 units wide.
double NozzleCheckStepWidth(double widthMm, double nozzleCount) { return widthMm / 25.4 / nozzleCount * 360; }

int NozzleCheckBlockWidth(double widthMm, double nozzleCount)
{
    return int(nozzleCount * NozzleCheckStepWidth(widthMm, nozzleCount) + 270);
}

void DrawNozzleCheckBlock(CDrawCanvas& canvas, int x, int y, Argb colour, int phase, int selector, int head,
                          int stepWidth, int steps, int parity)
{
    if (!canvas.m_bitmap || steps <= 0) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    // xe is the right end of the staircase; the reference columns, the long line and the label are
    // all placed from it.
    const int r0 = y + phase, xe = x + steps * stepWidth;
    static constexpr uint8_t kCycle[3] = {0xFF, 0xEE, 0xDD};
    for (int t = 0; t < 800; t += 2) {
        const int row = r0 + t;
        b.SetPixel((xe + 14) / s, row, WithAlpha(colour, 0xFF));
        b.SetPixel((xe + 30) / s, row, WithAlpha(colour, 0xEE));
        b.SetPixel((xe + 46) / s, row, WithAlpha(colour, 0xDD));
        // Three columns hold one alpha code each; this one changes code on every drawn row, and
        // the next changes it by thirds of the height, at t = 266 and 532.
        b.SetPixel((xe + 62) / s, row, WithAlpha(colour, kCycle[(t / 2) % 3]));
        b.SetPixel((xe + 78) / s, row, WithAlpha(colour, t < 266 ? 0xFF : t < 532 ? 0xDD : 0xEE));
        b.DrawLine((xe + 94 + 16 * parity) / s, row, (xe + 110 + 16 * parity) / s, row, colour);
        b.DrawLine((xe + 134) / s, row, (xe + 254) / s, row, colour);
    }
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < 400 / steps; ++j) {
            // Each round j draws one line per step, two rows apart. With 20 steps, i = 3 and j = 2
            // give row 6 + 80 = 86 of the block. A divisor of 400 gives each of the 400 rows of
            // this phase exactly one line.
            const int row = r0 + 2 * i + 2 * steps * j;
            b.DrawLine((x + stepWidth * i) / s, row, (x + stepWidth * (i + 1)) / s, row, colour);
        }
    BlockLabel(canvas, colour, head, selector, (xe + 279) / s, y + 300);
}

void BuildNozzleCheckPattern(CDrawCanvas& canvas, const NozzleCheckShape& shape)
{
    const int G = shape.groups < 1 ? 1 : shape.groups;
    canvas.SetScale(shape.scale);
    const double w = NozzleCheckStepWidth(shape.widthMm, shape.nozzleCount);
    const int B = NozzleCheckBlockWidth(shape.widthMm, shape.nozzleCount);
    canvas.CreateBitmap(8 * B * G + 1200 * G, 800 * shape.heads, false);
    // The overlap mark drawers take their repeat count from the canvas, so a count left by an
    // overlap pattern must not remain here.
    canvas.m_overlapCount = 1;
    HorCalibrationPrintShape marks;
    marks.heads = shape.heads;
    marks.groups = G;
    marks.scale = shape.scale;
    marks.firstHead = shape.firstHead;
    marks.overlap = shape.overlap;
    DrawStackOverlapMarks(canvas, marks, 1200, 300);
    int m = 0;
    for (int k = 0; k < shape.heads; ++k) {
        // With two groups, heads 0 and 1 take slots 0 to 15 and head 2 starts again at slot 0.
        if (k % G == 0) m = 0;
        HeadBlocks(m, [&](int slot, Argb colour, int phase, int selector) {
            DrawNozzleCheckBlock(canvas, 1200 * G + B * slot, 800 * k, colour, phase, selector, k, int(w),
                                 int(shape.nozzleCount), ((k / G) + 1) % 2);
        });
    }
}

void DrawNozzleDiscardBlock(CDrawCanvas& canvas, int x, int y, Argb colour, int phase, int selector, int head)
{
    if (!canvas.m_bitmap) return;
    Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    const int r0 = y + phase;
    for (int t = 0; t < 800; t += 2) {
        b.SetPixel((x + 1555) / s, r0 + t, WithAlpha(colour, 0xFF));
        b.SetPixel((x + 1570) / s, r0 + t, WithAlpha(colour, 0xEE));
        b.SetPixel((x + 1585) / s, r0 + t, WithAlpha(colour, 0xDD));
        b.DrawLine((x + 1610) / s, r0 + t, (x + 1730) / s, r0 + t, colour);
    }
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const int u = r0 + 2 * i + 40 * j;
            b.DrawLine((x + 75 * i) / s, u, (x + 75 * i + 75) / s, u, colour);
            // Numbers after the first column are cut to two digits, so i = 19, j = 4 shows 0 for
            // nozzle 100. The first column keeps the full number, such as 101 at j = 5, and so
            // tells which hundred a row belongs to.
            const int number = i > 0 ? (i + 20 * j + 1) % 100 : 20 * j + 1;
            const int d = i > 0 ? 0 : -50;
            // The font is fixed: numbers stay readable at every resolution.
            DrawPatternText(b, {std::to_string(number), 23, (x + 75 * i + d) / s, j == 19 ? u - 15 : u, 0,
                                platform::gfx::kBlack});
        }
    BlockLabel(canvas, colour, head, selector, (x + 1745) / s, y + 300);
}

void BuildNozzleDiscardTestPattern(CDrawCanvas& canvas, const NozzleCheckShape& shape, bool oneGroup)
{
    const int G = shape.groups < 1 ? 1 : shape.groups;
    canvas.SetScale(shape.scale);
    canvas.CreateBitmap(oneGroup ? 14240 : 14240 * G, 800 * shape.heads, false);
    int slot = 0;
    for (int k = 0; k < shape.heads; ++k) {
        // In the one-group form every head starts at the left edge, so the canvas needs only 8 *
        // 1780 = 14240 units.
        if (oneGroup || k % G == 0) slot = 0;
        HeadBlocks(slot, [&](int at, Argb colour, int phase, int selector) {
            DrawNozzleDiscardBlock(canvas, 1780 * at, 800 * k, colour, phase, selector, k);
        });
    }
}
