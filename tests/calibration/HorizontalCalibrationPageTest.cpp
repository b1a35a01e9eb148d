// The horizontal calibration page: field names, the head grid, dots against stored mm, the copy
// file, the 500 ms re-binding, the group count, the bidirectional adjustment, the requests of the
// buttons and the installation dialog opened from the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>

#include "calibration/CHorizontalCalibrationPrinter2.h"
#include "calibration/CHorizontalCalibrationWnd.h"
#include "calibration/CPrinterInstallWnd.h"
#include "calibration/GroupCopyFile.h"
#include "common/FileIO.h"
#include "shell/MainDialogRequests.h"
#include "tests/calibration/HorizontalPageFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Page = CHorizontalCalibrationWnd;
using Row = CHorizontalCalibrationGroup;

// Length of one dot in mm at 720 dpi, about 0.0353.
constexpr double kDot720 = 25.4 / 720;

// The value a row shows, in dots. It is separate from IDC_EDIT, where the operator types a
// correction that Apply adds to it.
std::string Shown(const Row& row) { return platform::Utf16ToUtf8(row.GetDlgItemText(Row::IDC_VALUE)); }

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Packs the doubles low byte first by shifting, whatever the host's byte order, to match the
// layout of the copy file. 1.0 becomes six zero bytes, then F0 and 3F.
std::string Doubles(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) out.push_back(char(bits >> (8 * i)));
    }
    return out;
}

// Opens the page on the shared fixture; Rows(0) are the heads of the upper frame, stored in the
// spacel fields, and Rows(1) those of the lower frame, stored in the spacer fields.
class HorizontalPage : public HorizontalPageTest {
protected:
    std::unique_ptr<Page> MakePage(int heads = 4, DialogLanguage language = DialogLanguage::English) {
        return Make<Page>(language, heads);
    }
};

TEST_F(HorizontalPage, FieldNamesFollowVsdSpeedHeadAndDirection) {
    auto page = MakePage(12);
    // In the spacing names the vsd number is followed directly by the head in decimal, so 111 is
    // vsd 1, head 11. The colour cells use hex for the head instead, where head 10 is the A in
    // 001A4.
    struct Case {
        std::string got, want;
    } cases[] = {
        {page->SpacingField(0, 0), "m_grille_spacel10"},
        {page->SpacingField(1, 0), "m_grille_spacer10"},
        {page->SpacingField(0, 11), "m_grille_spacel111"},
        {page->BidirectionalField(), "adjusted_two_way12"},
        {CHorizontalCalibrationPrinter2::FieldName(0, 0, 0, 3), "m_hor_calibration_00003"},
        {CHorizontalCalibrationPrinter2::FieldName(10 / 16, 1, 10 % 16, 4), "m_hor_calibration_001A4"},
        {CHorizontalCalibrationPrinter2::FieldName(17 / 16, 0, 17 % 16, 7), "m_hor_calibration_01017"},
        {CPrinterInstallWnd::LeftField(2, 3), "m_grille_spacel23"},
        {CPrinterInstallWnd::RightField(2, 3), "m_grille_spacer23"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(HorizontalPage, SecondResolutionReadsAndWritesTheSecondSet) {
    SetEeprom("m_grille_spacel10", 3.0);
    SetEeprom("m_x_print_Resolution", 2);  // 300 dpi, the "1" set
    SetEeprom("1m_grille_spacel10", 1.0);
    TakeChanged();
    auto page = MakePage(2);
    EXPECT_EQ(Shown(*page->Rows(0)[0]), "11");  // 1.0 mm at 300 dpi = 11.8 dots
    // The correction is added to the whole dots on show, not to the stored length: 11.8 is cut to
    // 11, and 11 + 1 = 12 dots are written back as 1.016 mm.
    ASSERT_TRUE(DialogInput(*page->Rows(0)[0]).EnterText(Row::IDC_EDIT, u"1"));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_APPLY_RL));
    EXPECT_NEAR(Eeprom("1m_grille_spacel10"), 12 * 25.4 / 300, 0.0002);
    SetEeprom("m_x_print_Resolution", 1);
    // Back at the first resolution, its own field still holds 3.0, so the apply touched nothing
    // but the second set.
    EXPECT_DOUBLE_EQ(Eeprom("m_grille_spacel10"), 3.0);
}

TEST_F(HorizontalPage, RowsFillTheGridOfTheirFrame) {
    // The third number is what the frame's height is divided by to space the rows, not how many
    // rows there are: eight heads in four columns fill two rows, each a quarter of the frame
    // apart. For three heads there is a single row and the spacing isn't checked.
    struct Case {
        int heads, columns, lines;
    } cases[] = {{8, 4, 4}, {6, 3, 4}, {10, 5, 4}, {3, 3, 3}, {7, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heads);
        auto page = MakePage(c.heads);
        for (int d = 0; d < 2; ++d) {
            const auto& rows = page->Rows(d);
            ASSERT_EQ(int(rows.size()), c.heads);
            const UiRect frame = page->GetDlgItem(d == 0 ? Page::IDC_FRAME_RL : Page::IDC_FRAME_LR)->GetRect();
            // Ordered sets of the distinct edges, so their sizes count columns and rows, and the
            // first entry is the leftmost or topmost.
            std::set<int> lefts, tops;
            for (const auto& row : rows) {
                const UiRect r = row->GetWindowRect();
                lefts.insert(r.left);
                tops.insert(r.top);
                EXPECT_GE(r.top, frame.top);
                EXPECT_LE(r.bottom, frame.bottom);
            }
            EXPECT_EQ(int(lefts.size()), c.columns);
            EXPECT_EQ(*lefts.begin(), frame.left + 10);
            // Rounds up: seven heads in three columns need three rows.
            EXPECT_EQ(int(tops.size()), (c.heads + c.columns - 1) / c.columns);
            if (tops.size() > 1) {
                EXPECT_EQ(*std::next(tops.begin()) - *tops.begin(), frame.Height() / c.lines);
            }
            // The strip sits between the last row and the frame's bottom.
            const UiRect apply = page->GetDlgItem(d == 0 ? Page::IDC_APPLY_RL : Page::IDC_APPLY_LR)->GetRect();
            EXPECT_GE(apply.top, rows.back()->GetWindowRect().bottom);
            EXPECT_LE(apply.bottom, frame.bottom);
        }
    }
}

TEST_F(HorizontalPage, NoHeadsLeavesTheStripsInPlace) {
    auto page = MakePage(0);
    EXPECT_TRUE(page->Rows(0).empty());
    const UiRect apply = page->GetDlgItem(Page::IDC_APPLY_RL)->GetRect();
    // With no rows to follow, the strip stays at its place in the dialog template, given here in
    // dialog units and converted to pixels.
    EXPECT_EQ(apply, page->MapDialogRect({5, 132, 43, 146}));
}

TEST_F(HorizontalPage, HeadsBeyondTheImageShowAsNotStored) {
    auto page = MakePage(18);
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(page->Rows(d)[15]->IsWindowEnabled());
        EXPECT_EQ(Shown(*page->Rows(d)[15]), "0");
        // The image holds 16 heads per direction, so the rows from index 16 on are disabled. An
        // apply must pass over them and write head 15 alone.
        for (int n : {16, 17}) {
            EXPECT_FALSE(page->Rows(d)[size_t(n)]->IsWindowEnabled());
            EXPECT_EQ(Shown(*page->Rows(d)[size_t(n)]), "n/a");
        }
    }
    ASSERT_TRUE(DialogInput(*page->Rows(0)[15]).EnterText(Row::IDC_EDIT, u"3"));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_APPLY_RL));
    EXPECT_EQ(Shown(*page->Rows(0)[16]), "n/a");
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_grille_spacel115"});
}

TEST_F(HorizontalPage, StoredMillimetresShowAsWholeDotsUnderTheDpiCaption) {
    SetEeprom("m_grille_spacel10", 1.0);
    SetEeprom("m_grille_spacer11", 2.0);
    for (auto language : {DialogLanguage::English, DialogLanguage::Chinese}) {
        auto page = MakePage(4, language);
        // The fraction of a dot is cut: 1.0 mm is 28.35 dots, shown as 28, and 2.0 mm is 56.69,
        // shown as 56.
        EXPECT_EQ(Shown(*page->Rows(0)[0]), "28");
        EXPECT_EQ(Shown(*page->Rows(1)[1]), "56");
        const bool en = language == DialogLanguage::English;
        EXPECT_EQ(platform::Utf16ToUtf8(page->GetDlgItemText(Page::IDC_FRAME_RL)),
                  en ? "L<-R Group(Distance(mm)/25.4*720)" : "左<-右组间距(距离(mm)/25.4*720)");
        EXPECT_EQ(platform::Utf16ToUtf8(page->GetDlgItemText(Page::IDC_FRAME_LR)),
                  en ? "L->R Group(Distance(mm)/25.4*720)" : "左->右组间距(距离(mm)/25.4*720)");
        // The bidirectional test button exists in the English dialog and is absent from the
        // Chinese one.
        EXPECT_EQ(page->GetDlgItem(Page::IDC_BIDIR_TEST) != nullptr, en);
    }
}

TEST_F(HorizontalPage, OneDotCorrectionSurvivesApplyAndReload) {
    // Stored as an exact number of dots. Since the display cuts fractions, a length that came back
    // slightly short of 29 dots would show as 28, and each apply would lose a dot.
    SetEeprom("m_grille_spacel10", 28 * kDot720);
    auto page = MakePage(2);
    ASSERT_EQ(Shown(*page->Rows(0)[0]), "28");
    ASSERT_TRUE(DialogInput(*page->Rows(0)[0]).EnterText(Row::IDC_EDIT, u"1"));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_APPLY_RL));
    EXPECT_EQ(Shown(*page->Rows(0)[0]), "29");
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
    // The first page is closed, so the second can get its 29 from nowhere but the EEPROM.
    page.reset();
    auto again = MakePage(2);
    EXPECT_EQ(Shown(*again->Rows(0)[0]), "29");
}

TEST_F(HorizontalPage, CopyThenPasteIntoTheOtherDirection) {
    SetEeprom("m_grille_spacel10", 1.0);
    SetEeprom("m_grille_spacel11", 0.5);
    SetEeprom("m_grille_spacer10", 3.0);
    auto page = MakePage(2);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_COPY_RL));
    ASSERT_TRUE(FileExists(Exe("group_copy.bin")));
    // An independent reader of the file: one little-endian double per head.
    const std::string command = "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                                "print(' '.join('%.6f' % v for v in struct.unpack('<%dd' % (len(d)//8), d)))\" " +
                                Exe("group_copy.bin");
    // This check depends on python3 giving a line of output and is passed over without one. The
    // file holds the whole dots on show turned back into mm, not the stored 1.0 and 0.5.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        ::pclose(pipe);
        if (read) {
            EXPECT_EQ(std::string(line), "0.987778 0.493889\n");  // 28 and 14 dots in mm
        }
    }
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_PASTE_LR));
    // Pasting turns mm into dots and adds half a dot, so that a length slightly short after the
    // conversion isn't cut to one dot less. The 28.5 is pending until Apply cuts it to 28 and
    // stores that.
    EXPECT_EQ(Shown(*page->Rows(1)[0]), "28.5");
    EXPECT_EQ(Shown(*page->Rows(1)[1]), "14.5");
    // A paste uses the file up, which is why the second one below changes nothing.
    EXPECT_FALSE(FileExists(Exe("group_copy.bin")));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_APPLY_LR));
    EXPECT_NEAR(Eeprom("m_grille_spacer10"), 28 * kDot720, 0.0002);
    EXPECT_EQ(Shown(*page->Rows(1)[0]), "28");
    // A second paste has nothing to take.
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_PASTE_RL));
    EXPECT_EQ(Shown(*page->Rows(0)[0]), "28");
}

TEST_F(HorizontalPage, DamagedOrShortCopyFiles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> shown;  // rows of L->R after the paste
        // A file with fewer values than heads fills the first rows: 1.0 mm is 28.3465 dots, plus
        // 0.5 shows as 28.8465, and row 1 keeps its 56. A size that isn't a multiple of 8, or one
        // NaN, refuses the whole file with a message, even where the first value is good. An empty
        // file is passed over in silence.
        bool told;
    } cases[] = {
        {"short", Doubles({1.0}), {"28.8465", "56"}, false},
        {"odd size", Doubles({1.0, 1.0}).substr(0, 12), {"28", "56"}, true},
        {"NaN", Doubles({1.0, nan}), {"28", "56"}, true},
        {"empty", "", {"28", "56"}, false},
    };
    SetEeprom("m_grille_spacer10", 1.0);
    SetEeprom("m_grille_spacer11", 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = MakePage(2);
        WriteBytes(Exe("group_copy.bin"), c.bytes);
        const size_t boxes = BoxesShown();
        ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_PASTE_LR));
        EXPECT_EQ(Shown(*page->Rows(1)[0]), c.shown[0]);
        EXPECT_EQ(Shown(*page->Rows(1)[1]), c.shown[1]);
        EXPECT_EQ(BoxesShown(), boxes + (c.told ? 1 : 0));
        // The file is removed in each case, including the refused ones, so a bad copy can't be met
        // again by the next paste.
        EXPECT_FALSE(FileExists(Exe("group_copy.bin")));
    }
}

TEST_F(HorizontalPage, CopyFileIsReplacedWholeAndHoldsEveryHead) {
    std::vector<double> many(120);
    // Eighths are exact in binary, so the values can be compared with == after the round trip.
    for (size_t i = 0; i < many.size(); ++i) many[i] = double(i) / 8;
    ASSERT_TRUE(WriteGroupCopy(many));
    // One value over 120: had the file been overwritten in place, 119 old values would follow the
    // new one.
    ASSERT_TRUE(WriteGroupCopy({2.5}));
    const GroupCopyContents back = TakeGroupCopy();
    EXPECT_EQ(back.status, GroupCopyContents::kRead);
    EXPECT_EQ(back.values, std::vector<double>{2.5});
    ASSERT_TRUE(WriteGroupCopy(many));
    EXPECT_EQ(TakeGroupCopy().values, many);
    EXPECT_EQ(TakeGroupCopy().status, GroupCopyContents::kMissing);
}

TEST_F(HorizontalPage, VsdChangeElsewhereRebindsWithinOneTick) {
    SetEeprom("m_grille_spacel10", 1.0);
    SetEeprom("m_grille_spacel20", 2.0);
    SetEeprom("adjusted_two_way22", 4);
    auto page = MakePage(2);
    // A correction left pending against vsd 1. It must not be applied to the fields of vsd 2 after
    // the switch.
    ASSERT_TRUE(DialogInput(*page->Rows(0)[0]).EnterText(Row::IDC_EDIT, u"5"));
    SetEeprom("m_print_vsd", 2);
    Tick(Page::kTimerMs);
    EXPECT_EQ(Shown(*page->Rows(0)[0]), "56");
    EXPECT_EQ(page->SpacingField(0, 0), "m_grille_spacel20");
    EXPECT_EQ(Text(*page, Page::IDC_BIDIR_VALUE), "4");
    // The pending delta went with the old binding.
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_APPLY_RL));
    EXPECT_DOUBLE_EQ(Eeprom("m_grille_spacel10"), 1.0);
    // An apply without a correction still writes the whole dots on show, so the 2.0 mm become 56
    // dots, about 1.976 mm.
    EXPECT_NEAR(Eeprom("m_grille_spacel20"), 56 * kDot720, 0.0002);
}

TEST_F(HorizontalPage, LowerGroupCountSetsTheUpperAndTheWidths) {
    SetEeprom("m_hor_calibration_number", 40);
    auto page = MakePage(2);
    EXPECT_EQ(Text(*page, Page::IDC_WIDTH_RL), "583");
    ASSERT_TRUE(DialogInput(*page).EnterText(Page::IDC_GROUP_LR, u"30"));
    EXPECT_EQ(Text(*page, Page::IDC_GROUP_RL), "30");
    EXPECT_EQ(Eeprom("m_hor_calibration_number"), 30);
    EXPECT_EQ(Text(*page, Page::IDC_WIDTH_RL), "437");
    EXPECT_EQ(Text(*page, Page::IDC_WIDTH_LR), "437");
    // One request for the edit, although it also changes the upper field: setting that one from
    // the lower must not count as an edit of its own.
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 1u);
}

TEST_F(HorizontalPage, BidirectionalApplyAddsHalfSteps) {
    SetEeprom("adjusted_two_way12", 7);
    auto page = MakePage(2);
    EXPECT_EQ(Text(*page, Page::IDC_BIDIR_VALUE), "7");
    ASSERT_TRUE(DialogInput(*page).EnterText(Page::IDC_BIDIR_DELTA, u"1.5"));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_BIDIR_APPLY));
    EXPECT_EQ(Text(*page, Page::IDC_BIDIR_VALUE), "8.5");
    EXPECT_DOUBLE_EQ(Eeprom("adjusted_two_way12"), 8.5);
    // The correction goes back to 0 once added, so a second click wouldn't add the 1.5 again.
    EXPECT_EQ(Text(*page, Page::IDC_BIDIR_DELTA), "0");
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
}

TEST_F(HorizontalPage, ButtonsWriteFirstThenAskForTheirPattern) {
    constexpr uint32_t U = request::kUser;
    // Every button that prints first applies, with U + 135, and Copy sends nothing. Requests 136
    // and 138 are shared with the colour page, which passes 1 and 0 with them; here the first
    // number is 0 and the second is 1 for the plain test or 3 for the two-pass one.
    struct Case {
        int button;
        std::vector<Request> sent;
    } cases[] = {
        {Page::IDC_APPLY_RL, {{U + 135, 0, 0}}},
        {Page::IDC_PRINT_RL, {{U + 135, 0, 0}, {U + 157, 2, 0}}},
        {Page::IDC_PRINT_LR, {{U + 135, 0, 0}, {U + 158, 2, 0}}},
        {Page::IDC_TEST_RL, {{U + 135, 0, 0}, {U + 136, 0, 1}}},
        {Page::IDC_TEST_LR, {{U + 135, 0, 0}, {U + 138, 0, 1}}},
        {Page::IDC_2PASS_RL, {{U + 135, 0, 0}, {U + 136, 0, 3}}},
        {Page::IDC_2PASS_LR, {{U + 135, 0, 0}, {U + 138, 0, 3}}},
        {Page::IDC_TEST1D_RL, {{U + 135, 0, 0}, {U + 208, 0, 0}}},
        {Page::IDC_TEST1D_LR, {{U + 135, 0, 0}, {U + 209, 0, 0}}},
        {Page::IDC_BIDIR_PRINT, {{U + 135, 0, 0}, {U + 120, 0, 0}}},
        {Page::IDC_BIDIR_TEST, {{U + 135, 0, 0}}},
        {Page::IDC_COPY_RL, {}},
    };
    auto page = MakePage(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        mainDialog_.requests.clear();
        ASSERT_TRUE(DialogInput(*page).Click(c.button));
        EXPECT_EQ(mainDialog_.requests, c.sent);
    }
}

TEST_F(HorizontalPage, OneDirectionTestAppliesTheLowerRowsBeforeItsRequest) {
    SetEeprom("m_grille_spacer11", 10 * kDot720);
    auto page = MakePage(2);
    // Not a possible spacing, so the check below fails if the request never arrives.
    double atRequest = -1;
    // Reads the EEPROM at the moment of the request. Looking after the click could not tell
    // whether the value was written before or after it: 10 dots less 3 must already be stored as
    // 7.
    mainDialog_.onRequest = [&](uint32_t message, uintptr_t) {
        if (message == request::kLineTestLeftToRight1D) atRequest = Eeprom("m_grille_spacer11");
    };
    ASSERT_TRUE(DialogInput(*page->Rows(1)[1]).EnterText(Row::IDC_EDIT, u"-3"));
    ASSERT_TRUE(DialogInput(*page->Rows(0)[1]).EnterText(Row::IDC_EDIT, u"4"));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_TEST1D_LR));
    EXPECT_NEAR(atRequest, 7 * kDot720, 0.0002);
    EXPECT_DOUBLE_EQ(Eeprom("m_grille_spacel11"), 0);  // the upper rows stay pending
}

TEST_F(HorizontalPage, InstallYesRebindsTheRowsToWhatItWrote) {
    SetEeprom("m_grille_spacel10", 1.0);
    SetEeprom("m_grille_spacer10", 1.5);
    auto page = MakePage(2);
    script_.AnswerMessageBox(IDYES);
    bool answered = false;
    // Posted beforehand because the click on the install button doesn't return while the dialog is
    // open. The dialog's loop runs this, fills in the first row and closes the dialog with OK.
    loop_.Post([&] {
        CPrinterInstallWnd* install = page->InstallDialog();
        ASSERT_NE(install, nullptr);
        ASSERT_EQ(install->Rows().size(), 2u);
        DialogInput(*install->Rows()[0]).EnterText(Row::IDC_EDIT, u"2");
        answered = DialogInput(*install).Click(IDOK);
    });
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_INSTALL_LR));
    // Shows that the posted step ran to its end; without it the checks on the rows would say
    // little about the dialog.
    EXPECT_TRUE(answered);
    EXPECT_EQ(page->InstallDialog(), nullptr);
    // The typed 2 is a length in mm that replaces both directions of head 0, so the earlier 1.0
    // and 1.5 both give way to 2.0 mm, shown as 56 dots without reopening the page.
    EXPECT_EQ(Shown(*page->Rows(0)[0]), "56");
    EXPECT_EQ(Shown(*page->Rows(1)[0]), "56");
}

}  // namespace
}  // namespace calibration_test
