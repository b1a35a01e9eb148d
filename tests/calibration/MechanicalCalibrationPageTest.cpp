// The mechanical calibration page as one table of head counts and group counts: its rows, labels,
// columns and visible buttons; the position apply's overlap arithmetic; the overlap apply with
// its negative values, tabs and the splicing switch; the vertical width and the one-second arming;
// the requests of its buttons and the print direction of its tests.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "calibration/CMechanicalCalibrationWnd.h"
#include "common/LangText.h"
#include "common/SwitchFile.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "shell/ShellPrompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Page = CMechanicalCalibrationWnd;
using request::U;

class MechanicalPageTest : public CalibrationTest {
protected:
    void TearDown() override {
        // The language flag is global, so it is reset here to keep an English page from affecting
        // the next test.
        g_englishMode = false;
        CalibrationTest::TearDown();
    }
    // Sets the global language flag and the page's own language together, so that texts drawn from
    // either agree. The group count goes in before Create, and the rows a test sees depend on it.
    std::unique_ptr<Page> MakePage(int heads, int groups, int band = 800,
                                   DialogLanguage language = DialogLanguage::English) {
        g_englishMode = language == DialogLanguage::English;
        auto page = std::make_unique<Page>(loop_, heads, band);
        page->SetLanguage(language);
        page->SetRequestWindow(mainHandle_);
        page->BindMessages(messages_->GetCodec(), messages_->GetMap());
        page->SetGroupCount(groups);
        EXPECT_TRUE(page->Create());
        return page;
    }
    // The splicing compensation switch (entry 11 of the switch file).
    void SetSplicing(bool on) {
        // Entries are counted from 0: eleven zeros fill entries 0 to 10 and the last value is
        // entry 11. The folder is made first because a file stream does not create it. The stream
        // is a temporary, so the file is closed when the statement ends; call this before making
        // the page that should see the switch.
        const std::string path = SystemConfigFilePath();
        platform::MakeDirs(path.substr(0, path.rfind('/')));
        std::ofstream(path) << "0$0$0$0$0$0$0$0$0$0$0$" << (on ? 1 : 0) << "$";
    }
    static bool Shown(const Dialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }
    // Labels of the rows shown, in order.
    static std::vector<std::string> ShownLabels(const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows)
            if (row->IsWindowVisible())
                out.push_back(platform::Utf16ToUtf8(row->GetDlgItemText(CHorizontalCalibrationGroup::IDC_LABEL)));
        return out;
    }
    static std::vector<std::string> ShownFields(const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows)
            if (row->IsWindowVisible()) out.push_back(row->GetParameterName());
        return out;
    }
    // Rows of one column share their left edge, so the number of distinct edges is the number of
    // columns; with no row shown it is 0.
    static size_t Columns(const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& rows) {
        std::set<int> lefts;
        for (const auto& row : rows)
            if (row->IsWindowVisible()) lefts.insert(row->GetWindowRect().left);
        return lefts.size();
    }
    // A failed ASSERT here leaves this helper only; the calling test carries on with the failure
    // recorded.
    static void Enter(CHorizontalCalibrationGroup& row, int value) {
        ASSERT_TRUE(DialogInput(row).EnterText(CHorizontalCalibrationGroup::IDC_EDIT,
                                               platform::Utf8ToUtf16(std::to_string(value))));
    }
};

TEST_F(MechanicalPageTest, RowsLabelsAndButtonsFollowHeadsAndGroups) {
    // One flag may stand for several controls: positionGroup covers the position box with its
    // print and apply buttons, and test2 covers the third test button as well.
    struct Case {
        int heads, groups;
        std::vector<std::string> positions;
        size_t positionColumns;
        std::vector<std::string> overlaps;
        std::vector<std::string> overlapFields;
        size_t overlapColumns;
        bool positionGroup, overlapApply, test2;
    };
    // With P groups, the overlap rows shown run from index P - 1 to H - 2, and row r pairs head r
    // - P + 2 with head r + 2. For 6 heads and 3 groups that is rows 2 to 4, from H1-H4 to H3-H6.
    // Position rows pair the first head of each block of P with the others of its block, so 4
    // heads in 4 groups give three position rows and no overlap row.
    const Case cases[] = {
        {4, 1, {}, 0, {"H1-H2", "H2-H3", "H3-H4"}, {"m_overlapt0", "m_overlapt1", "m_overlapt2"}, 1, false, true, false},
        {8, 2, {"H1-H2", "H3-H4", "H5-H6", "H7-H8"}, 1,
         {"H1-H3", "H2-H4", "H3-H5", "H4-H6", "H5-H7", "H6-H8"},
         {"m_overlapt1", "m_overlapt2", "m_overlapt3", "m_overlapt4", "m_overlapt5", "m_overlapt6"}, 2, true, true, false},
        {6, 3, {"H1-H2", "H1-H3", "H4-H5", "H4-H6"}, 2, {"H1-H4", "H2-H5", "H3-H6"},
         {"m_overlapt2", "m_overlapt3", "m_overlapt4"}, 3, true, true, true},
        {4, 4, {"H1-H2", "H1-H3", "H1-H4"}, 3, {}, {}, 0, true, false, false},
        {4, 0, {}, 0, {}, {}, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("H " + std::to_string(c.heads) + ", P " + std::to_string(c.groups));
        auto page = MakePage(c.heads, c.groups);
        EXPECT_EQ(ShownLabels(page->PositionRows()), c.positions);
        EXPECT_EQ(Columns(page->PositionRows()), c.positionColumns);
        EXPECT_EQ(ShownLabels(page->OverlapRows()), c.overlaps);
        EXPECT_EQ(ShownFields(page->OverlapRows()), c.overlapFields);
        EXPECT_EQ(Columns(page->OverlapRows()), c.overlapColumns);
        EXPECT_EQ(Shown(*page, Page::IDC_POSITION_GROUP), c.positionGroup);
        EXPECT_EQ(Shown(*page, Page::IDC_POSITION_PRINT), c.positionGroup);
        EXPECT_EQ(Shown(*page, Page::IDC_POSITION_APPLY), c.positionGroup);
        EXPECT_EQ(Shown(*page, Page::IDC_OVERLAP_APPLY), c.overlapApply);
        EXPECT_EQ(Shown(*page, Page::IDC_TEST1), c.groups > 0);
        EXPECT_EQ(Shown(*page, Page::IDC_OVERLAP_PRINT), c.groups > 0);
        EXPECT_EQ(Shown(*page, Page::IDC_TEST2), c.test2);
        EXPECT_EQ(Shown(*page, Page::IDC_TEST3), c.test2);
        for (int id : {Page::IDC_NOZZLE_GROUP, Page::IDC_NOZZLE_COUNT, Page::IDC_STEP_GROUP, Page::IDC_WAVE_PRINT,
                       Page::IDC_SPLICE_PRINT, Page::IDC_RIGHT_PRINT, Page::IDC_HIDDEN_PRINT})
            EXPECT_FALSE(Shown(*page, id)) << id;
        if (c.overlapApply) {
            // Centred between the last shown overlap row and the bottom of its group.
            const int last = page->OverlapRows()[size_t(c.heads - 2)]->GetWindowRect().bottom;
            const UiRect box = page->GetDlgItem(Page::IDC_OVERLAP_GROUP)->GetRect();
            const UiRect apply = page->GetDlgItem(Page::IDC_OVERLAP_APPLY)->GetRect();
            // If the gap under the last row is 100 high and the button 20, the button starts 40
            // below the row.
            EXPECT_EQ(apply.top, last + (box.bottom - last - apply.Height()) / 2);
            EXPECT_EQ(page->GetDlgItem(Page::IDC_TEST1)->GetRect().top, apply.top);
        }
    }
}

TEST_F(MechanicalPageTest, RowsShareOnePitchAndSitInsideTheirGroups) {
    auto page = MakePage(8, 2);
    // A pitch of 0 would let rows lying on top of each other pass the next check.
    const int pitch = page->RowPitch();
    ASSERT_GT(pitch, 0);
    const auto& rows = page->OverlapRows();
    // Rows 1 and 3 start the first two lines of the left column.
    EXPECT_EQ(rows[3]->GetWindowRect().top - rows[1]->GetWindowRect().top, pitch);
    // Rows fill line by line: 1 and 2 share the first line, 3 begins the second.
    EXPECT_EQ(rows[2]->GetWindowRect().top, rows[1]->GetWindowRect().top);
    const UiRect box = page->GetDlgItem(Page::IDC_OVERLAP_GROUP)->GetRect();
    EXPECT_EQ(rows[1]->GetWindowRect().left, box.left + 10);
    // The box is inset by 10 on both sides, and the second column starts 5 past the middle of what
    // remains. In a box 220 wide that is 10 + 100 + 5 = 115 from its left edge.
    EXPECT_EQ(rows[2]->GetWindowRect().left, box.left + 10 + (box.Width() - 20) / 2 + 5);
    for (const auto* list : {&page->PositionRows(), &page->OverlapRows()})
        for (const auto& row : *list)
            if (row->IsWindowVisible()) {
                const UiRect r = row->GetWindowRect();
                // Each list is held against its own group box, top and bottom only.
                const int group = list == &page->PositionRows() ? Page::IDC_POSITION_GROUP : Page::IDC_OVERLAP_GROUP;
                const UiRect g = page->GetDlgItem(group)->GetRect();
                EXPECT_GE(r.top, g.top);
                EXPECT_LE(r.bottom, g.bottom);
            }
}

TEST_F(MechanicalPageTest, ManyHeadsAndNoGroupOpenWithoutRowsBeyondTheTable) {
    auto many = MakePage(130, 2);
    // 130 heads in blocks of two make 65 blocks with one position row each. The last overlap row
    // in use is 128, which is H - 2.
    EXPECT_EQ(many->PositionRows().size(), 65u);
    EXPECT_EQ(many->OverlapRows().size(), 130u);
    EXPECT_EQ(platform::Utf16ToUtf8(many->OverlapLabels()[128]), "H128-H130");
    EXPECT_EQ(platform::Utf16ToUtf8(many->PositionLabels()[64]), "H129-H130");
    // No values are checked afterwards; the click has to get through all 65 position rows and
    // their overlaps.
    ASSERT_TRUE(DialogInput(*many).Click(Page::IDC_POSITION_APPLY));

    // The prompts are installed just around the making of the second page, because the message box
    // appears while it is being made. They are local objects, so the shell must let go of them
    // before the test ends.
    ScriptedPrompts script;
    UiPrompts prompts(loop_, script);
    shell::SetShellPrompts(&prompts);
    auto none = MakePage(130, 0);
    shell::SetShellPrompts(nullptr);
    ASSERT_EQ(script.Shown().size(), 1u) << "the operator learns why the page has no rows";
    EXPECT_TRUE(none->PositionRows().empty());
    EXPECT_TRUE(none->OverlapRows().empty());
    mainDialog_.requests.clear();
    // A page without rows still has to serve the buttons that do not depend on them.
    ASSERT_TRUE(DialogInput(*none).Click(Page::IDC_TILT_PRINTER));
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{U(179)});
}

TEST_F(MechanicalPageTest, PositionApplyCarriesTheOverlapsAcrossBlocks) {
    struct Case {
        int heads, groups;
        std::vector<int> overlaps;   // entered into rows P - 1 .. H - 2
        std::vector<int> positions;  // entered into the position rows
        std::vector<std::pair<const char*, int>> expected;
    };
    // Traced for 8 heads in 2 groups: ov[2] = 10 + 5 - 2 = 13, ov[4] = 20 + 2 - 9 = 13, ov[6] = 30
    // + 9 - 1 = 38. For 6 heads in 3 groups: ov[3] = 40 + 7 - 2 = 45, ov[4] = 40 + 3 - 1 = 42. In
    // the last case 1 + 0 - 5 = -4 becomes 0.
    const Case cases[] = {
        // ov[2] = ov[1] + hp[0] - hp[1], ov[4] = ov[3] + hp[1] - hp[2], ov[6] = ov[5] + hp[2] - hp[3]
        {8, 2, {10, 0, 20, 0, 30, 0}, {5, 2, 9, 1},
         {{"m_overlapt1", 10}, {"m_overlapt2", 13}, {"m_overlapt3", 20}, {"m_overlapt4", 13}, {"m_overlapt6", 38},
          {"m_group_overlap0", 5}, {"m_group_overlap3", 1}}},
        // ov[3] = ov[2] + hp[0] - hp[2], ov[4] = ov[2] + hp[1] - hp[3]
        {6, 3, {40, 0, 0}, {7, 3, 2, 1}, {{"m_overlapt3", 45}, {"m_overlapt4", 42}, {"m_group_overlap2", 2}}},
        // A result below 0 is written as 0.
        {4, 2, {1, 0}, {0, 5}, {{"m_overlapt2", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("P " + std::to_string(c.groups));
        // No expected value is 3, so a field the apply failed to write cannot pass by chance.
        for (int i = 0; i < 8; ++i) SetEeprom(("m_overlapt" + std::to_string(i)).c_str(), 3);
        auto page = MakePage(c.heads, c.groups);
        // The rows before index P - 1 are hidden, so the entries start at the first row shown.
        for (size_t i = 0; i < c.overlaps.size(); ++i) Enter(*page->OverlapRows()[size_t(c.groups - 1) + i], c.overlaps[i]);
        for (size_t i = 0; i < c.positions.size(); ++i) Enter(*page->PositionRows()[i], c.positions[i]);
        mainDialog_.requests.clear();
        ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_POSITION_APPLY));
        for (const auto& [field, value] : c.expected) EXPECT_EQ(Eeprom(field), value) << field;
        // One click sends the apply request twice and nothing else.
        EXPECT_EQ(mainDialog_.Messages(), (std::vector<uint32_t>{request::kApplySettings, request::kApplySettings}));
    }
}

TEST_F(MechanicalPageTest, NegativeOverlapIsWrittenAsZeroByApplyPrintAndTests) {
    // Direction 0 makes the first test button send U(159); with direction 2 it would send U(160).
    SetEeprom("m_print_direction", 0);
    struct Case {
        int button;
        std::vector<Request> requests;
    };
    // Where a button also prints, the settings request comes first, so the print follows the
    // corrected value.
    const Case cases[] = {
        {Page::IDC_OVERLAP_APPLY, {{request::kApplySettings, 0, 0}}},
        {Page::IDC_OVERLAP_PRINT, {{request::kApplySettings, 0, 0}, {request::kPrinterTest, 1, 0}}},
        {Page::IDC_TEST1, {{request::kApplySettings, 0, 0}, {U(159), 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SetEeprom("m_overlapt1", 5);
        SetEeprom("m_overlapt2", 5);
        auto page = MakePage(4, 2);
        Enter(*page->OverlapRows()[1], -3);
        // Taken after the typing, so the name found below can only come from the click.
        TakeChanged();
        mainDialog_.requests.clear();
        ASSERT_TRUE(DialogInput(*page).Click(c.button));
        EXPECT_EQ(Eeprom("m_overlapt1"), 0);
        EXPECT_EQ(Eeprom("m_overlapt2"), 5) << "a row left alone";
        // Row 2 still shows the stored 5, and a value that stays the same is not reported as
        // changed.
        EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_overlapt1"});
        EXPECT_EQ(mainDialog_.requests, c.requests);
    }
}

TEST_F(MechanicalPageTest, TabsChooseTheOverlapSetOnlyWithTheSplicingSwitch) {
    SetEeprom("m_overlapt1", 1);
    SetEeprom("m_overlapl1", 2);
    // The order matters: the first pass leaves 7 in m_overlapt1, and the second pass expects to
    // find it there untouched.
    for (bool splicing : {false, true}) {
        SCOPED_TRACE(splicing);
        SetSplicing(splicing);
        auto page = MakePage(4, 2, 800, DialogLanguage::Chinese);
        EXPECT_EQ(Shown(*page, Page::IDC_TABS), splicing);
        EXPECT_FALSE(Shown(*page, Page::IDC_START));
        if (splicing) {
            // The second tab keeps the same row objects but points them at the other set of
            // fields, so row 1 now shows the stored 2 of m_overlapl1.
            ASSERT_TRUE(DialogInput(*page).SelectItem(Page::IDC_TABS, 1));
            EXPECT_TRUE(Shown(*page, Page::IDC_START));
            EXPECT_TRUE(Shown(*page, Page::IDC_END));
            EXPECT_FALSE(Shown(*page, Page::IDC_OVERLAP_PRINT));
            EXPECT_EQ(page->OverlapRows()[1]->GetParameterName(), "m_overlapl1");
            EXPECT_EQ(Text(*page->OverlapRows()[1], CHorizontalCalibrationGroup::IDC_EDIT), "2");
        }
        Enter(*page->OverlapRows()[1], 7);
        ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_OVERLAP_APPLY));
        EXPECT_EQ(Eeprom(splicing ? "m_overlapl1" : "m_overlapt1"), 7);
        // The set that was not chosen keeps its value: m_overlapl1 is still 2 after the first
        // pass, and m_overlapt1 is still 7 after the second.
        EXPECT_EQ(Eeprom(splicing ? "m_overlapt1" : "m_overlapl1"), splicing ? 7 : 2);
    }
}

TEST_F(MechanicalPageTest, VerticalWidthAndCountWritesAfterTheFirstSecond) {
    SetEeprom("m_vertical_number", 3);
    auto page = MakePage(8, 4, 320);
    // The fraction is cut off, not rounded: 1083.7 shows as 1083. With a count of 2 the same
    // formula gives 722.5, shown as 722.
    EXPECT_EQ(Text(*page, Page::IDC_WIDTH), "1083");  // 320 x 8 x 4 / 720 x 25.4 x 3 = 1083.7
    mainDialog_.requests.clear();
    TakeChanged();
    DialogInput input(*page);
    ASSERT_TRUE(input.EnterText(Page::IDC_COUNT, u"2"));
    EXPECT_EQ(Text(*page, Page::IDC_WIDTH), "722");
    // Before the edits are armed, typing updates the width but neither changes the setting nor
    // sends a request.
    EXPECT_TRUE(TakeChanged().empty());
    EXPECT_TRUE(mainDialog_.requests.empty());
    // Checks both sides of the limit: one millisecond short is still unarmed, the next one arms.
    Tick(Page::kArmMs - 1);
    EXPECT_FALSE(page->EditsArmed());
    Tick(1);
    EXPECT_TRUE(page->EditsArmed());
    ASSERT_TRUE(input.EnterText(Page::IDC_COUNT, u"5"));
    EXPECT_EQ(Eeprom("m_vertical_number"), 5);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_vertical_number"});
    // Exactly one request in total, so arming by itself does not send the count typed earlier.
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
}

TEST_F(MechanicalPageTest, ButtonsSendTheirRequests) {
    struct Case {
        int button;
        double direction;
        Request request;
    };
    // The print direction matters for the three test buttons: 2 selects U(160), while 0, 1 and 7
    // in this table give U(159). The number after it tells the tests apart, from 0 to 2. The left
    // and right tests share U(210) and differ by 1 and 0.
    const Case cases[] = {
        {Page::IDC_TILT_PRINTER, 0, {U(179), 0, 0}},  {Page::IDC_TILT_FLOOR, 0, {U(143), 0, 0}},
        {Page::IDC_POSITION_PRINT, 0, {U(156), 0, 0}}, {Page::IDC_VERTICAL_PRINT, 0, {U(117), 0, 0}},
        {Page::IDC_LEFT_TEST, 0, {U(210), 1, 0}},      {Page::IDC_RIGHT_TEST, 0, {U(210), 0, 0}},
        {Page::IDC_TEST1, 2, {U(160), 0, 0}},          {Page::IDC_TEST2, 2, {U(160), 1, 0}},
        {Page::IDC_TEST3, 0, {U(159), 2, 0}},          {Page::IDC_TEST1, 1, {U(159), 0, 0}},
        {Page::IDC_TEST2, 7, {U(159), 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " direction " + std::to_string(c.direction));
        SetEeprom("m_print_direction", c.direction);
        // Three groups, because the second and third test buttons are shown for that count.
        auto page = MakePage(6, 3);
        mainDialog_.requests.clear();
        ASSERT_TRUE(DialogInput(*page).Click(c.button));
        ASSERT_FALSE(mainDialog_.requests.empty());
        // Only the last request is compared, since a test button sends the settings request ahead
        // of its own.
        EXPECT_EQ(mainDialog_.requests.back(), c.request);
    }
}

}  // namespace
}  // namespace calibration_test
