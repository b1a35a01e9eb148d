// The motor and start-position page: millimetre and millisecond conversions, the ink absorption
// and printing signal repairs, and converted fields written only when edited.
#include "settings/CAdvancedConfigWnd.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/SetupPageFixture.h"

namespace setup_test {
namespace {

constexpr int kOriginEdit = 1024;
constexpr int kPrintWaitEdit = 2013;
constexpr int kInkAbsorptionEdit = 1030;
constexpr int kXOffsetEdit = 1026;

class MotorPageTest : public SetupPageTest {
protected:
    // Open takes over the page, so the tests work with a reference and do not delete it.
    CAdvancedConfigWnd& OpenPage() { return Open(std::make_unique<CAdvancedConfigWnd>(loop_)); }
};

TEST_F(MotorPageTest, OriginIsShownInMillimetresAndEnteredMillimetresBecomeDots) {
    CAdvancedConfigWnd& page = OpenPage();
    EXPECT_EQ(page.GetDlgItemText(kOriginEdit), u"100.01");
    // 100 mm at 720 dpi are 100 * 720 / 25.4 = 2834.6457 dots. MmToDots returns half a dot more,
    // so dropping the fraction rounds to the nearest dot, the 2835 stored below.
    EXPECT_NEAR(CAdvancedConfigWnd::MmToDots(100, 720), 2835.1457, 0.0001);
    ASSERT_TRUE(DialogInput(page).EnterText(kOriginEdit, u"100"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("origin_position"), 2835);
    EXPECT_EQ(recorder_.seen, std::vector<uint32_t>{request::kApplySettings});
}

TEST_F(MotorPageTest, PrintWaitIsShownInMillisecondsAndEnteredMillisecondsBecomeTicks) {
    // 50000 ticks make a millisecond: 500000 are shown as 10, and an entered 12 is stored as
    // 600000.
    Store("m_y_sleep", 500000);
    CAdvancedConfigWnd& page = OpenPage();
    EXPECT_EQ(page.GetDlgItemText(kPrintWaitEdit), u"10");
    ASSERT_TRUE(DialogInput(page).EnterText(kPrintWaitEdit, u"12"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("m_y_sleep"), 600000);
}

TEST_F(MotorPageTest, UntouchedConvertedFieldsKeepTheirStoredValue) {
    // These values do not convert to round figures: 520000 ticks are 10.4 ms, and 2836 dots at 720
    // dpi are about 100.048 mm. Writing them back from rounded text could shift them, so OK has to
    // pass over fields nobody edited.
    Store("m_y_sleep", 520000);
    Store("origin_position", 2836);
    Store("acc_distance", 1001);
    CAdvancedConfigWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).EnterText(kXOffsetEdit, u"200"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("m_x_deviation"), 200);
    EXPECT_EQ(Stored("m_y_sleep"), 520000);
    EXPECT_EQ(Stored("origin_position"), 2836);
    EXPECT_EQ(Stored("acc_distance"), 1001);
}

TEST_F(MotorPageTest, BlankFieldsShowBlankAndOkLeavesThem) {
    // Erased EEPROM bytes: every bit of the field set.
    const struct {
        const char* field;
        int edit;
        // The largest value the field can hold: 4294967295 for 32 bits, 255 for 8 bits. The page
        // shows it as empty text instead of a number.
        double blank;
    } cases[] = {{"m_x_clearn_speed", 1032, 4294967295.0},  // ranged 0..100000
                 {"acc_distance", 1016, 4294967295.0},      // no limits, shown in mm
                 {"m_y_sleep", kPrintWaitEdit, 4294967295.0},  // no limits, shown in ms
                 {"recv", kInkAbsorptionEdit, 255.0}};
    for (const auto& c : cases) Store(c.field, c.blank);
    CAdvancedConfigWnd& page = OpenPage();
    for (const auto& c : cases) EXPECT_EQ(page.GetDlgItemText(c.edit), u"") << c.field;
    // One real edit gives OK something to write, so the test shows that blank fields survive next
    // to a field that is stored.
    ASSERT_TRUE(DialogInput(page).EnterText(kXOffsetEdit, u"200"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("m_x_deviation"), 200);
    for (const auto& c : cases) EXPECT_EQ(Stored(c.field), c.blank) << c.field;
}

TEST_F(MotorPageTest, ZeroInkAbsorptionIsStoredAsHundred) {
    CAdvancedConfigWnd& page = OpenPage();
    // An absorption of 0 is not kept: OK replaces it with 100.
    ASSERT_TRUE(DialogInput(page).EnterText(kInkAbsorptionEdit, u"0"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("recv"), 100);
}

TEST_F(MotorPageTest, PrintingSignalBeyondTheItemsShowsNoneAndIsSetToZero) {
    for (double stored : {255.0, 31.0}) {
        Store("m_print_singal_out", stored);
        CAdvancedConfigWnd& page = OpenPage();
        EXPECT_EQ(ComboText(page, CAdvancedConfigWnd::IDC_PRINT_SIGNAL), u"None") << stored;
        // The repair happens while the page opens; no OK is needed for the 0 to be stored.
        EXPECT_EQ(Stored("m_print_singal_out"), 0) << stored;
        page.DestroyWindow();
    }
}

TEST_F(MotorPageTest, OkWithoutAnEditChangesNoByteOnTheBoard) {
    // The board is filled before the page opens, so the page loads these values. Any byte that a
    // conversion or repair altered would show up after the write request.
    SeedBoard();
    CAdvancedConfigWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    WriteRequest(page);
    EXPECT_TRUE(ChangedBoardBytes().empty());
}

TEST_F(MotorPageTest, EscapeHidesThePageAndWritesNothing) {
    CAdvancedConfigWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).EnterText(kXOffsetEdit, u"200"));
    ASSERT_TRUE(DialogInput(page).PressEscape());
    EXPECT_FALSE(page.IsWindowVisible());
    EXPECT_FALSE(page.IsAccepted());
    // The typed 200 is dropped with the page, the earlier value stays, and no apply request is
    // sent.
    EXPECT_EQ(Stored("m_x_deviation"), 100);
    EXPECT_TRUE(recorder_.seen.empty());
}

}  // namespace
}  // namespace setup_test
