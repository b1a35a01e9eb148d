/*
 * Lays out head bars, calibration blocks and, with several groups, overlap marks on one tall
 * canvas bitmap. Each builder sets the scale and creates the bitmap first, then places the parts
 * by head number at 800 rows per head. Black blocks take the even 800-unit places across and
 * coloured blocks the odd ones, so that they alternate.
 */
#include "patterns/HorCalibrationPrintPattern.h"

#include "patterns/PatternMarks.h"

using platform::gfx::Argb;

namespace {
constexpr int kBand = 800;
constexpr Argb kMarkOrder[4] = {platform::gfx::kYellow, platform::gfx::kMagenta, platform::gfx::kCyan,
                                platform::gfx::kBlack};
constexpr Argb kBarOrder[4] = {platform::gfx::kBlack, platform::gfx::kCyan, platform::gfx::kMagenta,
                               platform::gfx::kYellow};

double Overlap(const HorCalibrationPrintShape& shape, int s)
{
    return shape.overlap ? shape.overlap(s) : 0.0;
}

void HeadBars(CDrawCanvas& canvas, int heads, int x0, int yFirst, int ySecond)
{
    for (int k = 0; k < heads; ++k)
        for (int j = 0; j < 4; ++j) {
            // Four bars at a pitch of 550 units make 2200 per head, the 2200 H term of both bitmap
            // widths.
            const int x = x0 + 550 * (4 * k + j);
            DrawHeadBar(canvas, x, yFirst + kBand * k, kBarOrder[j], 1, k);
            DrawHeadBar(canvas, x, ySecond + kBand * k, kBarOrder[j], 1, k);
        }
}
} // namespace

void DrawStackOverlapMarks(CDrawCanvas& canvas, const HorCalibrationPrintShape& shape, int columnPitch,
                           int colourPitch)
{
    const int H = shape.heads, G = shape.groups < 1 ? 1 : shape.groups, first = shape.firstHead;
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < 4; ++j) {
            const int x = (i % G) * columnPitch + j * colourPitch;
            // Heads i and i + G share a column, and both marks of such a pair read the same
            // overlap: with G = 2 the upper mark of head 0 and the lower mark of head 2 both use
            // index first + 1.
            if (i >= G) DrawOverlapLowerMark(canvas, x, i * kBand, kMarkOrder[j], int(Overlap(shape, first + i - 1) - 1));
            if (i < H - G) {
                const double T = Overlap(shape, first + i + G - 1);
                DrawOverlapUpperMark(canvas, x, (i + 1) * kBand - 1, i, G, kMarkOrder[j], int(T - 1), j == 1, int(T));
            }
        }
}

void BuildHorCalibrationPattern(CDrawCanvas& canvas, const HorCalibrationPrintShape& shape, int base)
{
    const int H = shape.heads, G = shape.groups < 1 ? 1 : shape.groups;
    canvas.SetScale(shape.scale);
    canvas.CreateBitmap(1200 * G + 6400 * (G - 1) + 2200 * H, 1600 * H, false);
    canvas.m_overlapCount = 1;
    DrawStackOverlapMarks(canvas, shape, 600, 150);
    HeadBars(canvas, H, 1200 * G, 0, kBand * H);
    const int X0 = 1200 * G + 2200 * H;
    for (int l = 0; l < H;) {
        if (l % G == 0) {
            // 4 (G - 1) black blocks at a pitch of 1600 units span the 6400 (G - 1) part of the
            // width; with G = 1 the loop does not run.
            for (int m = 0; m <= 4 * G - 5; ++m)
                DrawHorCalibrationBlock(canvas, X0 + 800 * 2 * m, 800 * l + base, platform::gfx::kBlack, l, base,
                                        l == 0 && m == 0);
            ++l;
            continue;
        }
        // p stays odd and runs on across the groups of a level: with G = 3 the second group takes
        // places 1 to 7 and the third 9 to 15. The test on l ends a last level that is not full.
        int p = 1;
        for (int g = 1; g < G && l < H; ++g, ++l)
            for (int c = 0; c < 4; ++c, p += 2)
                DrawHorCalibrationBlock(canvas, X0 + 800 * p, 800 * l, kMarkOrder[c], l, base, false);
    }
}

void BuildHorCalibrationPatternOneGroup(CDrawCanvas& canvas, const HorCalibrationPrintShape& shape, int base)
{
    const int H = shape.heads;
    canvas.SetScale(shape.scale);
    canvas.CreateBitmap(2200 * H + 6400, 2400 * H, false);
    HeadBars(canvas, H, 0, kBand * H, kBand * 2 * H);
    const int X0 = 2200 * H;
    for (int k = 0; k < H; ++k) {
        // With H = 4 and base 0, head 0's black blocks start at row 3200 and head 2's coloured
        // ones at row 1600: half a stack apart.
        if (k < H / 2) {
            for (int m = 0; m < 4; ++m)
                DrawHorCalibrationBlock(canvas, X0 + 800 * 2 * m, 800 * k + base + kBand * H, platform::gfx::kBlack, k,
                                        base, k == 0 && m == 0);
        } else {
            for (int c = 0; c < 4; ++c)
                DrawHorCalibrationBlock(canvas, X0 + 800 * (2 * c + 1), 800 * k, kMarkOrder[c], k, 0, false);
        }
    }
}
