#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/qt/CAScanDisplay.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/UiWindowModel.h"

namespace {

using platform::qt::CAScanDisplay;
using platform::qt::PaintBorderSlices;

constexpr QRgb kGround = 0xFF000000;

// A 20 x 20 image with one colour per slice source, for a border of 4: the corners, the column
// at x = 4 of the top and bottom strips, the row at y = 4 of the side strips, and other colours
// everywhere a slice must not be taken from.
QImage SliceImage() {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(0xFF808080);  // never used
  auto fill = [&](int x, int y, int w, int h, QRgb colour) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) image.setPixel(i, j, colour);
  };
  fill(0, 0, 4, 4, 0xFFFF0000);     // top-left
  fill(16, 0, 4, 4, 0xFF00FF00);    // top-right
  fill(0, 16, 4, 4, 0xFF0000FF);    // bottom-left
  fill(16, 16, 4, 4, 0xFFFFFF00);   // bottom-right
  fill(4, 0, 1, 4, 0xFF00FFFF);     // top strip
  fill(4, 16, 1, 4, 0xFFFF00FF);    // bottom strip
  fill(0, 4, 4, 1, 0xFF800000);     // left strip
  fill(16, 4, 4, 1, 0xFF008000);    // right strip
  return image;
}

// The colour each pixel of a 100 x 40 frame with border 4 must have.
QRgb Expected(int x, int y) {
  const bool left = x < 4, right = x >= 96, top = y < 4, bottom = y >= 36;
  if (top && left) return 0xFFFF0000;
  if (top && right) return 0xFF00FF00;
  if (bottom && left) return 0xFF0000FF;
  if (bottom && right) return 0xFFFFFF00;
  if (top) return 0xFF00FFFF;
  if (bottom) return 0xFFFF00FF;
  if (left) return 0xFF800000;
  if (right) return 0xFF008000;
  return kGround;  // the inside is not painted
}

QImage Paint(const QRect& item, const QImage& image, int border, QSize canvas = {120, 60}) {
  QImage target(canvas, QImage::Format_ARGB32);
  target.fill(kGround);
  QPainter painter(&target);
  PaintBorderSlices(painter, item, image, border);
  return target;
}

TEST(BorderContainer, DrawsTheEightSlicesOfItsImage) {
  const QImage target = Paint(QRect(10, 5, 100, 40), SliceImage(), 4);
  int wrong = 0;
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      const bool inside = x >= 10 && x < 110 && y >= 5 && y < 45;
      const QRgb expected = inside ? Expected(x - 10, y - 5) : kGround;
      if (target.pixel(x, y) != expected && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << target.pixel(x, y) << " not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(BorderContainer, BorderZeroOrNoImageDrawsNothing) {
  const QImage blank = Paint(QRect(0, 0, 100, 40), QImage(), 0);
  EXPECT_EQ(Paint(QRect(0, 0, 100, 40), SliceImage(), 0), blank);
  EXPECT_EQ(Paint(QRect(0, 0, 100, 40), QImage(), 4), blank);
}

TEST(BorderContainer, AControlSmallerThanItsFrameMirrorsNoSlice) {
  // 6 x 6 with border 4: the edges would get negative sizes; only the corners are drawn.
  const QImage target = Paint(QRect(0, 0, 6, 6), SliceImage(), 4, {10, 10});
  EXPECT_EQ(target.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(target.pixel(5, 5), 0xFFFFFF00u);
  EXPECT_EQ(target.pixel(8, 8), kGround);
}

TEST(BorderContainer, PaintsTheControlsBackgroundAndForeImage) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("ring.png"));
  ASSERT_TRUE(SliceImage().save(path));

  platform::qt::QtUiLoop loop;
  platform::ui::UiWindowModel window(loop);
  auto control = std::make_shared<platform::ui::UiControl>("CircleProgress");
  window.SetRoot(control);
  control->SetAttribute(u"bkcolor", u"#FF102030");
  control->SetAttribute(u"bordersize", u"4");
  control->SetAttribute(u"foreimage", path.toStdU16String());
  platform::qt::KitImages images(window);
  const CAScanDisplay display(*control, images);
  EXPECT_EQ(display.GetBorderSize(), 4);

  QImage target(100, 40, QImage::Format_ARGB32);
  target.fill(kGround);
  QPainter painter(&target);
  display.PaintBkColor(painter, target.rect());
  display.PaintBorder(painter, target.rect());
  painter.end();
  EXPECT_EQ(target.pixel(50, 20), 0xFF102030u);  // the inside keeps the background colour
  EXPECT_EQ(target.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(target.pixel(50, 1), 0xFF00FFFFu);
  EXPECT_EQ(target.pixel(98, 20), 0xFF008000u);
  EXPECT_TRUE(window.FindImage(path.toStdU16String()).has_value());  // kept in the window's cache

  // An image that cannot be read leaves the border unpainted.
  control->SetAttribute(u"foreimage", folder.filePath(QStringLiteral("missing.png")).toStdU16String());
  target.fill(kGround);
  painter.begin(&target);
  display.PaintBorder(painter, target.rect());
  painter.end();
  EXPECT_EQ(target.pixel(0, 0), kGround);
  EXPECT_EQ(target.pixel(50, 1), kGround);
}

}  // namespace
