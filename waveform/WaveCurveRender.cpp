/*
 * Draws the curve view's lines and labels into bitmaps with plain pixel operations. RenderCurve
 * makes a new picture, and RenderCurveLabel then pastes a label onto an existing one, covering
 * whatever lies under its rectangle.
 */
#include "waveform/WaveCurveRender.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Text.h"

platform::gfx::Bitmap RenderCurve(const CurveDrawing& drawing, int width, int height) {
    platform::gfx::Bitmap picture(width, height, 0xFFFFFFFFu);
    if (picture.IsNull()) return picture;
    for (const CurveLine& line : drawing.lines) {
        const uint32_t colour = 0xFF000000u | line.rgb;
        // A wide pen is the 1-pixel line repeated beside itself, across its major direction, so
        // every pixel is exact and no painter threads are involved.
        const bool acrossY = std::abs(line.x1 - line.x0) >= std::abs(line.y1 - line.y0);
        // Width 3 gives half = 1 and three lines at offsets -1, 0 and 1; width 1, or anything
        // below it, gives a single line. A mostly horizontal line is repeated in y, a steep one in
        // x, and a 45-degree line counts as horizontal.
        const int half = (std::max(line.width, 1) - 1) / 2;
        for (int k = -half; k <= half; ++k) {
            const int dx = acrossY ? 0 : k, dy = acrossY ? k : 0;
            picture.DrawLine(line.x0 + dx, line.y0 + dy, line.x1 + dx, line.y1 + dy, colour);
        }
    }
    return picture;
}

void RenderCurveLabel(platform::gfx::Bitmap& picture, const std::string& text, int left, int top, int width,
                      int height, uint32_t colour) {
    platform::gfx::Bitmap label(width, height, 0xFFFFFFFFu);
    if (label.IsNull()) return;
    const platform::gfx::Font font{"Microsoft Sans Serif", kCurveLabelPixels, false};
    int y = 0;
    size_t start = 0;
    // `start` may equal the text size: "a\n" has an empty second line starting at 2, and the
    // search for its end then stops the loop.
    while (start <= text.size() && y < height) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        platform::gfx::DrawText(label, line, font, 0, y, 0xFF000000u | colour);
        // An empty line is measured as a space, so that it still moves the next line down.
        y += platform::gfx::MeasureText(line.empty() ? " " : line, font).height;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    picture.DrawImage(label, left, top, width, height);
}
