// The print command page: load repairs, enabling rules, millimetre conversion, write-back to a
// simulated board, and a list that came out empty leaving its field alone.
#include <cmath>

#include "platform/ui/DialogButton.h"
#include "settings/CAdvancedSetupWnd.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/SetupPageFixture.h"

namespace setup_test {
namespace {

// Drives the print command page through simulated clicks and typing, without a real board. A test
// stores raw parameter values first, because the page reads and repairs them while it opens, then
// looks at the controls, the stored values and the list of changed names. Tests about bytes go one
// step further: they seed the simulated board, click OK, carry out the write request and compare
// the board with its seeded state.
class PrintCommandPageTest : public SetupPageTest {
protected:
    CAdvancedSetupWnd& OpenPage(std::string vsdNames = "VSD-A;VSD-B;VSD-C;",
                                DialogLanguage language = DialogLanguage::English) {
        auto page = std::make_unique<CAdvancedSetupWnd>(loop_, std::move(vsdNames));
        // The group count goes in before Open, so it is already known when the page sets up its
        // controls.
        page->SetHeadGroupCount(4);
        return Open(std::move(page), language);
    }
    // The control is used without a null check, so the id must exist on the page.
    static bool Enabled(Dialog& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(PrintCommandPageTest, BlankEepromLoadsTheAutoCleanDefaults) {
    // 65535 is all ones in 16 bits, the look of erased memory. The flags below get an ordinary 1
    // instead, so finding them at 0 afterwards shows that the blank pass span resets the whole
    // group and not just itself.
    Store("m_auto_clean_pass_span", 65535);
    for (const char* field : {"m_auto_spay_count", "m_auto_spay_time", "m_auto_spay_mo_n", "m_auto_clean",
                              "m_auto_before_clean", "m_auto_print_clean", "m_auto_spay", "m_auto_wet_suck_before",
                              "m_printer_point_type", "m_auto_clean_mode"})
        Store(field, 1);
    // Both start away from their defaults, 5 against 1 and 0 against 3, so a reset that skipped
    // either would be noticed.
    Store("m_auto_spay_span", 5);
    Store("m_auto_spay_frequency", 0);
    CAdvancedSetupWnd& page = OpenPage();
    const std::vector<std::pair<const char*, double>> defaults{
        {"m_auto_clean_pass_span", 0}, {"m_auto_spay_span", 1},   {"m_auto_spay_count", 0},
        {"m_auto_spay_frequency", 3},  {"m_auto_spay_time", 0},   {"m_auto_spay_mo_n", 0},
        {"m_auto_clean", 0},           {"m_auto_before_clean", 0}, {"m_auto_print_clean", 0},
        {"m_auto_spay", 0},            {"m_auto_wet_suck_before", 0}, {"m_printer_point_type", 0},
        {"m_auto_clean_mode", 0}};
    for (const auto& [field, value] : defaults) EXPECT_EQ(Stored(field), value) << field;
    EXPECT_EQ(ComboText(page, CAdvancedSetupWnd::IDC_FREQUENCY), u"4k");
    EXPECT_EQ(page.GetDlgItemText(CAdvancedSetupWnd::IDC_SPRAY_SUCK), u"1");
    // One pass span, ten flags and the two spray values make 13. Each was seeded with something
    // other than its default, so each repair must also be marked as changed.
    EXPECT_EQ(page.GetChangedNames(kEeprom).size(), 13u);
}

TEST_F(PrintCommandPageTest, ImpossibleValuesAreRepairedOnLoadOthersStay) {
    struct Case {
        const char* field;
        double stored;
        double loaded;
        bool changed;
    };
    // The pairs sit on either side of a limit: 2000 is kept and 2001 becomes 0, 3 is kept and 4
    // becomes 0. A value that is kept must not be reported as changed, or it would be written for
    // nothing.
    for (const Case& c : {Case{"m_pass_wait", 2001, 0, true}, Case{"m_pass_wait", 2000, 2000, false},
                          Case{"m_abandon_nozzle_number", 4, 0, true}, Case{"m_abandon_nozzle_number", 3, 3, false},
                          Case{"m_printer_point_type", 11, 0, true}}) {
        Store(c.field, c.stored);
        CAdvancedSetupWnd& page = OpenPage();
        EXPECT_EQ(Stored(c.field), c.loaded) << c.field << " " << c.stored;
        const std::vector<std::string> changed = page.GetChangedNames(kEeprom);
        EXPECT_EQ(std::count(changed.begin(), changed.end(), c.field) > 0, c.changed) << c.field << " " << c.stored;
        // Values are read while a page opens, so each case closes its page and the next one loads
        // afresh.
        page.DestroyWindow();
    }
}

TEST_F(PrintCommandPageTest, UniformityFourShowsZeroAndOkWritesZero) {
    Store("m_abandon_nozzle_number", 4);
    CAdvancedSetupWnd& page = OpenPage();
    // The repair has already turned the 4 into 0 by the time the box is filled, so the box finds a
    // matching entry, and OK writes back that same 0.
    EXPECT_EQ(ComboText(page, CAdvancedSetupWnd::IDC_UNIFORMITY), u"0");
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("m_abandon_nozzle_number"), 0);
}

TEST_F(PrintCommandPageTest, FlashSprayControlsFollowAutoCleanAndFlashBeforePrint) {
    const int flash[] = {1066, 1060, 1068, 1069, 1073};
    struct Case {
        double autoClean;
        double flashBefore;
        bool flashEnabled;
    };
    // Neither flag is enough alone: the flash controls come on only in the middle case, where
    // automatic cleaning and flash before print are both 1.
    for (const Case& c : {Case{1, 0, false}, Case{1, 1, true}, Case{0, 1, false}}) {
        Store("m_auto_clean", c.autoClean);
        Store("m_auto_spay", c.flashBefore);
        CAdvancedSetupWnd& page = OpenPage();
        for (int id : flash) EXPECT_EQ(Enabled(page, id), c.flashEnabled) << id << " clean " << c.autoClean;
        page.DestroyWindow();
    }
}

TEST_F(PrintCommandPageTest, UncheckingAutoCleanDisablesAutoSprayAndTheFlashControls) {
    Store("m_auto_clean", 1);
    Store("m_auto_spay", 1);
    Store("m_auto_clean_mode", 1);
    CAdvancedSetupWnd& page = OpenPage();
    // These controls must be enabled before the click, otherwise finding them disabled afterwards
    // would prove nothing.
    ASSERT_TRUE(Enabled(page, CAdvancedSetupWnd::IDC_AUTO_SPRAY));
    EXPECT_TRUE(Enabled(page, CAdvancedSetupWnd::IDC_PASS_INTERVAL));
    ASSERT_TRUE(DialogInput(page).Click(CAdvancedSetupWnd::IDC_AUTO_CLEAN));
    // The last five ids are the flash controls of the test above. They go off although the stored
    // flash flag is still 1, because unchecking automatic cleaning overrides it.
    for (int id : {1053, 1050, 10223, 1071, 1075, 1066, 1060, 1068, 1069, 1073})
        EXPECT_FALSE(Enabled(page, id)) << id;
    // One control outside the dependent set stays enabled, so the click does not simply disable
    // everything.
    EXPECT_TRUE(Enabled(page, 1064));
}

TEST_F(PrintCommandPageTest, UvDistancesAreShownInMillimetresAndStoredInDots) {
    Store("m_is_exist_uv_light", 1);
    Store("uv_distance_orgin", 100);
    CAdvancedSetupWnd& page = OpenPage();
    EXPECT_TRUE(page.GetDlgItem(CAdvancedSetupWnd::IDC_UV_ORIGIN)->IsWindowVisible());
    // At 720 dots an inch a millimetre is about 28.35 dots, so 100 stored dots appear as roughly
    // 3.528 mm.
    EXPECT_NEAR(page.SpinOfEdit(CAdvancedSetupWnd::IDC_UV_ORIGIN)->GetPos(1.0), 100 / (720 / 25.4), 0.001);
    ASSERT_TRUE(DialogInput(page).EnterText(CAdvancedSetupWnd::IDC_UV_ORIGIN, u"10"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    // 10 mm is 283.46 dots, and the fraction is cut off, not rounded, so 283 is stored.
    EXPECT_EQ(Stored("uv_distance_orgin"), std::trunc(10 * 720 / 25.4));
}

TEST_F(PrintCommandPageTest, UnknownUvOptionIsNeverOverwritten) {
    // No entry of the list matches 5, so the box stays blank. OK must skip a box without a
    // selection; writing its index would destroy the 5.
    Store("uv_option", 5);
    CAdvancedSetupWnd& page = OpenPage();
    EXPECT_EQ(ComboText(page, CAdvancedSetupWnd::IDC_UV_MODE), u"");
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored("uv_option"), 5);
}

TEST_F(PrintCommandPageTest, CheckBoxesShowOnlyOneAsCheckedAndOkKeepsWhatTheyCannotShow) {
    struct Case {
        double stored;
        int shown;
        double afterOk;
    };
    // A 2 (or an erased 255) shows unchecked; left so, the OK keeps it.
    for (const Case& c : {Case{1, BST_CHECKED, 1}, Case{0, BST_UNCHECKED, 0}, Case{2, BST_UNCHECKED, 2}, Case{255, BST_UNCHECKED, 255}}) {
        Store("m_mirror_x", c.stored);
        CAdvancedSetupWnd& page = OpenPage();
        EXPECT_EQ(page.IsDlgButtonChecked(1127), c.shown) << c.stored;
        // The box is not touched before OK. Writing back the state it shows would turn both 2 and
        // 255 into 0.
        ASSERT_TRUE(DialogInput(page).Click(IDOK));
        EXPECT_EQ(Stored("m_mirror_x"), c.afterOk) << c.stored;
        page.DestroyWindow();
    }
}

TEST_F(PrintCommandPageTest, OkSendsTheWriteRequestAndStaysOpen) {
    CAdvancedSetupWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(recorder_.seen, std::vector<uint32_t>{request::kApplySettings});
    EXPECT_TRUE(page.IsWindowVisible());
    // Accepted and still visible together: on this page OK applies the settings, so the accepted
    // flag does not mean that the window has closed.
    EXPECT_TRUE(page.IsAccepted());
}

TEST_F(PrintCommandPageTest, WaveformBoxWithoutABoardLinkShowsNoSelection) {
    CAdvancedSetupWnd& page = OpenPage();
    EXPECT_EQ(ComboText(page, CAdvancedSetupWnd::IDC_WAVEFORM), u"");
}

TEST_F(PrintCommandPageTest, EditingOneFieldChangesOnlyItsBytesOnTheBoard) {
    // Seeding comes before the page opens, so the page loads from the same state that the bytes
    // are later compared with.
    SeedBoard();
    CAdvancedSetupWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).EnterText(CAdvancedSetupWnd::IDC_INK_BAR_OFFSET, u"42"));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    WriteRequest(page);
    const std::set<size_t> changed = ChangedBoardBytes();
    // With an empty set the loop below would check nothing and pass, so this has to stop the test
    // first.
    ASSERT_FALSE(changed.empty());
    const std::set<size_t> field = FieldBytes("m_ink_bar_offset");
    // The changed bytes need only lie inside the field, not fill it, since some of its bytes may
    // be the same for 42 as for the old value.
    for (size_t a : changed) EXPECT_TRUE(field.count(a)) << "byte " << a;
    EXPECT_EQ(Stored("m_ink_bar_offset"), 42);
}

TEST_F(PrintCommandPageTest, OkWithoutAnEditChangesNoByteOnTheBoard) {
    SeedBoard();
    CAdvancedSetupWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    WriteRequest(page);
    // Catches a control that writes back a rounded or default value although nobody edited it.
    EXPECT_TRUE(ChangedBoardBytes().empty());
}

TEST_F(PrintCommandPageTest, EmptyListsDisableTheirBoxAndLeaveTheBoardsSettings) {
    for (bool missingFile : {true, false}) {
        // The first turn empties the type list by removing its file. The second restores the file
        // and passes no VSD names, so the other box is the empty one.
        if (missingFile) RemoveExe("printerdef.txt");
        else WriteExe("printerdef.txt", "A_B_4_2_x;");
        // Neither setting is 0, so an empty box that wrote index 0 would change the board.
        Store("m_printer_type", 1);
        Store("m_print_vsd", 2);
        SeedBoard();
        CAdvancedSetupWnd& page = OpenPage(missingFile ? "VSD-A;VSD-B;VSD-C;" : "");
        const int empty = missingFile ? CAdvancedSetupWnd::IDC_PRINTER_TYPE : CAdvancedSetupWnd::IDC_VSD;
        EXPECT_EQ(Items(page, empty).size(), 0u);
        EXPECT_FALSE(Enabled(page, empty));
        ASSERT_TRUE(DialogInput(page).Click(IDOK));
        const std::vector<std::string> names = WriteRequest(page);
        const char* field = missingFile ? "m_printer_type" : "m_print_vsd";
        EXPECT_EQ(std::count(names.begin(), names.end(), field), 0) << field;
        // The names show what the page asked to write, the bytes what reached the board; the field
        // has to be absent from both.
        for (size_t a : FieldBytes(field)) EXPECT_EQ(ChangedBoardBytes().count(a), 0u) << field;
        page.DestroyWindow();
        // Drops the writer used in this turn before the next one seeds the board again.
        writer_.reset();
    }
}

}  // namespace
}  // namespace setup_test
