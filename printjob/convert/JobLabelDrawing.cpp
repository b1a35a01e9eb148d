/*
 * Draws the label strip and the step mark on a canvas owned by the caller. The label replaces the
 * canvas picture, while the step mark paints over the one already there and does nothing without
 * it.
 */
#include "printjob/convert/JobLabelDrawing.h"

#include "common/TextConvert.h"
#include "platform/gfx/Text.h"
#include "printjob/convert/PrnConvertMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using platform::gfx::Argb;

void DrawLabelText(CDrawCanvas& canvas, const CString& text, double a, double b, double L)
{
    // L = 50 gives 53 / 4 * 4 = 52, and L = 0 gives 0, which is refused below.
    const int w = TruncToInt(L + 3) / 4 * 4;
    canvas.SetScale(1);
    canvas.CreateBitmap(600, 110, true);
    if (canvas.m_bitmap) {
        const int size = text == u"xxxxxxx" ? 100 : 150;
        platform::gfx::DrawText(*canvas.m_bitmap, WideToAnsi(text), {"Microsoft Sans Serif", size / canvas.m_scale},
                                0, -30, platform::gfx::kYellow);
    }
    const double exact = double(w) / 110 * 600 * b / a;
    // Zero resolutions can make the value infinite or not a number, so it is tested before the
    // conversion. With w = 52, a = 360 and b = 1200 it is 945.45, so the length is 945.
    const int length = std::isfinite(exact) ? TruncToInt(exact) : 0;
    if (w <= 0 || length <= 0) {
        canvas.m_bitmap.reset();
        return;
    }
    canvas.Resize(length, w);
    canvas.Transpose(length, w);
}

void DrawStepMark(CDrawCanvas& canvas, int n, int colourIndex)
{
    if (!canvas.m_bitmap)
        return;
    static constexpr Argb kColours[4] = {platform::gfx::kBlack, platform::gfx::kCyan, platform::gfx::kMagenta,
                                         platform::gfx::kYellow};
    const Argb colour = colourIndex >= 0 && colourIndex < 4 ? kColours[colourIndex] : platform::gfx::kBlack;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int width = b.Width();
    for (int x = 0; x < width; ++x) {
        b.SetPixel(x, 100, colour);
        b.SetPixel(x, n, colour);
    }
    // Rows past the picture would be clipped anyway.
    const int64_t last = std::min<int64_t>(int64_t(n) + 59, b.Height() - 1);
    for (int64_t y = 0; y <= last; ++y) {
        // For n = 300 the edge marks cover rows 0 to 99 and 300 to 359, if the picture is tall
        // enough.
        if (y >= 100 && y < n)
            continue;
        for (int x = 0; x < 4; ++x) {
            b.SetPixel(x, int(y), colour);
            b.SetPixel(width - 4 + x, int(y), colour);
        }
    }
}
