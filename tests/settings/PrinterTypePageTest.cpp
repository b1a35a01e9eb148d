// The printer type, work-printer range, head and group boxes and picture position of the print
// command page, with their option files beside the program.
#include <string>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/ChannelNames.h"
#include "common/LogFile.h"
#include "platform/os/Folders.h"
#include "platform/ui/DialogButton.h"
#include "settings/CAdvancedSetupWnd.h"
#include "settings/PrinterTypeLists.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/SetupPageFixture.h"

namespace setup_test {
namespace {

using printertype::PrinterSelectItems;

// Checks the lists of printer types and work-printer ranges, first as plain functions and then on
// the open page. The page tests write small option files beside the program before opening it,
// because the lists, selections and check boxes are filled from them on opening. The type decides
// the ranges, so choosing another type rebuilds the second list. Type, range and group choices are
// saved at once, while the picture position waits for OK.
TEST(PrinterTypeListsTest, EightC4GEntriesDropTheMiddleFieldsAndLongEntriesAreCut) {
    // An 8C4G entry keeps its first eight and last four fields. Of these 14 fields X8 and X9 drop
    // out; with exactly twelve, as in the next check, the two parts meet and nothing is lost.
    EXPECT_EQ(printertype::ShownEntry("a_b_4_8C4G_4_5_6_7_X8_X9_10_11_12_13"), u"a_b_4_8C4G_4_5_6_7_10_11_12_13");
    EXPECT_EQ(printertype::ShownEntry("a_b_4_8C4G_4_5_6_7_8_9_10_11"), u"a_b_4_8C4G_4_5_6_7_8_9_10_11");
    // Fewer than twelve fields: nothing is shown twice.
    EXPECT_EQ(printertype::ShownEntry("a_b_4_8C4G_4_5_6_7_8"), u"a_b_4_8C4G_4_5_6_7_8");
    // The same 14 fields with 6C in fourth place stay whole, so the shortening depends on that
    // field and not on the length.
    EXPECT_EQ(printertype::ShownEntry("a_b_4_6C_4_5_6_7_X8_X9_10_11_12_13"), u"a_b_4_6C_4_5_6_7_X8_X9_10_11_12_13");
    const std::string longEntry(150, 'x');
    EXPECT_EQ(printertype::ShownEntry(longEntry), std::u16string(100, u'x'));
}

TEST(PrinterTypeListsTest, ChannelNamesReplacePlaceholdersOnlyFromFourNames) {
    // SP11 is not an eleventh channel: SP1 inside it becomes Y and the second 1 stays behind,
    // giving Y1.
    EXPECT_EQ(PutInChannelNames("SP1_SP2_SP11", {"Y", "M", "C", "K"}), "Y_M_Y1");
    // Three names are too few, and then not even the placeholders that have a name are replaced.
    EXPECT_EQ(PutInChannelNames("SP1_SP2", {"Y", "M", "C"}), "SP1_SP2");
}

TEST(PrinterTypeListsTest, WorkPrinterRangesFollowTheHeadLayout) {
    struct Case {
        int heads;
        int groups;
        std::vector<std::string> items;
    };
    // The second number is the step in heads. Eight heads in steps of two have four possible
    // starts, giving 4 + 3 + 2 + 1 = 10 ranges, the widest first for each start. The order matters
    // because a range is saved by its index. A step of zero or less gives an empty list.
    const Case cases[] = {
        {8, 2, {"H1 to H8", "H1 to H6", "H1 to H4", "H1 to H2", "H3 to H8", "H3 to H6", "H3 to H4", "H5 to H8",
                "H5 to H6", "H7 to H8"}},
        {2, 1, {"H1 to H2", "H1", "H2"}},
        {4, 4, {"H1 to H4"}},
        {4, 0, {}},
        {4, -1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PrinterSelectItems(c.heads, c.groups, true), c.items) << c.heads << "/" << c.groups;
    // Only the joining word depends on the language; a range of one head is the same in both.
    EXPECT_EQ(PrinterSelectItems(2, 1, false), (std::vector<std::string>{"H1到H2", "H1", "H2"}));
}

class PrinterTypePageTest : public SetupPageTest {
protected:
    CAdvancedSetupWnd& OpenPage(int headGroups = 4) {
        auto page = std::make_unique<CAdvancedSetupWnd>(loop_, "VSD-A;");
        page->SetHeadGroupCount(headGroups);
        return Open(std::move(page));
    }
    static int Check(Dialog& page, int id) { return page.IsDlgButtonChecked(id); }
};

TEST_F(PrinterTypePageTest, TypeListShowsTheEntriesWithChannelNames) {
    // After the last semicolon only a line break is left, and it must not become a fourth entry.
    WriteExe("printerdef.txt", "P_SP1_4_2_SP2;Q_x_8_8C4G_4_5_6_7_X8_X9_10_11_12_13;" + std::string(150, 'z') + ";\r\n");
    WriteExe("sp.txt", "Y$M$C$K$");
    Store("m_printer_type", 1);
    CAdvancedSetupWnd& page = OpenPage();
    EXPECT_EQ(Items(page, CAdvancedSetupWnd::IDC_PRINTER_TYPE),
              (std::vector<std::string>{"P_Y_4_2_M", "Q_x_8_8C4G_4_5_6_7_10_11_12_13", std::string(100, 'z')}));
    EXPECT_EQ(page.GetDlgItemAs<ComboBoxControl>(CAdvancedSetupWnd::IDC_PRINTER_TYPE)->GetCurSel(), 1);
}

TEST_F(PrinterTypePageTest, PageAndParameterStoreNameTheSameEntries) {
    WriteExe("printerdef.txt", "P_SP1_4_2_SP2;Q_SP11_8_4_SP4;R_x_2_1_y;");
    WriteExe("sp.txt", "Cy$Ma$Ye$Bk$");
    CParamStore store;
    // The store reads the same parameter map as the page, so both see the type index written in
    // the loop.
    store.SetCodec(&map_, hostCodec_.get());
    CAdvancedSetupWnd& page = OpenPage();
    const std::vector<std::string> items = Items(page, CAdvancedSetupWnd::IDC_PRINTER_TYPE);
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
        Store("m_printer_type", double(i));
        // The store remembers the type's name. Without the reset a later turn could still get the
        // name of an earlier type.
        store.ResetPrinterTypeCache();
        EXPECT_EQ(store.GetPrinterTypeString(), items[i]) << i;
    }
}

TEST_F(PrinterTypePageTest, RangeListComesFromTheTypeAndSelectingWritesTheIndex) {
    // Eight heads, four per group: two groups. The second type has no heads-per-group number.
    WriteExe("printerdef.txt", "A_B_8_4_x;C_D_8_0_y;");
    for (double type : {0.0, 1.0}) {
        Store("m_printer_type", type);
        CAdvancedSetupWnd& page = OpenPage();
        // The type with 0 heads per group must still give the ten ranges of two groups, not an
        // empty list.
        ASSERT_EQ(Items(page, CAdvancedSetupWnd::IDC_PRINTER_SELECT).size(), 10u) << type;
        EXPECT_EQ(Items(page, CAdvancedSetupWnd::IDC_PRINTER_SELECT)[5], "H3 to H6");
        // Forgets requests sent so far, so the comparison below sees only what the selection
        // causes.
        recorder_.seen.clear();
        ASSERT_TRUE(DialogInput(page).SelectItem(CAdvancedSetupWnd::IDC_PRINTER_SELECT, 5));
        // The index is in the file right after the selection, without OK.
        EXPECT_EQ(ReadExe("m_printer_select_mode.txt"), "5");
        EXPECT_EQ(recorder_.seen, std::vector<uint32_t>{request::kPrinterTypeChanged});
        page.DestroyWindow();
    }
}

TEST_F(PrinterTypePageTest, SavedRangeIsSelectedAndOneOutsideTheListSelectsNothing) {
    WriteExe("printerdef.txt", "A_B_8_4_x;");
    // Ten ranges have the indexes 0 to 9, so 10 is the first value outside and selects nothing,
    // while an empty file counts as 0.
    for (const auto& [saved, expected] : {std::pair{"3", 3}, std::pair{"10", -1}, std::pair{"", 0}}) {
        WriteExe("m_printer_select_mode.txt", saved);
        CAdvancedSetupWnd& page = OpenPage();
        EXPECT_EQ(page.GetDlgItemAs<ComboBoxControl>(CAdvancedSetupWnd::IDC_PRINTER_SELECT)->GetCurSel(), expected)
            << saved;
        page.DestroyWindow();
    }
}

TEST_F(PrinterTypePageTest, ChangingTheTypeWritesItRebuildsTheRangesAndAsksForReload) {
    // Four heads with one per group make four groups and a single range; eight heads with four per
    // group make two groups and ten ranges. The counts show that the second list was rebuilt.
    WriteExe("printerdef.txt", "A_B_4_1_x;C_D_8_4_y;");
    CAdvancedSetupWnd& page = OpenPage();
    ASSERT_EQ(Items(page, CAdvancedSetupWnd::IDC_PRINTER_SELECT).size(), 1u);
    ASSERT_TRUE(DialogInput(page).SelectItem(CAdvancedSetupWnd::IDC_PRINTER_TYPE, 1));
    EXPECT_EQ(Stored("m_printer_type"), 1);
    EXPECT_EQ(Items(page, CAdvancedSetupWnd::IDC_PRINTER_SELECT).size(), 10u);
    // The order counts: the request to apply the new type goes out before the one that announces
    // the change.
    EXPECT_EQ(recorder_.seen, (std::vector<uint32_t>{request::kApplySettings, request::kPrinterTypeChanged}));
}

TEST_F(PrinterTypePageTest, GroupFileValuesSetTheBoxesInOrder) {
    struct Case {
        const char* text;
        std::vector<int> checks;  // G1..G4
    };
    // Boxes missing from a short text are unchecked and values after the fourth are ignored, but
    // an empty text checks all four.
    const Case cases[] = {
        {"1,0", {1, 0, 0, 0}},
        {"0,1,1,0,1,1,", {0, 1, 1, 0}},
        {"", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        WriteExe("work_group.txt", c.text);
        CAdvancedSetupWnd& page = OpenPage();
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(Check(page, CAdvancedSetupWnd::kGroupBoxes[k]), c.checks[k]) << c.text << " G" << k + 1;
        page.DestroyWindow();
    }
}

TEST_F(PrinterTypePageTest, ClickOnAGroupRewritesBothFiles) {
    // With the file gone beforehand, finding it after the click proves that the click wrote it.
    RemoveExe("work_printer.txt");
    WriteExe("work_group.txt", "1,1,1,1,");
    CAdvancedSetupWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).Click(CAdvancedSetupWnd::kGroupBoxes[1]));
    // Index 1 is the second box, so only the second value turns to 0, and all four are written
    // again.
    EXPECT_EQ(ReadExe("work_group.txt"), "1,0,1,1,");
    EXPECT_EQ(ReadExe("work_printer.txt"), "1,1,1,1,");
    EXPECT_TRUE(recorder_.seen.empty());
}

TEST_F(PrinterTypePageTest, GroupBoxesBeyondTheHeadSelectionCountAreHidden) {
    for (int count : {0, 2, 4, -1}) {
        CAdvancedSetupWnd& page = OpenPage(count);
        for (int k = 0; k < 4; ++k) {
            // A count of 2 leaves G1 and G2 visible and 0 hides them all, while a negative count
            // sets no limit and shows all four.
            const bool visible = count < 0 || count >= 4 || k < count;
            EXPECT_EQ(page.GetDlgItem(CAdvancedSetupWnd::kGroupBoxes[size_t(k)])->IsWindowVisible(), visible)
                << count << " G" << k + 1;
        }
        page.DestroyWindow();
    }
}

TEST_F(PrinterTypePageTest, PicturePositionOutsideTheListIsSavedAsMinusOne) {
    WriteExe("m_center.txt", "7");
    CAdvancedSetupWnd& page = OpenPage();
    EXPECT_EQ(ComboText(page, CAdvancedSetupWnd::IDC_PICTURE_POSITION), u"");
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    // OK saves the index of the selection, and no selection is -1, so the 7 does not survive.
    EXPECT_EQ(ReadExe("m_center.txt"), "-1");
    // The page is still open after OK, so the same window can take a valid choice and save it.
    ASSERT_TRUE(DialogInput(page).SelectItem(CAdvancedSetupWnd::IDC_PICTURE_POSITION, 2));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(ReadExe("m_center.txt"), "2");
}

}  // namespace
}  // namespace setup_test

namespace setup_test {
namespace {

// A printer type without heads gives no work-printer range: the list is empty, the page opens
// and OK works, and the log tells why.
TEST_F(PrinterTypePageTest, TypeWithoutHeadsLeavesTheRangeListEmptyAndLogsIt) {
    WriteExe("printerdef.txt", "A_B_0_0_x;");
    // The folder is made before the page opens, so the message written while the list is filled
    // has a place to go.
    ASSERT_TRUE(platform::MakeDir(GetLogDir()));
    CAdvancedSetupWnd& page = OpenPage();
    EXPECT_TRUE(Items(page, CAdvancedSetupWnd::IDC_PRINTER_SELECT).empty());
    // An empty range list must not stop OK from working.
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    std::ifstream log(GetDayLogPath());
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    // The type names 0 heads per group, yet the message speaks of one group: the group count does
    // not come from dividing by that zero.
    EXPECT_NE(text.find("work-printer range list left empty: 0 heads in 1 groups"), std::string::npos) << text;
}

}  // namespace
}  // namespace setup_test
