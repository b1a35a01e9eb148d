// The print totals dialog: truncation of area and length, whole hours, negative totals.
#include <gtest/gtest.h>

#include "platform/ui/PlainUiLoop.h"
#include "shell/CAreaStatistics.h"

namespace {

// Raw totals pass through NonNegativeTotal and SetTotals into the dialog, and the tests read back
// the text of its edits. A second test creates the dialog once per language and compares the
// positions of the three rows. Each test has its own plain UI loop, with no boards or main window.
// Language and totals are set before Create, so the edits are checked as they stand right after
// creation.
struct TotalsCase {
    double area, length, seconds;
    const char16_t* areaText;
    const char16_t* lengthText;
    const char16_t* hoursText;
};

class AreaStatisticsTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(AreaStatisticsTotals, ShowsTruncatedTotalsInItsEdits)
{
    const TotalsCase& c = GetParam();
    platform::ui::PlainUiLoop loop;
    CAreaStatistics dialog(loop);
    dialog.SetLanguage(platform::ui::DialogLanguage::English);
    dialog.SetTotals(NonNegativeTotal(c.area), NonNegativeTotal(c.length), NonNegativeTotal(c.seconds));
    ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
    EXPECT_EQ(dialog.GetDlgItemText(CAreaStatistics::kAreaId), c.areaText);
    EXPECT_EQ(dialog.GetDlgItemText(CAreaStatistics::kLengthId), c.lengthText);
    EXPECT_EQ(dialog.GetDlgItemText(CAreaStatistics::kTimeId), c.hoursText);
}

// Hours are cut, not rounded: 7199 s gives 1 and 7200 s gives 2. In the last row the seconds are
// limited to 2147483647 before the division, giving 596523 hours; dividing 1e12 first would give
// 277777777.
INSTANTIATE_TEST_SUITE_P(Totals, AreaStatisticsTotals,
                         ::testing::Values(TotalsCase{12.9, 0.99, 7199, u"12", u"0", u"1"},
                                           TotalsCase{0.0, 3.5, 7200, u"0", u"3", u"2"},
                                           TotalsCase{1.0, 1.0, 3599, u"1", u"1", u"0"},
                                           TotalsCase{-5.7, -0.5, -7200, u"0", u"0", u"0"},
                                           TotalsCase{1e12, 1e12, 1e12, u"2147483647", u"2147483647", u"596523"}));

TEST(AreaStatistics, BothLanguagesHaveTheRowsAreaLengthTimeFromTheTop)
{
    platform::ui::PlainUiLoop loop;
    // A new dialog is made for each language, since the language is set before Create.
    for (auto language : {platform::ui::DialogLanguage::English, platform::ui::DialogLanguage::Chinese}) {
        CAreaStatistics dialog(loop);
        dialog.SetLanguage(language);
        ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
        // Only the order of the top edges is compared, so rows may move in a template as long as
        // none changes places.
        const int area = dialog.GetDlgItem(CAreaStatistics::kAreaId)->GetRect().top;
        const int length = dialog.GetDlgItem(CAreaStatistics::kLengthId)->GetRect().top;
        const int time = dialog.GetDlgItem(CAreaStatistics::kTimeId)->GetRect().top;
        EXPECT_LT(area, length);
        EXPECT_LT(length, time);
        EXPECT_EQ(dialog.GetWindowText(), language == platform::ui::DialogLanguage::English ? u"" : u"打印面积统计");
    }
}

}  // namespace
