// The dialog building blocks shown by the display backend (offscreen), in English and Chinese:
// numeric edits with spins, a combo box, a tab sheet with two pages and a round button, saved as
// screenshots (ZORVIK_SHOT_DIR, else /tmp). The round button's pixels are its state image; the
// pages sit beside the tabs for every placement and a click on a tab switches them.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"
#include "shell/NumEdit.h"
#include "shell/RoundButton.h"
#include "shell/TabSheet.h"

namespace {

using namespace platform::ui;

// Builds a test dialog whose OnInitDialog attaches the shell's own controls to template items, and
// lets the Qt host mirror that model as real widgets. The tests act on one side, by changing a
// style in the model or clicking a widget, then synchronise or pump events and compare rectangles,
// visibility, texts and pixels across both sides. Open must run first in a test, since it creates
// the widgets and fills the window pointer that the helpers map coordinates to.
constexpr int kBlocks = 9001;
constexpr int kPage = 9002;
enum : int {
  IDC_DIRECTION = 1100,
  IDC_SPEED = 1110,
  IDC_SPEED_SPIN = 1111,
  IDC_GAP = 1112,
  IDC_GAP_SPIN = 1113,
  IDC_OFFSET = 1114,
  IDC_OFFSET_SPIN = 1115,
  IDC_VOLTAGE = 1118,
  IDC_HEAD_BUTTON = 1120,
  IDC_PAGES = 1130,
};

std::string ShotPath(const std::string& name) {
  const char* dir = std::getenv("ZORVIK_SHOT_DIR");
  // Only an unset variable falls back to /tmp; one set to an empty text puts the file in the root
  // folder.
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// This QRect constructor takes a width and a height, not a right and bottom edge, so the size is
// passed on directly.
QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The test template with every building block bound.
class BlocksDialog : public Dialog {
 public:
  explicit BlocksDialog(UiLoop& loop) : Dialog(loop, kBlocks) {}
  // Each edit and spin is attached to its item before InitNumSpinEdit joins the pair and sets
  // range, value, step and format. The base class comes last, when the controls are filled and
  // both tab pages are in the sheet.
  bool OnInitDialog() override {
    speed.SubclassDlgItem(IDC_SPEED, this);
    speedSpin.SubclassDlgItem(IDC_SPEED_SPIN, this);
    gap.SubclassDlgItem(IDC_GAP, this);
    gapSpin.SubclassDlgItem(IDC_GAP_SPIN, this);
    offset.SubclassDlgItem(IDC_OFFSET, this);
    offsetSpin.SubclassDlgItem(IDC_OFFSET_SPIN, this);
    InitNumSpinEdit(&speedSpin, &speed, 0, 100, 42, 1, 0, "");
    InitNumSpinEdit(&gapSpin, &gap, 0, 10, 2.5, 0.1, 0.01, "%.2f");
    InitNumSpinEdit(&offsetSpin, &offset, -50, 50, -12, 1, 0, "%d");
    gapSpin.SetPos(2.5, 1.0);  // the format applies from the next value on
    GetDlgItemAs<ComboBoxControl>(IDC_DIRECTION)->SetCurSel(1);
    SetDlgItemText(IDC_VOLTAGE, u"12.5");
    button.SubclassDlgItem(IDC_HEAD_BUTTON, this);
    // The button gets a pointer, so the appearance is a member that lives as long as the dialog;
    // declared before the button, it is also destroyed after it.
    button.SetAppearance(&appearance);
    sheet.SubclassDlgItem(IDC_PAGES, this);
    // The tab captions are chosen here, once, so the language has to be set before the dialog is
    // created.
    const bool english = GetLanguage() == DialogLanguage::English;
    sheet.AddPage(english ? u"Move test" : u"移动测试", &first, kPage);
    sheet.AddPage(english ? u"Sensors" : u"传感器", &second, kPage);
    return Dialog::OnInitDialog();
  }

  CNumEdit speed, gap, offset;
  CNumSpinCtrl speedSpin, gapSpin, offsetSpin;
  RoundButtonAppearance appearance;
  CRoundButton2 button;
  CTabSheet sheet;
  // Both pages use the same template and differ only in their captions. Loop() can be called in
  // these initializers because the Dialog base is already constructed.
  Dialog first{Loop(), kPage};
  Dialog second{Loop(), kPage};
};

class BlocksShot : public ::testing::TestWithParam<DialogLanguage> {
 protected:
  // The order matters: language before Create, which picks the captions, and Sync before WindowOf,
  // which looks up the widget. The final pump lets Qt lay out and paint before a test looks.
  void Open() {
    dialog.SetLanguage(GetParam());
    ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
    dialog.ShowWindow(SW_SHOW);
    host.Sync(dialog);
    window = host.WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    qt_test::Pump(50);
  }
  void TearDown() override { dialog.DestroyWindow(); }
  QWidget* PageWidget(Dialog& page) { return host.WindowOf(page); }
  QTabBar* Bar() { return host.WidgetOf(dialog.GetDlgItem(IDC_PAGES))->findChild<QTabBar*>(); }
  // The tab bar's rectangle in the dialog's client area.
  QRect BarRect() {
    QTabBar* bar = Bar();
    // mapTo carries the bar's origin through its nested parents; its own geometry would be
    // relative to the direct parent only and could not be compared with a page's place.
    return QRect(bar->mapTo(window, QPoint(0, 0)), bar->size());
  }

  platform::qt::QtUiLoop loop;
  platform::qt::QtDialogHost host;
  // Declared after the loop and the host, so it is destroyed while both still exist.
  BlocksDialog dialog{loop};
  QWidget* window = nullptr;
};

TEST_P(BlocksShot, EveryBlockShowsAndTheButtonShowsItsStateImage) {
  Open();
  const bool english = GetParam() == DialogLanguage::English;
  EXPECT_EQ(dialog.speed.GetWindowText(), u"42");
  // 2.5 reads "2.50" because OnInitDialog sets the position once more after giving the format
  // "%.2f".
  EXPECT_EQ(dialog.gap.GetWindowText(), u"2.50");
  EXPECT_EQ(dialog.offset.GetWindowText(), u"-12");
  for (DialogControl* control : dialog.GetControls()) {
    QWidget* widget = host.WidgetOf(control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->isVisible(), control->IsWindowVisible()) << control->GetDlgCtrlID();
  }
  QTabBar* bar = Bar();
  ASSERT_EQ(bar->count(), 2);
  // The English caption "Move test" reaches the tab bar in full-width letters with an ideographic
  // space (U+3000) between the words; the Chinese one is unchanged.
  EXPECT_EQ(bar->tabText(0), english ? QStringLiteral("Ｍｏｖｅ\u3000ｔｅｓｔ") : QStringLiteral("移动测试"));
  EXPECT_TRUE(PageWidget(dialog.first)->isVisible());
  EXPECT_FALSE(PageWidget(dialog.second)->isVisible());

  const QImage shot = qt_test::Grab(*window);
  EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(english ? "building_blocks_en.png" : "building_blocks_zh.png"))));

  // The round button on screen is exactly its normal state image.
  QWidget* buttonWidget = host.WidgetOf(dialog.GetDlgItem(IDC_HEAD_BUTTON));
  const QRect place(buttonWidget->mapTo(window, QPoint(0, 0)), buttonWidget->size());
  // Drawn afresh at the widget's size with both state flags off, as the reference for the pixels
  // in the screenshot.
  const platform::gfx::Bitmap state = dialog.button.DrawItem(OwnerDrawState{place.width(), place.height(), false, false});
  ASSERT_EQ(state.Width(), place.width());
  int differing = 0;
  for (int y = 0; y < place.height(); ++y)
    for (int x = 0; x < place.width(); ++x)
      differing += qt_test::Rgb(shot, place.left() + x, place.top() + y) != (state.GetPixel(x, y) & 0xFFFFFFu);
  EXPECT_EQ(differing, 0);
}

TEST_P(BlocksShot, PagesLieBesideTheTabsForEveryPlacement) {
  Open();
  struct Case {
    const char* name;
    uint32_t style;
    int fill;
  };
  TabControl* tab = dialog.GetDlgItemAs<TabControl>(IDC_PAGES);
  for (const Case& c : {Case{"top", 0, 0}, Case{"bottom", TCS_BOTTOM, 0}, Case{"left", TCS_VERTICAL, 0},
                        Case{"right", TCS_VERTICAL | TCS_RIGHT, 0}, Case{"fill", 0, 1}}) {
    SCOPED_TRACE(c.name);
    // All three placement bits are removed before the new ones are added, so no case inherits the
    // placement of the one before.
    tab->ModifyStyle(TCS_BOTTOM | TCS_VERTICAL | TCS_RIGHT, c.style);
    dialog.sheet.SetPagesFillClient(c.fill);
    // The style and fill changes reach only the model; without a new Sync the widgets would keep
    // their old places.
    host.Sync(dialog);
    qt_test::Pump(30);
    const QRect frame = ToQRect(tab->GetRect());
    for (Dialog* page : {&dialog.first, &dialog.second}) {
      const QRect shown = PageWidget(*page)->geometry();
      EXPECT_EQ(shown, ToQRect(page->GetWindowRect())) << "the widget sits at the model's place";
      EXPECT_TRUE(frame.contains(shown));
      // With fill on, a page takes the whole frame of the tab control, tabs included, so the test
      // for overlap applies only to the other cases.
      if (c.fill != 0)
        EXPECT_EQ(shown, frame);
      else
        EXPECT_FALSE(shown.intersects(BarRect())) << "tabs at " << BarRect().x() << "," << BarRect().y();
    }
  }
}

TEST_P(BlocksShot, AClickOnATabShowsItsPage) {
  Open();
  QTabBar* bar = Bar();
  // tabRect is in the bar's own coordinates, as mouseClick expects, so no mapping is needed.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  ASSERT_TRUE(qt_test::PumpUntil([&] { return PageWidget(dialog.second)->isVisible(); }));
  EXPECT_FALSE(PageWidget(dialog.first)->isVisible());
  // The click has to reach the model as well as the widget, so the sheet's current page and the
  // bar's index are both checked.
  EXPECT_EQ(dialog.sheet.GetCurPage(), 1);
  EXPECT_EQ(bar->currentIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, BlocksShot, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "English" : "Chinese"; });

}  // namespace
