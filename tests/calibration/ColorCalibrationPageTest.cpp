// The colour calibration page: the reference cell, cells per direction, spins under the pointer,
// labels from the colour names, reset, refused cells and the requests of the buttons.
#include <gtest/gtest.h>

#include "calibration/CHorizontalCalibrationWnd2.h"
#include "platform/ui/DialogTab.h"
#include "shell/MainDialogRequests.h"
#include "tests/calibration/HorizontalPageFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Page = CHorizontalCalibrationWnd2;
using Row = CHorizontalCalibrationPrinter2;

// Cell and Label read what the row shows; CellField below reads what the EEPROM holds. The tests
// compare the two to tell a pending edit from a stored one.
std::string Cell(const Row& row, int k) { return platform::Utf16ToUtf8(row.GetDlgItemText(Row::IDC_FIRST_EDIT + k)); }
std::string Label(const Row& row, int k) { return platform::Utf16ToUtf8(row.GetDlgItemText(Row::IDC_FIRST_LABEL + k)); }

class ColorPage : public HorizontalPageTest {
protected:
    std::unique_ptr<Page> MakePage(int heads, std::vector<std::string> names = {"Y", "M", "C", "K"},
                                   DialogLanguage language = DialogLanguage::English) {
        auto page = std::make_unique<Page>(loop_, heads, std::move(names));
        // Read through the fixture each time the page asks, so a test moves the pointer of an open
        // page by assigning pointer_.
        page->SetPointerSource([this] { return pointer_; });
        page->SetLanguage(language);
        page->SetRequestWindow(mainHandle_);
        page->BindMessages(messages_->GetCodec(), messages_->GetMap());
        page->SetGroupCount(groupCount_);
        EXPECT_TRUE(page->Create());
        return page;
    }
    void SetCell(int head, int direction, int cell, double value) {
        // The field name carries the head as two parts, head / 16 and head % 16, with the second
        // in hex. Head 1, direction 1, cell 6 is m_hor_calibration_00116, and head 15, direction
        // 0, cell 0 is m_hor_calibration_000F0.
        SetEeprom(Row::FieldName(head / 16, direction, head % 16, cell).c_str(), value);
    }
    double CellField(int head, int direction, int cell) const {
        return Eeprom(Row::FieldName(head / 16, direction, head % 16, cell).c_str());
    }
    // The pointer over the middle of a cell's edit (page client pixels).
    void PointAt(const Row& row, int cell) {
        const UiRect r = row.GetWindowRect();
        const UiRect e = row.GetDlgItem(Row::IDC_FIRST_EDIT + cell)->GetRect();
        // The edit's rectangle is relative to its row, so the row's own corner is added to get
        // page pixels.
        pointer_ = Row::Point{r.left + (e.left + e.right) / 2, r.top + (e.top + e.bottom) / 2};
    }
    std::vector<int> ShownSpins(const Row& row) const {
        std::vector<int> out;
        for (int k = 0; k < Row::kCells; ++k)
            if (row.GetDlgItem(Row::IDC_FIRST_SPIN + k)->IsWindowVisible()) out.push_back(k);
        return out;
    }
    // Empty means that there is no pointer over the page, in which case no spin is shown.
    std::optional<Row::Point> pointer_;
};

// The reference cell is disabled in every row, but its value is forced to 0 in the first head
// alone: the 5 stored for head 1 stays. Opening the page does this by itself, with a single apply
// request.
TEST_F(ColorPage, ReferenceCellIsDisabledAndHeldAtZeroInTheFirstHead) {
    SetEeprom("m_hor_color", 0);  // K
    SetCell(0, 0, 3, 5);
    SetCell(1, 0, 3, 5);
    SetCell(0, 0, 0, 4);
    // Drops the names recorded by the seeding above, so the list checked at the end holds just
    // what the page wrote.
    TakeChanged();
    auto page = MakePage(3);
    const auto& rows = page->Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_FALSE(row->GetDlgItem(Row::IDC_FIRST_EDIT + 3)->IsWindowEnabled());
        EXPECT_FALSE(row->GetDlgItem(Row::IDC_FIRST_LABEL + 3)->IsWindowEnabled());
        EXPECT_TRUE(row->GetDlgItem(Row::IDC_FIRST_EDIT + 2)->IsWindowEnabled());
    }
    EXPECT_EQ(Cell(*rows[0], 3), "0");
    EXPECT_EQ(CellField(0, 0, 3), 0);
    EXPECT_EQ(Cell(*rows[1], 3), "5");
    EXPECT_EQ(Cell(*rows[0], 0), "4");
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 1u);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_hor_calibration_00003"});
}

// With no reference stored, cell 0 is the one disabled. Its 6 and the 5 in cell 3 both stay as
// they are, and opening the page sends nothing.
TEST_F(ColorPage, BlankReferenceDisablesCellZeroAndForcesNothing) {
    SetEeprom("m_hor_color", 255);
    SetCell(0, 0, 3, 5);
    SetCell(0, 0, 0, 6);
    auto page = MakePage(2);
    const Row& first = *page->Rows()[0];
    EXPECT_FALSE(first.GetDlgItem(Row::IDC_FIRST_EDIT + 0)->IsWindowEnabled());
    EXPECT_EQ(Cell(first, 3), "5");
    EXPECT_EQ(Cell(first, 0), "6");
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 0u);
}

TEST_F(ColorPage, SpinsShowUnderThePointerAndStepWholeNumbers) {
    SetEeprom("m_hor_color", 0);
    auto page = MakePage(2);
    Row& row = *page->Rows()[1];
    // The spins follow the pointer on the row's timer, not at once, so every move of the pointer
    // is followed by a tick before looking.
    Tick(Row::kTimerMs);
    EXPECT_TRUE(ShownSpins(row).empty());
    PointAt(row, 5);
    Tick(Row::kTimerMs);
    EXPECT_EQ(ShownSpins(row), std::vector<int>{5});
    EXPECT_TRUE(ShownSpins(*page->Rows()[0]).empty());
    struct Case {
        bool up;
        const char* want;
    } cases[] = {{true, "3"}, {false, "1"}};
    for (const Case& c : cases) {
        // The fraction is cut before the step: 2.6 counts as 2, so up gives 3 and down gives 1.
        ASSERT_TRUE(DialogInput(row).EnterText(Row::IDC_FIRST_EDIT + 5, u"2.6"));
        ASSERT_TRUE(DialogInput(row).ClickSpin(Row::IDC_FIRST_SPIN + 5, c.up));
        EXPECT_EQ(Cell(row, 5), c.want);
    }
    PointAt(row, 3);  // the reference cell has no spin
    Tick(Row::kTimerMs);
    EXPECT_TRUE(ShownSpins(row).empty());
    pointer_.reset();
    Tick(Row::kTimerMs);
    EXPECT_TRUE(ShownSpins(row).empty());
    EXPECT_EQ(CellField(1, 0, 5), 0);  // nothing written until Apply
}

TEST_F(ColorPage, DirectionTabReloadsAndDropsPendingEdits) {
    SetEeprom("m_hor_color", 0);
    SetCell(1, 0, 2, 7);
    SetCell(1, 1, 2, -4);
    auto page = MakePage(2);
    Row& row = *page->Rows()[1];
    // Left unapplied. Changing the tab reloads the row from the EEPROM, so the 9 is gone on return
    // and the stored 7 shows again.
    ASSERT_TRUE(DialogInput(row).EnterText(Row::IDC_FIRST_EDIT + 2, u"9"));
    ASSERT_TRUE(DialogInput(*page).SelectItem(Page::IDC_TABS, 1));
    EXPECT_EQ(Cell(row, 2), "-4");
    EXPECT_EQ(row.GetDirection(), 1);
    ASSERT_TRUE(DialogInput(*page).SelectItem(Page::IDC_TABS, 0));
    EXPECT_EQ(Cell(row, 2), "7");
    EXPECT_EQ(CellField(1, 0, 2), 7);
}

TEST_F(ColorPage, ResetAsksAndZeroesTheCurrentDirection) {
    SetEeprom("m_hor_color", 0);
    SetCell(1, 1, 0, 3);
    SetCell(1, 1, 6, -2);
    SetCell(1, 0, 0, 8);
    auto page = MakePage(2);
    ASSERT_TRUE(DialogInput(*page).SelectItem(Page::IDC_TABS, 1));
    // Clears both records after the tab change, so that what follows belongs to the reset button.
    TakeChanged();
    mainDialog_.requests.clear();

    // The answer is queued before the click, because the click doesn't return until the question
    // has been answered.
    script_.AnswerMessageBox(IDNO);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_RESET));
    EXPECT_EQ(LastBoxText(), u"Reset calibration value?");
    EXPECT_EQ(CellField(1, 1, 0), 3);
    EXPECT_TRUE(mainDialog_.requests.empty());

    script_.AnswerMessageBox(IDYES);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_RESET));
    EXPECT_EQ(CellField(1, 1, 0), 0);
    EXPECT_EQ(CellField(1, 1, 6), 0);
    EXPECT_EQ(CellField(1, 0, 0), 8);
    std::vector<std::string> changed = TakeChanged();
    // Sorted because the order in which cells are zeroed doesn't matter. Just the two cells that
    // were not yet 0 appear as changed, and the other direction keeps its 8.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"m_hor_calibration_00110", "m_hor_calibration_00116"}));
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
}

TEST_F(ColorPage, LabelsComeFromTheColourNames) {
    SetEeprom("m_hor_color", 0);
    // A label is the colour name, the head counted from one, a dot and the set of four within the
    // head. With eight names, head 0 takes c0 to c3, head 1 takes c4 to c7 and head 2 starts again
    // at c0; so cell 0 of head 1 is c4, 2, .1, written c42.1. Cell 4 repeats the name of cell 0
    // with .2. With two names or none the labels use Y, M, C, K.
    struct Case {
        std::vector<std::string> names;
        int head;
        std::vector<std::string> labels;  // cells 0, 3, 4
    } cases[] = {
        {{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}, 0, {"c01.1", "c31.1", "c01.2"}},
        {{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}, 1, {"c42.1", "c72.1", "c42.2"}},
        {{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}, 2, {"c03.1", "c33.1", "c03.2"}},
        {{"Lc", "Lm"}, 0, {"Y1.1", "K1.1", "Y1.2"}},
        {{}, 1, {"Y2.1", "K2.1", "Y2.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        auto page = MakePage(3, c.names);
        const Row& row = *page->Rows()[size_t(c.head)];
        EXPECT_EQ((std::vector<std::string>{Label(row, 0), Label(row, 3), Label(row, 4)}), c.labels);
    }
}

TEST_F(ColorPage, CellsThatCannotBeStoredRefuseTheApply) {
    SetEeprom("m_hor_color", 0);
    SetCell(0, 0, 1, 2);
    SetCell(1, 0, 1, 2);
    for (const char16_t* typed : {u"abc", u"200"}) {
        auto page = MakePage(2);
        TakeChanged();
        mainDialog_.requests.clear();
        // A valid edit in another row, which must not be stored either: one bad cell refuses the
        // whole apply, and head 0 keeps its 2.
        ASSERT_TRUE(DialogInput(*page->Rows()[0]).EnterText(Row::IDC_FIRST_EDIT + 1, u"6"));
        ASSERT_TRUE(DialogInput(*page->Rows()[1]).EnterText(Row::IDC_FIRST_EDIT + 1, typed));
        const size_t boxes = BoxesShown();
        for (int button : {Page::IDC_APPLY, Page::IDC_PRINT, Page::IDC_TEST})
            ASSERT_TRUE(DialogInput(*page).Click(button));
        // One box for each of the three buttons. It names the bad cell by its label, M2.1 for cell
        // 1 of the second head, and neither the apply nor the pattern request is sent.
        EXPECT_EQ(BoxesShown(), boxes + 3);
        EXPECT_NE(LastBoxText().find(u"M2.1"), std::u16string::npos);
        EXPECT_TRUE(TakeChanged().empty());
        EXPECT_EQ(CellField(0, 0, 1), 2);
        EXPECT_TRUE(mainDialog_.requests.empty());
    }
}

TEST_F(ColorPage, HeadsBeyondTheImageShowAsNotStored) {
    SetEeprom("m_hor_color", 0);
    // One head more than the image has cells for: row 15 is the last that is stored, and row 16 is
    // disabled.
    auto page = MakePage(17);
    const Row& last = *page->Rows()[16];
    for (int k = 0; k < Row::kCells; ++k) {
        EXPECT_EQ(Cell(last, k), "n/a");
        EXPECT_FALSE(last.GetDlgItem(Row::IDC_FIRST_EDIT + k)->IsWindowEnabled());
    }
    EXPECT_EQ(Cell(*page->Rows()[15], 0), "0");
    TakeChanged();
    ASSERT_TRUE(DialogInput(*page->Rows()[15]).EnterText(Row::IDC_FIRST_EDIT + 0, u"2"));
    const size_t boxes = BoxesShown();
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_APPLY));
    // The n/a texts of the last row don't count as bad cells, so applying shows no box and writes
    // the one edited cell.
    EXPECT_EQ(BoxesShown(), boxes);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_hor_calibration_000F0"});
}

TEST_F(ColorPage, ButtonsWriteThenAskForTheDirectionsPattern) {
    SetEeprom("m_hor_color", 0);
    constexpr uint32_t U = request::kUser;
    // U + 135 is the apply request and comes before any pattern request, so the board has the new
    // values when it prints. The tab picks the pattern: 119 or 121 for Print, 136 or 138 for Test.
    struct Case {
        int tab, button;
        std::vector<Request> sent;
    } cases[] = {
        {0, Page::IDC_APPLY, {{U + 135, 0, 0}}},
        {0, Page::IDC_PRINT, {{U + 135, 0, 0}, {U + 119, 0, 0}}},
        {1, Page::IDC_PRINT, {{U + 135, 0, 0}, {U + 121, 0, 0}}},
        {0, Page::IDC_TEST, {{U + 135, 0, 0}, {U + 136, 1, 0}}},
        {1, Page::IDC_TEST, {{U + 135, 0, 0}, {U + 138, 1, 0}}},
    };
    auto page = MakePage(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        DialogInput(*page).SelectItem(Page::IDC_TABS, c.tab);
        // The same page serves all cases, so in the second one the cell already holds 11. The
        // apply request is expected all the same.
        ASSERT_TRUE(DialogInput(*page->Rows()[1]).EnterText(Row::IDC_FIRST_EDIT + 6, u"11"));
        mainDialog_.requests.clear();
        ASSERT_TRUE(DialogInput(*page).Click(c.button));
        EXPECT_EQ(mainDialog_.requests, c.sent);
        EXPECT_EQ(CellField(1, c.tab, 6), 11);
    }
}

TEST_F(ColorPage, TabsAndRowsInBothLanguages) {
    SetEeprom("m_hor_color", 0);
    for (auto language : {DialogLanguage::English, DialogLanguage::Chinese}) {
        // Five heads in two columns make three lines, with row 4 alone on the last, so the buttons
        // are measured against that row.
        auto page = MakePage(5, {"Y", "M", "C", "K"}, language);
        const auto* tabs = page->GetDlgItemAs<TabControl>(Page::IDC_TABS);
        const bool en = language == DialogLanguage::English;
        EXPECT_EQ(tabs->GetItem(0).text, en ? u"R->L" : u"左<-右");
        EXPECT_EQ(tabs->GetItem(1).text, en ? u"L->R" : u"左->右");
        // Two columns, heads filling them line by line; the buttons under the last row.
        const auto& rows = page->Rows();
        EXPECT_EQ(rows[0]->GetWindowRect().top, rows[1]->GetWindowRect().top);
        EXPECT_GT(rows[1]->GetWindowRect().left, rows[0]->GetWindowRect().left);
        EXPECT_EQ(rows[2]->GetWindowRect().left, rows[0]->GetWindowRect().left);
        EXPECT_GE(page->GetDlgItem(Page::IDC_APPLY)->GetRect().top, rows[4]->GetWindowRect().bottom);
    }
}

}  // namespace
}  // namespace calibration_test
