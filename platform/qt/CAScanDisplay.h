#pragma once
// The painting of the kit's border container ("BorderContainer" in a skin; its control's class
// is "CircleProgress"): the kit's background colour, then a frame cut from the control's fore
// image ("foreimage"): four corners and four edge strips as wide as the border size
// ("bordersize"), stretched along the sides. The inside of the frame is not painted.
#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/qt/KitImages.h"
#include "platform/ui/UiControl.h"

namespace platform::qt {

// The eight slices of the image into the item rectangle, nearest-pixel stretched: corners
// b x b from the image's corners, the top and bottom strips from the image's column at x = b,
// the side strips from its row at y = b. Nothing for a null image or a border of 0 or less;
// a slice that would have no width or height is left out.
void PaintBorderSlices(QPainter& painter, const QRect& item, const QImage& image, int border);

class CAScanDisplay {
 public:
  CAScanDisplay(const platform::ui::UiControl& control, KitImages& images) : control_(control), images_(images) {}

  // The control's background colour (ARGB, blended by its alpha) over the item rectangle;
  // nothing when it has none.
  void PaintBkColor(QPainter& painter, const QRect& item) const;
  // The frame from the fore image; nothing when the image is missing.
  void PaintBorder(QPainter& painter, const QRect& item) const;

  int GetBorderSize() const;

 private:
  const platform::ui::UiControl& control_;
  KitImages& images_;
};

}  // namespace platform::qt
