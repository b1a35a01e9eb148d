/*
 * Checks the way from dialog units to pixels: the rounding, the base units measured from a font,
 * and the rectangles of a created dialog. The later tests build on the earlier ones, since the
 * expected control rectangles are computed with the same conversion and measuring functions that
 * are checked first. The screen's DPI comes from a source shared by the whole process, so a test
 * that replaces it must put it back.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "platform/ui/DialogResources.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DpiScale.h"

namespace {

using namespace dialog_test;

// The result is number * numerator / denominator, rounded: 8 * 120 / 72 is 13.33 and gives 13. A
// zero denominator gives 0, unlike Win32 MulDiv, which returns -1.
struct MulDivCase {
  int number, numerator, denominator, result;
};

class MulDivCases : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivCases, RoundHalfAwayFromZero) {
  const MulDivCase& c = GetParam();
  EXPECT_EQ(MulDivRound(c.number, c.numerator, c.denominator), c.result);
}

INSTANTIATE_TEST_SUITE_P(Values, MulDivCases,
                         ::testing::Values(MulDivCase{8, 96, 72, 11},  // 10.67: 8 pt at 96 dpi
                                           MulDivCase{9, 96, 72, 12}, MulDivCase{8, 120, 72, 13},
                                           MulDivCase{3, 6, 4, 5},      // 4.5 rounds up
                                           MulDivCase{-3, 6, 4, -5},    // and away from zero
                                           MulDivCase{7, 13, 8, 11},    // 11.375
                                           MulDivCase{5, 1, 0, 0}));

TEST(DialogUnits, EachValueOfATemplateRectangleIsConvertedOnItsOwn) {
  // Four horizontal units make one base x and eight vertical units one base y, so x 7 is 7 * 6 / 4
  // = 10.5.
  const DialogBaseUnits base{6, 13};
  // x 7 -> 10.5 -> 11, y 9 -> 14.625 -> 15, w 40 -> 60, h 8 -> 13
  EXPECT_EQ(DialogUnitsToPixels(DluRect{7, 9, 40, 8}, base), (UiRect{11, 15, 71, 28}));
  // MapDialogRect converts edges: right 47 -> 70.5 -> 71, bottom 17 -> 27.625 -> 28
  EXPECT_EQ(MapDialogRect(UiRect{7, 9, 47, 17}, base), (UiRect{11, 15, 71, 28}));
  // where the two differ: x 1 (1.5 -> 2) and w 1 (1.5 -> 2) give right 4 one way, 3 the other
  EXPECT_EQ(DialogUnitsToPixels(DluRect{1, 0, 1, 0}, base).right, 4);
  // Here the right edge 2 is converted at once, 2 * 6 / 4 = 3, without adding up two rounded
  // values.
  EXPECT_EQ(MapDialogRect(UiRect{1, 0, 2, 0}, base).right, 3);
}

TEST(DialogUnits, BaseUnitsAreThoseOfTheTemplateFontsInPixels) {
  // The usual dialog font (8 pt at 96 dpi, an 11-pixel em) gives units of about 6 x 13 pixels;
  // a measure in points instead of pixels, or of one letter instead of the average, would not.
  const DialogBaseUnits shellDlg = MeasureDialogBaseUnits("MS Shell Dlg", FontPointsToPixels(8, 96), false);
  // The check leaves one pixel of room on either side of 6 x 13.
  EXPECT_GE(shellDlg.x, 5);
  EXPECT_LE(shellDlg.x, 7);
  EXPECT_GE(shellDlg.y, 12);
  EXPECT_LE(shellDlg.y, 14);
  const DialogBaseUnits yaHei = MeasureDialogBaseUnits("微软雅黑", FontPointsToPixels(9, 96), false);
  EXPECT_NE(yaHei, shellDlg);
  // The same 8 points are 13 pixels at 120 dpi instead of 11, so the units must grow with the
  // pixel height.
  const DialogBaseUnits bigger = MeasureDialogBaseUnits("MS Shell Dlg", FontPointsToPixels(8, 120), false);
  EXPECT_GT(bigger.y, shellDlg.y);
}

class DialogRectangles : public ::testing::TestWithParam<DialogLanguage> {};

TEST_P(DialogRectangles, ControlsLieWhereTheirTemplateFontPutsThem) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  dialog.SetLanguage(GetParam());
  ASSERT_TRUE(dialog.Create());
  const auto layout = LoadDialogTemplate(kAllControls, GetParam());
  ASSERT_TRUE(layout);
  EXPECT_EQ(dialog.GetTemplate().language, GetParam());
  // Holds only while the screen reports 96 dpi, the value used when no other source is set.
  EXPECT_EQ(dialog.GetFontPixelHeight(), FontPointsToPixels(layout->font.points, 96));
  const DialogBaseUnits base = dialog.GetBaseUnits();
  EXPECT_EQ(base, MeasureDialogBaseUnits(layout->font.face, dialog.GetFontPixelHeight(), false));
  // Only the template's width and height count here; the client rectangle starts at 0, 0 whatever
  // the template's position.
  EXPECT_EQ(dialog.GetClientRect(), DialogUnitsToPixels(DluRect{0, 0, layout->rect.width, layout->rect.height}, base));

  const std::vector<DialogControl*> controls = dialog.GetControls();
  // Controls and template entries are paired by index below, so the counts must agree and the
  // controls must be created in template order.
  ASSERT_EQ(controls.size(), layout->controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlTemplate& entry = layout->controls[i];
    EXPECT_EQ(controls[i]->GetDlgCtrlID(), entry.id);
    EXPECT_EQ(controls[i]->GetKind(), entry.kind);
    if (controls[i]->GetClassName() == std::string("Button") || entry.kind == ControlKind::Static) {
      EXPECT_EQ(controls[i]->GetWindowText(), entry.text) << entry.id;
    }
    // The spin and its buddy are placed together (DialogControlsTest).
    if (entry.id == IDC_COUNT || entry.id == IDC_COUNT_SPIN) continue;
    EXPECT_EQ(controls[i]->GetRect(), DialogUnitsToPixels(entry.rect, base)) << "control " << entry.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogRectangles,
                         ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese));

TEST(DialogUnits, TheSameDialogIsLargerOnAScreenOfMoreDpi) {
  PlainUiLoop loop;
  AllControlsDialog at96(loop);
  at96.SetLanguage(DialogLanguage::English);
  ASSERT_TRUE(at96.Create());
  // The first dialog already exists and keeps its 96 dpi size; only the second is created under
  // the new source.
  SetScreenDpiSource([] { return ScreenDpi{120, 120}; });
  AllControlsDialog at120(loop);
  at120.SetLanguage(DialogLanguage::English);
  // The result is kept and asserted after the source is reset, so a failed Create can't leave 120
  // dpi behind for other tests.
  const bool made = at120.Create();
  SetScreenDpiSource(nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(at120.GetFontPixelHeight(), 13);
  EXPECT_GT(at120.GetClientRect().Width(), at96.GetClientRect().Width());
  EXPECT_GT(at120.GetClientRect().Height(), at96.GetClientRect().Height());
}

}  // namespace
