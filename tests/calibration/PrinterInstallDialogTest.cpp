// The printer installation dialog: its grid, the left fields of the current VSD, Yes writing both
// directions, No and Cancel writing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "calibration/CPrinterInstallWnd.h"
#include "shell/MainDialogRequests.h"
#include "tests/calibration/HorizontalPageFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Row = CHorizontalCalibrationGroup;

// Adds a way to run the modal dialog from a test body and act on it while it is open.
class PrinterInstall : public HorizontalPageTest {
protected:
    // Runs the dialog modally; `act` runs inside the modal loop with the dialog made.
    intptr_t Run(int heads, const std::function<void(CPrinterInstallWnd&)>& act,
                 DialogLanguage language = DialogLanguage::English) {
        // DoModal blocks until the dialog ends, so the action is posted first and runs from the
        // modal loop. The action must end the dialog, by EndDialog or a button, or Run does not
        // return. Its references to locals stay valid because DoModal returns only after that.
        CPrinterInstallWnd dialog(loop_, heads);
        dialog.SetLanguage(language);
        dialog.SetRequestWindow(mainHandle_);
        dialog.BindMessages(messages_->GetCodec(), messages_->GetMap());
        loop_.Post([&] { act(dialog); });
        return dialog.DoModal();
    }
};

// Derives the grid from the rows' real rectangles: the distinct left edges give the columns, and
// the smallest top edge gives the height of a line.
TEST_F(PrinterInstall, RowsFillTheGridOfTheBox) {
    struct Case {
        // The columns and lines are the numbers the frame is divided by, not the lines in use: 8
        // heads in 4 columns fill two lines, yet the line height is a fifth of the frame.
        int heads, columns, lines;
    } cases[] = {{8, 4, 5}, {10, 5, 4}, {6, 3, 5}, {4, 4, 4}, {3, 3, 4}, {1, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heads);
        Run(c.heads, [&](CPrinterInstallWnd& dialog) {
            const UiRect box = dialog.GetDlgItem(CPrinterInstallWnd::IDC_FRAME)->GetRect();
            std::set<int> lefts, tops;
            for (const auto& row : dialog.Rows()) {
                lefts.insert(row->GetWindowRect().left);
                tops.insert(row->GetWindowRect().top);
            }
            EXPECT_EQ(int(dialog.Rows().size()), c.heads);
            EXPECT_EQ(int(lefts.size()), c.columns);
            // A single column has no second left edge to measure a distance from.
            if (lefts.size() > 1) {
                EXPECT_EQ(*std::next(lefts.begin()) - *lefts.begin(), box.Width() / c.columns);
            }
            // The first line's gap: the line height less the row's template height, plus 20.
            const int templateHeight = dialog.Rows()[0]->MapDialogRect({0, 0, 104, 14}).Height();
            EXPECT_EQ(*tops.begin(), box.top + box.Height() / c.lines - templateHeight + 20);
            // The last row is the lowest one, so the OK button has to start at or below its bottom
            // edge.
            EXPECT_GE(dialog.GetDlgItem(IDOK)->GetRect().top, dialog.Rows().back()->GetWindowRect().bottom);
            dialog.EndDialog(IDCANCEL);
        });
    }
}

// Follows one edit through OK and the Yes answer: the shown left values go to the left and the
// right fields of the current VSD, and a field that already holds its value is not reported as
// changed.
TEST_F(PrinterInstall, YesWritesTheShownLeftValuesToBothSides) {
    SetEeprom("m_print_vsd", 2);
    const double left[4] = {1.0, 2.0, 3.0, 4.0};
    for (int i = 0; i < 4; ++i) {
        SetEeprom(CPrinterInstallWnd::LeftField(2, i).c_str(), left[i]);
        // The fourth right field already equals its left value, 4.0. It is therefore absent from
        // the expected changes, while the three that hold 9.0 must all be written.
        SetEeprom(CPrinterInstallWnd::RightField(2, i).c_str(), i == 3 ? 4.0 : 9.0);
    }
    // A left field of VSD 1, while the dialog works on VSD 2. It must keep its 5.0.
    SetEeprom("m_grille_spacel10", 5.0);
    TakeChanged();
    // The answer has to be waiting before the dialog runs, because the box appears during the
    // click on OK.
    script_.AnswerMessageBox(IDYES);
    const intptr_t result = Run(4, [&](CPrinterInstallWnd& dialog) {
        // The second row shows 2, the left value, and not the 9 stored on the right.
        EXPECT_EQ(Text(*dialog.Rows()[1], Row::IDC_EDIT), "2");
        EXPECT_EQ(Text(*dialog.Rows()[2], Row::IDC_LABEL), "H1-3(mm)");
        DialogInput(*dialog.Rows()[1]).EnterText(Row::IDC_EDIT, u"2.5");
        DialogInput(dialog).Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(LastBoxText(), u"Will modify the left < -right group spacing , whether to continue?" +
                                 std::u16string(18, u' '));
    EXPECT_EQ(script_.Shown().back().box.caption, u"Warn");
    std::vector<std::string> changed = TakeChanged();
    // Sorted because the test fixes which fields are written, not in which order.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"m_grille_spacel21", "m_grille_spacer20", "m_grille_spacer21",
                                                 "m_grille_spacer22"}));
    EXPECT_DOUBLE_EQ(Eeprom("m_grille_spacel21"), 2.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Eeprom(CPrinterInstallWnd::RightField(2, i).c_str()), i == 1 ? 2.5 : left[i], 0.0002);
    EXPECT_DOUBLE_EQ(Eeprom("m_grille_spacel10"), 5.0);
    // One request covers all four writes.
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
}

// Both ways out leave the fields and the main dialog untouched. The typed 3 differs from both
// stored values, so a write of it would show up as a change.
TEST_F(PrinterInstall, NoAndCancelWriteNothing) {
    SetEeprom("m_grille_spacel10", 1.0);
    SetEeprom("m_grille_spacer10", 2.0);
    TakeChanged();
    struct Case {
        const char* name;
        int button, answer;
        intptr_t result;
        // OK closes the dialog with IDOK even when the box is answered No, so the result alone
        // does not tell whether values were written.
        size_t boxes;
    } cases[] = {{"no", IDOK, IDNO, IDOK, 1}, {"cancel", IDCANCEL, 0, IDCANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancel shows no box, so no answer is queued for it; an answer of 0 marks that case.
        if (c.answer != 0) script_.AnswerMessageBox(c.answer);
        const size_t before = BoxesShown();
        const intptr_t result = Run(2, [&](CPrinterInstallWnd& dialog) {
            DialogInput(*dialog.Rows()[0]).EnterText(Row::IDC_EDIT, u"3");
            DialogInput(dialog).Click(c.button);
        }, DialogLanguage::Chinese);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(BoxesShown(), before + c.boxes);
        EXPECT_TRUE(TakeChanged().empty());
        EXPECT_TRUE(mainDialog_.requests.empty());
    }
    // The last box shown is still the one from the "no" case, since "cancel" adds none.
    EXPECT_EQ(script_.Shown().back().box.caption, u"警告");
}

// The caption and the frame text follow the language, but the OK button carries the same Chinese
// text in both.
TEST_F(PrinterInstall, CaptionAndBoxInBothLanguages) {
    for (auto language : {DialogLanguage::English, DialogLanguage::Chinese}) {
        Run(1, [&](CPrinterInstallWnd& dialog) {
            const bool en = language == DialogLanguage::English;
            EXPECT_EQ(dialog.GetWindowText(), en ? u"Printer Installation" : u"喷头安装");
            EXPECT_EQ(dialog.GetDlgItemText(CPrinterInstallWnd::IDC_FRAME), en ? u"Spacing of headers(mm)" : u"喷头间距(mm)");
            EXPECT_EQ(dialog.GetDlgItemText(IDOK), u"确定");
            dialog.EndDialog(IDCANCEL);
        }, language);
    }
}

}  // namespace
}  // namespace calibration_test
