// A static given its own text colour and font shows them in a skinned dialog (the skin's static
// painting would draw its own colour and font), and shows the skin's again once they are taken
// back.
#include <gtest/gtest.h>

#include <QLabel>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DpiScale.h"

namespace {

using namespace platform::ui;

constexpr int kAllControls = 9000;

// Pixels of clearly red ink.
int RedInk(const QImage& image) {
  // The limits let through nearly pure red only. Dark or grey text and the paler blends at glyph
  // edges are not counted.
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c(image.pixel(x, y));
      red += c.red() >= 200 && c.green() <= 80 && c.blue() <= 80;
    }
  return red;
}

// Sets a colour and a font on the model's control, syncs, and then takes them back one at a time,
// to show that each is undone on its own.
TEST(DialogControlLook, AStaticShowsItsOwnColourAndFontAndTheSkinsAgainWithout) {
  platform::qt::QtUiLoop loop;
  platform::qt::QtDialogHost host;
  Dialog dialog(loop, kAllControls);
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  ControlTemplate text;
  text.id = 1096;
  text.kind = ControlKind::Static;
  text.text = u"upgrade success";
  text.style = WS_CHILD | WS_VISIBLE;
  DialogControl* status = dialog.CreateDlgItem(text, UiRect{10, 150, 310, 180});
  ASSERT_NE(status, nullptr);
  // The control was added after Create(), so Sync has to run before WidgetOf is asked for its
  // label.
  host.Sync(dialog);
  auto* label = qobject_cast<QLabel*>(host.WidgetOf(status));
  ASSERT_NE(label, nullptr);
  qt_test::Pump(20);
  // The skin's own size and colour are noted before anything is overridden; the end of the test
  // compares against them.
  const int skinPixels = label->font().pixelSize();
  const QColor skinText = label->palette().color(QPalette::WindowText);
  EXPECT_EQ(RedInk(qt_test::Grab(*label)), 0);

  // A COLORREF keeps red in its lowest byte, so 0x000000FF is QColor(255, 0, 0).
  status->SetTextColor(0x000000FFu);  // COLORREF: red
  status->SetFont(DialogFont{"Microsoft Sans Serif", 15, 400});
  host.Sync(dialog);
  EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
  // The 15 is a size in points, while the label holds pixels that depend on the screen's dpi.
  EXPECT_EQ(label->font().pixelSize(), FontPointsToPixels(15, GetScreenDpi().y));
  EXPECT_EQ(label->font().weight(), QFont::Normal);
  EXPECT_GT(RedInk(qt_test::Grab(*label)), 20);

  status->SetTextColor(std::nullopt);
  host.Sync(dialog);
  EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), skinText);
  EXPECT_EQ(RedInk(qt_test::Grab(*label)), 0);
  // Dropping the colour must leave the font alone; the skin's size returns only after the next
  // call.
  EXPECT_EQ(label->font().pixelSize(), FontPointsToPixels(15, GetScreenDpi().y));
  status->SetFont(std::nullopt);
  host.Sync(dialog);
  EXPECT_EQ(label->font().pixelSize(), skinPixels);
  dialog.DestroyWindow();
}

}  // namespace
