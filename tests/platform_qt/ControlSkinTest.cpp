/*
 * Checks which skin procedure a control gets and what that does to its size, place, palette and
 * pixels. Most tests build a dialog with Qt widgets in it, show it so that the skin takes hold,
 * and then read the geometry or grab an image and sample it. Sample points are picked to hit an
 * edge, a ground or the ink of a text. The choice of procedure, the button caption and the item
 * delegate are also tested directly, without a dialog. The dpi and the suppression flag are set
 * before the widgets they are meant to affect are made.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QStringListModel>
#include <QTreeWidget>

#include "QtTestSupport.h"
#include "SkinTestSupport.h"
#include "platform/qt/ControlSkin.h"
#include "platform/qt/SkinLook.h"
#include "platform/qt/SkinPainting.h"
#include "platform/ui/ControlSkinFlag.h"

namespace {

using namespace platform::qt;
using qt_test::Grab;
using qt_test::Rgb;

// Has no alpha byte. QColor::rgb() returns an opaque 0xFFF7F5F6 for this colour, so palette values
// are masked with 0xFFFFFF before they are compared.
constexpr QRgb kDialogBack = 0xF7F5F6;

// Class names match in either case ("listbox", "ListBox"). The same style number means different
// things per class: 0x2 leaves a Button without a skin, yet a combo box and a Static with 0x2 are
// skinned. An owner-draw bit turns the skin off for list and combo boxes.
TEST(ControlSkin, ChoosesTheProcedureByClassAndStyle) {
  struct Case {
    const char* className;
    uint32_t style;
    SkinProc proc;
  };
  // For buttons the low bits of the style decide: 0x10000 has none of them set and gives
  // PushButton just like 0x0.
  const Case cases[] = {
      {"listbox", 0, SkinProc::ListBox},         {"ListBox", LBS_OWNERDRAWFIXED, SkinProc::None},
      {"COMBOBOX", 0x2, SkinProc::ComboBox},     {"combobox", CBS_OWNERDRAWFIXED, SkinProc::None},
      {"#32770", 0, SkinProc::Dialog},           {"Button", 0x0, SkinProc::PushButton},
      {"button", 0x1, SkinProc::PushButton},     {"Button", 0x7, SkinProc::GroupBox},
      {"Button", 0xF, SkinProc::GroupBox},       {"Button", 0x3, SkinProc::CheckButton},
      {"Button", 0xB, SkinProc::CheckButton},    {"Button", 0x9, SkinProc::CheckButton},
      {"Button", 0xD, SkinProc::CheckButton},    {"Button", 0x2, SkinProc::None},
      {"Button", 0x4, SkinProc::None},           {"Button", 0x10000, SkinProc::PushButton},
      {"Static", 0x2, SkinProc::Static},         {"edit", 0x4, SkinProc::Edit},
      {"msctls_trackbar32", 0, SkinProc::Trackbar}, {"SysListView32", 0, SkinProc::ListView},
      {"SysHeader32", 0, SkinProc::Header},      {"msctls_progress32", 0, SkinProc::None},
      {"SysTabControl32", 0, SkinProc::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseSkinProc(c.className, c.style), c.proc) << c.className << " " << c.style;
  }
}

TEST(ControlSkin, PushButtonsGrowWithTheScreenDpi) {
  struct Case {
    int dpi;
    QSize size;
  };
  // The 75 x 23 button becomes 24 high at 96 dpi and 30 at 120, which is 24 x 1.25. The width does
  // not follow that factor: it goes from 79 to 80 only.
  for (const Case& c : {Case{96, {79, 24}}, Case{120, {80, 30}}}) {
    // Declared before the dialog, so the dialog is made under this dpi and, as locals are
    // destroyed in reverse order, is gone before the scope ends.
    qt_test::ScreenDpiScope dpi(c.dpi);
    auto dialog = qt_test::MakeDialog();
    // The dialog is the parent and deletes the button; the raw pointer is valid while the dialog
    // lives.
    auto* button = new QPushButton(QStringLiteral("Apply"), dialog.get());
    button->setGeometry(20, 30, 75, 23);
    dialog->show();
    EXPECT_EQ(AppliedSkinProc(*button), SkinProc::PushButton);
    EXPECT_EQ(button->size(), c.size) << c.dpi << " dpi";
    EXPECT_EQ(button->pos(), QPoint(20, 30));  // it keeps its place
  }
}

TEST(ControlSkin, PushButtonFaceAndEdgeFollowItsState) {
  struct Case {
    const char* name;
    bool enabled;
    bool down;
    QRgb face;
    QRgb corner;  // outer top-left edge
  };
  // Neither sample is enough alone: normal and pressed share a face, pressed and disabled share a
  // corner. Together they tell the three states apart.
  const Case cases[] = {
      {"normal", true, false, 0xE1E1E1, 0xE3E3E3},
      {"pressed", true, true, 0xE1E1E1, 0xA0A0A0},
      {"disabled", false, false, 0xF8F8F8, 0xA0A0A0},
  };
  for (const Case& c : cases) {
    auto dialog = qt_test::MakeDialog();
    auto* button = new QPushButton(QStringLiteral("Go"), dialog.get());
    button->setGeometry(10, 10, 75, 23);
    dialog->show();
    // The state changes after the dialog is shown, so the painting has to look at the current
    // state, not at the one the skin first met.
    button->setEnabled(c.enabled);
    // setDown gives the pressed look without a mouse and without sending pressed or released.
    button->setDown(c.down);
    const QImage image = Grab(*button);
    EXPECT_EQ(Rgb(image, 3, 3), c.face) << c.name;
    EXPECT_EQ(Rgb(image, 0, 0), c.corner) << c.name;
  }
}

// The space goes in for the exact caption of two characters. With a shortcut suffix, or as Latin
// "OK", the caption stays as it is.
TEST(ControlSkin, OkIsDrawnWithASpaceBetweenItsCharacters) {
  EXPECT_EQ(skin::ButtonCaption(QStringLiteral("确定")), QStringLiteral("确 定"));
  EXPECT_EQ(skin::ButtonCaption(QStringLiteral("确定(&O)")), QStringLiteral("确定(&O)"));
  EXPECT_EQ(skin::ButtonCaption(QStringLiteral("OK")), QStringLiteral("OK"));
}

TEST(ControlSkin, SmallEditsAreCentredAndOneLineHighLargeOnesKeepTheirSize) {
  auto dialog = qt_test::MakeDialog();
  auto* small = new QLineEdit(QStringLiteral("42"), dialog.get());
  small->setGeometry(10, 10, 146, 16);
  auto* large = new QPlainTextEdit(QStringLiteral("first\nsecond"), dialog.get());
  large->setGeometry(10, 60, 300, 60);
  dialog->show();

  // The requested 146 x 16 grows to one line of the skin, 24 pixels at 96 dpi, and is widened by
  // 4.
  EXPECT_EQ(small->size(), QSize(150, 24));
  EXPECT_EQ(small->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const QImage image = Grab(*small);
  // Three pixels on each side are left out so that the edge of the field is not taken for ink of
  // the text.
  const auto [left, right] = qt_test::InkColumns(image, image.rect().adjusted(3, 3, -3, -3), 0xFFFFFF);
  ASSERT_GE(left, 0);
  // The middle of the ink is compared, with some tolerance, because glyphs do not fill their
  // advance widths evenly.
  EXPECT_NEAR((left + right) / 2.0, image.width() / 2.0, 6);  // the text's ink is centred
  EXPECT_EQ(Rgb(image, image.width() / 2, 4), 0xFFFFFFu);      // editable: white ground

  // The multi-line edit, 60 pixels high, must come through with both its size and its place
  // unchanged.
  EXPECT_EQ(large->size(), QSize(300, 60));
  EXPECT_EQ(large->pos(), QPoint(10, 60));
}

TEST(ControlSkin, ReadOnlyEditsTakeTheDialogGroundAndGreyText) {
  auto dialog = qt_test::MakeDialog();
  auto* edit = new QLineEdit(QStringLiteral("7"), dialog.get());
  edit->setGeometry(10, 10, 146, 16);
  dialog->show();
  // Switched after the dialog is shown, and back again below: the palette must follow the property
  // in both directions, not just be set once.
  edit->setReadOnly(true);
  EXPECT_EQ(edit->palette().color(QPalette::Base).rgb() & 0xFFFFFFu, kDialogBack);
  EXPECT_EQ(edit->palette().color(QPalette::Text).rgb() & 0xFFFFFFu, 0xB2B7C2u);
  edit->setReadOnly(false);
  EXPECT_EQ(edit->palette().color(QPalette::Base).rgb() & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(ControlSkin, StaticsMoveDownAndTakeTheSingleLineHeight) {
  struct Case {
    int dpi;
    int y;
    int height;
  };
  // A label placed at y = 20 moves down 2 pixels at 96 dpi and 3 at 120, where 2 x 1.25 = 2.5 is
  // no whole pixel. Its height of 20 becomes 24 or 30.
  for (const Case& c : {Case{96, 22, 24}, Case{120, 23, 30}}) {
    qt_test::ScreenDpiScope dpi(c.dpi);
    auto dialog = qt_test::MakeDialog();
    auto* label = new QLabel(QStringLiteral("Speed"), dialog.get());
    label->setGeometry(10, 20, 120, 20);
    // At 90 pixels this label is too high to count as a single line, so it is neither moved nor
    // resized at either dpi.
    auto* tall = new QLabel(QStringLiteral("Notes"), dialog.get());
    tall->setGeometry(10, 100, 120, 90);
    dialog->show();
    EXPECT_EQ(label->geometry(), QRect(10, c.y, 120, c.height)) << c.dpi;
    EXPECT_EQ(tall->geometry(), QRect(10, 100, 120, 90)) << c.dpi;
  }
}

// Both labels have the same text and height; only the width, 900 against 300, makes one of them a
// banner.
TEST(ControlSkin, WideStaticIsABannerWithYellowText) {
  auto dialog = qt_test::MakeDialog(1000, 200);
  auto* banner = new QLabel(QStringLiteral("Printer settings"), dialog.get());
  banner->setGeometry(0, 0, 900, 60);
  auto* normal = new QLabel(QStringLiteral("Printer settings"), dialog.get());
  normal->setGeometry(0, 100, 300, 60);
  dialog->show();

  const QImage image = Grab(*banner);
  EXPECT_EQ(Rgb(image, 2, 2), 0x293955u);
  // Two pixels in from the far corner (899, 59). Together with (2, 2) this shows that the banner
  // ground reaches across the label and that it kept its 900 x 60 size.
  EXPECT_EQ(Rgb(image, 897, 57), 0x293955u);
  // Counts pure yellow only. Antialiased glyph edges blend with the ground and drop out, so the
  // bound of 50 is kept low.
  int yellow = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) yellow += Rgb(image, x, y) == 0xFFFF00u;
  EXPECT_GT(yellow, 50);
  // The banner text is centred.
  const auto [left, right] = qt_test::InkColumns(image, image.rect(), 0x293955);
  // 450 is half of the banner's 900 pixels.
  EXPECT_NEAR((left + right) / 2.0, 450, 8);

  const QImage plain = Grab(*normal);
  EXPECT_EQ(Rgb(plain, plain.width() - 2, 2), kDialogBack);  // the dialog's ground shows through
  // Ink on the dialog's ground shows that the narrow label still draws its text.
  EXPECT_GT(qt_test::InkPixels(plain, plain.rect(), kDialogBack), 20);
}

TEST(ControlSkin, ComboHasAPaleYellowGroundAndAlignsLongItemsLeft) {
  auto dialog = qt_test::MakeDialog(1000, 200);
  auto* combo = new QComboBox(dialog.get());
  combo->setGeometry(10, 10, 900, 30);
  // The long item differs from the short one in its length, which is what switches the alignment
  // from centred to left.
  const QString longItem(95, QLatin1Char('W'));
  combo->addItems({QStringLiteral("Short"), longItem});
  dialog->show();

  // The height asked for was 30; the skin sets its own line height instead.
  EXPECT_EQ(combo->height(), 24);
  QImage image = Grab(*combo);
  EXPECT_EQ(Rgb(image, 1, 1), 0xFFFFB0u);
  EXPECT_EQ(Rgb(image, 1, image.height() - 2), 0xFFFFB0u);
  // Leaves 3 pixels out on each side and 17 more on the right. A combo 900 wide gives a field from
  // x = 3 that is 877 wide, and the short text is centred in that field, not in the whole combo.
  const QRect field(3, 3, image.width() - 6 - 17, image.height() - 6);
  auto [shortLeft, shortRight] = qt_test::InkColumns(image, field, 0xFFFFFF);
  EXPECT_NEAR((shortLeft + shortRight) / 2.0, field.center().x(), 6);  // centred

  combo->setCurrentIndex(1);
  // The first image shows the short item, so the combo has to be grabbed again after the change of
  // index.
  image = Grab(*combo);
  const auto [longLeft, longRight] = qt_test::InkColumns(image, field, 0xFFFFFF);
  ASSERT_GE(longLeft, 0);
  EXPECT_LT(longLeft, field.left() + 6);  // left-aligned
  (void)longRight;
}

// Paints single rows through the delegate into an image, with no view involved. The long text is
// aligned left for a combo but stays centred for a list box, and selection changes the ground.
TEST(ControlSkin, ComboAndListItemsPaintTheirGroundsAndAlignment) {
  struct Case {
    skin::ItemDelegate::Kind kind;
    QString text;
    bool selected;
    QRgb ground;
    bool centred;
  };
  const QString longText(95, QLatin1Char('W'));
  const Case cases[] = {
      {skin::ItemDelegate::Kind::Combo, QStringLiteral("Short"), false, 0xFFFFFF, true},
      {skin::ItemDelegate::Kind::Combo, QStringLiteral("Short"), true, 0xE3FBFB, true},
      {skin::ItemDelegate::Kind::Combo, longText, false, 0xFFFFFF, false},
      {skin::ItemDelegate::Kind::ListBox, longText, true, 0xE3FBFB, true},
  };
  for (const Case& c : cases) {
    QStringListModel model({c.text});
    skin::ItemDelegate delegate(c.kind, 1.0, false, nullptr);
    // 1200 pixels leave room beside the 95 characters. In a row filled by its text, the ink's
    // middle would be the same whether centred or left-aligned.
    QImage image(1200, 24, QImage::Format_RGB32);
    // Black is none of the expected grounds, so a delegate that fails to fill its row is noticed
    // at pixel (0, 0).
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | (c.selected ? QStyle::State_Selected : QStyle::State_None);
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    EXPECT_EQ(Rgb(image, 0, 0), c.ground);
    const auto [left, right] = qt_test::InkColumns(image, image.rect(), c.ground);
    // 600 is the middle of the 1200 pixel row; ink whose middle is within 8 pixels of it counts as
    // centred.
    const bool centred = std::abs((left + right) / 2.0 - 600) < 8;
    EXPECT_EQ(centred, c.centred) << c.text.size() << " characters";
  }
  // The second argument scales the row height: 24 x 1.25 = 30, the line height the other tests
  // expect at 120 dpi.
  EXPECT_EQ(skin::ItemDelegate(skin::ItemDelegate::Kind::Combo, 1.25, false, nullptr)
                .sizeHint(QStyleOptionViewItem(), QStringListModel({"x"}).index(0))
                .height(),
            30);
}

TEST(ControlSkin, OwnerDrawnListBoxIsLeftAlone) {
  auto dialog = qt_test::MakeDialog();
  auto* plain = new QListWidget(dialog.get());
  plain->setGeometry(10, 10, 200, 100);
  auto* ownerDrawn = new QListWidget(dialog.get());
  // Gives the widget the class name and style that the choice of procedure looks at; the plain
  // list next to it goes without and is skinned as a list box.
  SetSkinClass(*ownerDrawn, "listbox", LBS_OWNERDRAWFIXED);
  ownerDrawn->setGeometry(300, 10, 200, 100);
  dialog->show();

  EXPECT_EQ(AppliedSkinProc(*plain), SkinProc::ListBox);
  // An item view paints its rows and ground in the viewport, so that is what gets grabbed. The
  // list is empty, so (50, 50) hits bare ground.
  EXPECT_EQ(Rgb(Grab(*plain->viewport()), 50, 50), 0xFFFFB0u);
  EXPECT_EQ(AppliedSkinProc(*ownerDrawn), SkinProc::None);
  EXPECT_NE(Rgb(Grab(*ownerDrawn->viewport()), 50, 50), 0xFFFFB0u);
}

TEST(ControlSkin, WindowsMadeWhileSuppressedKeepThePlainLookAfterwards) {
  // A global flag: it has to be cleared again in this test, or widgets made by later tests would
  // stay plain as well.
  g_skinSuppressed = true;
  auto dialog = qt_test::MakeDialog(400, 200);
  auto* button = new QPushButton(QStringLiteral("OK"), dialog.get());
  button->setGeometry(10, 10, 75, 23);
  auto* label = new QLabel(QStringLiteral("Plain"), dialog.get());
  label->setGeometry(10, 50, 100, 20);
  // Cleared before show() on purpose. The plain look must follow from when the widgets were made,
  // not from when they appear.
  g_skinSuppressed = false;
  dialog->show();

  EXPECT_EQ(AppliedSkinProc(*dialog), SkinProc::None);
  EXPECT_EQ(AppliedSkinProc(*button), SkinProc::None);
  EXPECT_EQ(button->size(), QSize(75, 23));
  // A skinned label of this height would have been moved down and made 24 high, as the statics
  // test shows.
  EXPECT_EQ(label->geometry(), QRect(10, 50, 100, 20));
  EXPECT_NE(Rgb(Grab(*dialog), 300, 150), kDialogBack);

  // A dialog made afterwards is skinned again.
  auto skinned = qt_test::MakeDialog(400, 200);
  skinned->show();
  EXPECT_EQ(AppliedSkinProc(*skinned), SkinProc::Dialog);
  EXPECT_EQ(Rgb(Grab(*skinned), 300, 150), kDialogBack);
}

TEST(ControlSkin, GroupBoxHasARoundedGreyFrameUnderItsLabel) {
  auto dialog = qt_test::MakeDialog(400, 300);
  auto* group = new QGroupBox(QStringLiteral("Motors"), dialog.get());
  group->setGeometry(10, 10, 200, 120);
  dialog->show();
  const QImage image = Grab(*group);
  // The top line of the frame runs through the middle of the label's text. With a font height of
  // 16, for example, it is expected at 1 + 8 = 9.
  const int frameTop = 1 + QFontMetrics(skin::SkinFont()).height() / 2;
  // The dialog's ground has a grey value well above 0xD0, so a darker pixel belongs to the frame
  // or the label.
  auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 0xD0; };
  // The neighbouring column or row is accepted too, as the line may be antialiased or fall one
  // pixel off.
  EXPECT_TRUE(dark(1, 60) || dark(0, 60));                      // left side of the frame
  EXPECT_TRUE(dark(100, image.height() - 2) || dark(100, image.height() - 1));  // bottom
  EXPECT_TRUE(dark(150, frameTop) || dark(150, frameTop - 1) || dark(150, frameTop + 1));
  // A square corner would have a dark pixel here, where the left side and the top line would meet.
  EXPECT_FALSE(dark(1, frameTop));                                // the corner is rounded off
  EXPECT_FALSE(dark(1, image.height() - 2));
  EXPECT_GT(qt_test::InkPixels(image, QRect(11, 1, 50, frameTop * 2), kDialogBack), 20);  // the label
}

TEST(ControlSkin, CheckBoxesMoveDownOnePixelAndTakeTheSkinColours) {
  auto dialog = qt_test::MakeDialog();
  auto* check = new QCheckBox(QStringLiteral("Heat"), dialog.get());
  check->setGeometry(10, 40, 100, 20);
  dialog->show();
  // Moves down 1 pixel, where a static moves 2 at the same dpi; the height becomes the 24 pixels
  // of a line and the width stays.
  EXPECT_EQ(check->geometry(), QRect(10, 41, 100, 24));
  EXPECT_EQ(check->palette().color(QPalette::WindowText).rgb() & 0xFFFFFFu, 0x0C2B00u);
  EXPECT_EQ(check->font().family(), skin::SkinFont().family());
  // Far to the right of the short text, so the dialog's ground must show there.
  EXPECT_EQ(Rgb(Grab(*check), 95, 12), kDialogBack);
}

TEST(ControlSkin, ReportViewsAndHeadersTakeTheSkinGroundsAndHeight) {
  auto dialog = qt_test::MakeDialog(600, 300);
  auto* view = new QTreeWidget(dialog.get());
  view->setColumnCount(2);
  view->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
  view->setGeometry(10, 10, 400, 200);
  dialog->show();
  // Runs pending events first, so that layout work that Qt has put off is done before the header
  // is measured.
  qt_test::Pump(20);
  EXPECT_EQ(AppliedSkinProc(*view), SkinProc::ListView);
  EXPECT_EQ(AppliedSkinProc(*view->header()), SkinProc::Header);
  EXPECT_EQ(view->header()->height(), 25);
  const QImage header = Grab(*view->header());
  EXPECT_EQ(Rgb(header, 50, 3), 0xCCCCCCu);
  // The last pixel column of the first section, where the dividing line is drawn: a section 100
  // wide has it at x = 99.
  const int line = view->header()->sectionSize(0) - 1;
  EXPECT_EQ(Rgb(header, line, 3), 0x828790u);
  // The view has no rows, so this point shows its bare ground.
  EXPECT_EQ(Rgb(Grab(*view->viewport()), 200, 150), kDialogBack);
}

}  // namespace
