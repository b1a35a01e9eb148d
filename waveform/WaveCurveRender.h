#pragma once
// The curve view's lines drawn on an off-screen picture, as the window shows them: white ground,
// pens of 1 or 3 pixels without anti-aliasing, both end pixels drawn.
#include <string>

#include "platform/gfx/Bitmap.h"
#include "waveform/CBottomFormView.h"

platform::gfx::Bitmap RenderCurve(const CurveDrawing& drawing, int width, int height);

// A label's text in the view's 30-point font (40 pixels at 96 dpi), one line per '\n', on an
// opaque white ground, cut to the label's rectangle.
constexpr int kCurveLabelPixels = 40;
void RenderCurveLabel(platform::gfx::Bitmap& picture, const std::string& text, int left, int top, int width,
                      int height, uint32_t colour);
