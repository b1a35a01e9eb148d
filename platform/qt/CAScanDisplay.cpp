/*
 * Paints a control's background colour and a frame cut from its fore image. PaintBorder reads the
 * image path and the border size from the control's attributes at each call, so a changed
 * attribute shows at the next paint, and PaintBorderSlices does the drawing.
 */
#include "platform/qt/CAScanDisplay.h"

#include <cstdlib>

#include "platform/os/TextCodec.h"

namespace platform::qt {

// With b = 4 and an item of 100 x 50 at (0, 0), the right side strip goes to (96, 4), 4 wide and
// 42 high, stretched from a single image row.
void PaintBorderSlices(QPainter& painter, const QRect& item, const QImage& image, int border) {
  if (image.isNull() || border <= 0) return;
  const int L = item.left(), T = item.top(), W = item.width(), H = item.height();
  const int IW = image.width(), IH = image.height(), b = border;
  struct Slice {
    QRect dest;
    QRect source;
  };
  // In drawing order: the top strip runs under the top-right corner drawn after it.
  const Slice slices[] = {
      {{L, T, b, b}, {0, 0, b, b}},
      {{L + b, T, W - b, b}, {b, 0, 1, b}},
      {{L + W - b, T, b, b}, {IW - b, 0, b, b}},
      {{L, T + b, b, H - 2 * b}, {0, b, b, 1}},
      {{L, T + H - b, b, b}, {0, IH - b, b, b}},
      {{L + b, T + H - b, W - 2 * b, b}, {b, IH - b, 1, b}},
      {{L + W - b, T + H - b, b, b}, {IW - b, IH - b, b, b}},
      {{L + W - b, T + b, b, H - 2 * b}, {IW - b, b, b, 1}},
  };
  painter.save();
  // Smoothing would blend neighbouring pixels into the stretched strips. The save and restore
  // around it keep the hint from the caller's painter.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const Slice& slice : slices) {
    // Negative sizes would mirror the slice (a control smaller than its frame): left out.
    if (slice.dest.width() <= 0 || slice.dest.height() <= 0) continue;
    if (slice.source.width() <= 0 || slice.source.height() <= 0) continue;
    painter.drawImage(slice.dest, image, slice.source);
  }
  painter.restore();
}

// Text that does not begin with a number gives 0, for which PaintBorderSlices draws nothing.
int CAScanDisplay::GetBorderSize() const {
  return std::atoi(platform::Utf16ToUtf8(control_.GetAttribute(u"bordersize")).c_str());
}

void CAScanDisplay::PaintBkColor(QPainter& painter, const QRect& item) const {
  const uint32_t argb = control_.GetBkColor();
  if (argb == 0) return;
  painter.fillRect(item, QColor::fromRgba(argb));
}

void CAScanDisplay::PaintBorder(QPainter& painter, const QRect& item) const {
  const ImageSpec imageRef = ParseImageSpec(control_.GetAttribute(u"foreimage"));
  const auto image = images_.Find(imageRef.path);
  if (!image) return;
  PaintBorderSlices(painter, item, *image, GetBorderSize());
}

}  // namespace platform::qt
