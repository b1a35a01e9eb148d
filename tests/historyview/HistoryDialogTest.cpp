// The history dialog's list: the five kinds with their columns and cells, newest first, the
// newest 1000 records of the files, the empty list, and the date search of the print jobs.
#include <gtest/gtest.h>

#include <cstring>

#include "HistoryViewFixture.h"
#include "boardlink/writeback/ParmChangeRecord.h"
#include "history/HistoryAppend.h"
#include "history/HistoryPaths.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"

namespace historyview_test {
namespace {

using namespace platform::ui;
using Strings = std::vector<std::string>;

// Gives the 19-character form the records store, such as "2026-03-01 08:00:00" for (3, 1). The
// zero padding keeps every part at its fixed place.
std::string Day(int month, int day, const char* time) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-%02d-%02d %s", month, day, time);
    return text;
}

// Of 1500 records the list shows numbers 1500 down to 501, so row 0 is the last one written and
// row 999 is 501. The area of the last is 1500 * 0.5 = 750, shown with six decimals.
TEST_F(HistoryViewTest, CleaningFileListsItsNewestThousandNewestFirst) {
    for (int i = 1; i <= 1500; ++i)
        ASSERT_TRUE(AppendCleanHistoryRecord(CleanHistoryRecord("清洗 " + std::to_string(i), i * 0.5, 2.0)));
    Open(kCleanHistoryKind);
    ASSERT_EQ(Rows(), 1000);
    EXPECT_EQ(Row(0)[1], "清洗 1500");
    EXPECT_EQ(Row(0)[2], "750.000000");
    EXPECT_EQ(Row(0)[3], "2.000000");
    EXPECT_EQ(Row(999)[1], "清洗 501");
}

TEST_F(HistoryViewTest, PrintKindListsTheWholeStoreNewestFirst) {
    // More than the 1000 rows the files show; written as the store does at job starts.
    std::string bytes;
    for (int i = 1; i <= 1200; ++i) {
        // The records are written as raw memory in one go, which gives the same layout as 1200
        // appends without their cost.
        const PrintHistoryRecord r = PrintRecord(Day(3, 1, "08:00:00"), "job " + std::to_string(i));
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    ASSERT_TRUE(platform::WriteFile(GetHistoryFilePath("PrintHistory"), bytes.data(), bytes.size()));
    // The file is in place before this call, so job 1201 becomes the last record and must appear
    // in row 0.
    AddJobs({PrintRecord(Day(3, 2, "09:00:00"), "job 1201")});
    Open(kPrintHistoryKind);
    ASSERT_EQ(Rows(), 1201);
    EXPECT_EQ(Row(0)[1], "job 1201");
    EXPECT_EQ(Row(1)[1], "job 1200");
    EXPECT_EQ(Row(1200)[1], "job 1");
}

// The copies share one cell with two decimals each, "3.00/4.00". The ink cell is worked out from
// the drop counts: 1,000,000 big drops of 10 pL are 10,000,000 pL, or 0.01 mL.
TEST_F(HistoryViewTest, PrintRecordShowsEveryCell) {
    PrintHistoryRecord r = PrintRecord(Day(3, 1, "08:05:09"), "海报 a.prn", 1.5);
    r.cancelMark = 'Y';
    r.passCount = 6;
    r.length = 2.25;
    r.copiesDone = 3;
    r.copiesTotal = 4;
    r.hours = 0.5;
    r.bigDrops = 1000000;
    r.inkMl = 99;  // the record's own ink is not shown
    AddJobs({r});
    Open(kPrintHistoryKind);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), (Strings{"2026-03-01 08:05:09", "海报 a.prn", "6", "Y", "1.500000", "2.250000", "3.00/4.00",
                               "0.500000", "0.010000"}));
}

TEST_F(HistoryViewTest, InkColumnWeighsMiddleAndSmallDrops) {
    PrintHistoryRecord r = PrintRecord(Day(3, 1, "08:00:00"), "drops");
    // With 1e9 drops the count cancels the 1e9 pL in a millilitre, so the cell shows the sum of
    // the two weights times 10.
    r.middleDrops = 1e9;
    r.smallDrops = 1e9;
    AddJobs({r});
    Open(kPrintHistoryKind);
    // (0.648936170212766 + 0.4042553191489362) x 10 pL x 1e9 / 1e9
    EXPECT_EQ(Row(0)[8], "10.531915");
}

TEST_F(HistoryViewTest, FileKindsShowTheirCells) {
    ASSERT_TRUE(PutRecord(GetWarnHistoryPath(), Stamped(EventHistoryRecord("喷头温度过高"), Day(3, 1, "10:00:00"))));
    ASSERT_TRUE(PutRecord(GetVoltageChangeHistoryPath(), Stamped(VoltageChangeRecord(1, 3, 3, 40, -5), Day(3, 1, "11:00:00"))));
    const ParmChangeRecord parm = MakeParmChangeRecord(0, "步进补偿", 12.5);
    // Despite its name, the function gives the path of the file itself, and the record is written
    // straight to it.
    ASSERT_TRUE(platform::WriteFile(GetParamChangeHistoryDir(), &parm, sizeof parm));
    struct Case {
        const char* kind;
        Strings cells;
    };
    const Case cases[] = {
        {kWarnHistoryKind, {"2026-03-01 10:00:00", "喷头温度过高"}},
        {kVoltageHistoryKind, {"2026-03-01 11:00:00", "1", "3", "3", "40", "-5"}},
    };
    for (const Case& c : cases) {
        Open(c.kind);
        ASSERT_EQ(Rows(), 1) << c.kind;
        EXPECT_EQ(Row(0), c.cells) << c.kind;
    }
    // This record gets no fixed time, so its date cell is left out of the comparison and the kind
    // is checked apart from the table.
    Open(kParmChangeHistoryKind);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0)[1], "步进补偿");
    EXPECT_EQ(Row(0)[2], "12.500000");
}

TEST_F(HistoryViewTest, CaptionIsTheKindName) {
    Open(kWarnHistoryKind);
    EXPECT_EQ(dialog_->GetWindowText(), u"WarnHistory");
    Open(kPrintHistoryKind, DialogLanguage::Chinese);
    // The caption is the kind's name in either language; only the column headers are translated.
    EXPECT_EQ(dialog_->GetWindowText(), u"PrintHistory");
}

// Only the warning file exists, with length 0, and the other kinds have no file at all. Both must
// look the same to the user.
TEST_F(HistoryViewTest, NothingToShowGivesTheSingleRowInEveryKind) {
    // Missing files, and an empty one.
    ASSERT_TRUE(platform::WriteFile(GetWarnHistoryPath(), "", 0));
    for (const char* kind : {kPrintHistoryKind, kCleanHistoryKind, kParmChangeHistoryKind, kWarnHistoryKind,
                             kVoltageHistoryKind}) {
        for (DialogLanguage language : {DialogLanguage::English, DialogLanguage::Chinese}) {
            Open(kind, language);
            // The notice is itself a row, so a count of 1 does not prove that a record was found;
            // the text of the first cell decides. It stays Chinese in the English dialog too.
            ASSERT_EQ(Rows(), 1) << kind;
            EXPECT_EQ(Row(0)[0], "暂无打印记录") << kind;
        }
    }
}

// Three records of 104 bytes and a tail of 50 make 362 bytes, which hold three whole records.
// Records counted back from the end of the file instead of from its start would all be shifted by
// the tail.
TEST_F(HistoryViewTest, PartialLastRecordIsLeftOut) {
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(AppendVoltageChangeRecord(VoltageChangeRecord(0, i, i, 10, 20)));
    const std::string tail(50, 'x');
    ASSERT_TRUE(platform::AppendFile(GetVoltageChangeHistoryPath(), tail.data(), tail.size()));
    Open(kVoltageHistoryKind);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(0)[2], "3");
    EXPECT_EQ(Row(2)[2], "1");
}

TEST_F(HistoryViewTest, HeadersOfEveryKindInBothLanguages) {
    struct Case {
        const char* kind;
        DialogLanguage language;
        Strings headers;
    };
    const Case cases[] = {
        {kPrintHistoryKind, DialogLanguage::English,
         {"Date", "Task", "Pass", "Cancel", "Print Area", "Print Length", "Finish/Total", "Time consuming(h)",
          "Ink consumption(mL)"}},
        {kPrintHistoryKind, DialogLanguage::Chinese,
         {"时间", "作业", "Pass", "取消", "完成面积", "打印长度", "完成/合计", "耗时(小时)", "耗墨量(mL)"}},
        {kCleanHistoryKind, DialogLanguage::English, {"Date", "Name", "Printing area", "Printing length"}},
        {kCleanHistoryKind, DialogLanguage::Chinese, {"时间", "清洗名称", "打印面积", "打印长度"}},
        {kParmChangeHistoryKind, DialogLanguage::English, {"Date", "Name", "Value"}},
        {kParmChangeHistoryKind, DialogLanguage::Chinese, {"时间", "名称", "数值"}},
        {kWarnHistoryKind, DialogLanguage::English, {"Date", "Warn"}},
        {kWarnHistoryKind, DialogLanguage::Chinese, {"时间", "警告"}},
        {kVoltageHistoryKind, DialogLanguage::English,
         {"Date", "Board index", "Channel index", "Printer index", "Old voltage", "New voltage"}},
        {kVoltageHistoryKind, DialogLanguage::Chinese, {"时间", "板卡序号", "通道序号", "喷头序号", "原始电压值", "新电压值"}},
    };
    for (const Case& c : cases) {
        Open(c.kind, c.language);
        // Row -1 is the header line. Comparing whole lists also checks the number of columns.
        EXPECT_EQ(Row(-1), c.headers) << c.kind;
    }
}

TEST_F(HistoryViewTest, ColumnsShareTheListWidthByTheirUnits) {
    Open(kPrintHistoryKind);
    auto* list = dialog_->GetDlgItemAs<ReportListControl>(CPrintHistoryDlg::IDC_HISTORY_LIST);
    // The width left after 20 pixels is split into 16 units, rounded down.
    const int u = (list->GetRect().Width() - 20) / 16;  // scale 1 headless
    ASSERT_GT(u, 0);
    // The units add up to 16: 3 + 3 + 1 + 1, four columns of one and a half, and 2. The product
    // comes before the division so that the half survives: with u = 35, 6 * u / 4 is 52.
    const int expected[] = {3 * u, 3 * u, u, u, 6 * u / 4, 6 * u / 4, 6 * u / 4, 2 * u, 6 * u / 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list->GetColumnWidth(i), expected[i]) << i;
    Open(kWarnHistoryKind);
    // Fetched again after Open, so that the widths read are those of the dialog now shown.
    list = dialog_->GetDlgItemAs<ReportListControl>(CPrintHistoryDlg::IDC_HISTORY_LIST);
    EXPECT_EQ(list->GetColumnWidth(0), 3 * u);
    EXPECT_EQ(list->GetColumnWidth(1), 13 * u);
    // The list sits 10 pixels in from the sides and 10 + 30 from the top.
    const UiRect client = dialog_->GetClientRect();
    EXPECT_EQ(list->GetRect(), (UiRect{10, 40, client.Width() - 10, client.Height() - 10}));
}

TEST_F(HistoryViewTest, ResizeMovesTheListAndResetsTheWidths) {
    Open(kCleanHistoryKind);
    // The message carries the client width in the low 16 bits and the height in the bits above,
    // here 600 by 400.
    dialog_->SendMessage(CPrintHistoryDlg::kWmSize, 0, intptr_t(600) | intptr_t(400) << 16);
    auto* list = dialog_->GetDlgItemAs<ReportListControl>(CPrintHistoryDlg::IDC_HISTORY_LIST);
    EXPECT_EQ(list->GetRect(), (UiRect{10, 40, 590, 390}));
    // The list is 590 - 10 = 580 wide, so u = 560 / 16 = 35. The date column gets 105 pixels, and
    // each of the other three a third of the remaining 13 units, 455 / 3 = 151.
    const int u = (580 - 20) / 16;
    EXPECT_EQ(list->GetColumnWidth(0), 3 * u);
    EXPECT_EQ(list->GetColumnWidth(3), 13 * u / 3);
}

// The jobs sit on both sides of midnight at the edges of 1 and 2 March, so a bound that is off by
// one second takes in or loses a record.
class HistorySearchTest : public HistoryViewTest {
protected:
    void SetUp() override {
        HistoryViewTest::SetUp();
        AddJobs({PrintRecord(Day(2, 28, "23:59:59"), "feb 28"), PrintRecord(Day(3, 1, "00:00:00"), "mar 1 start"),
                 PrintRecord(Day(3, 1, "12:00:00"), "mar 1 noon"), PrintRecord(Day(3, 2, "23:59:59"), "mar 2 end"),
                 PrintRecord(Day(3, 3, "00:00:00"), "mar 3")});
    }
    // Picks the dates in the calendars (the pickers keep their time of day) and clicks Search.
    void Search(int startMonth, int startDay, int endMonth, int endDay) {
        // The picked time of day, 14:27:03, must not matter. If it were compared as it stands, a
        // search from 1 to 2 March would lose both jobs of 1 March and the one at 23:59:59 on 2
        // March. An assertion that fails here ends only this helper, not the calling test.
        DialogInput input(*dialog_);
        ASSERT_TRUE(input.PickDate(CPrintHistoryDlg::IDC_START_DATE, DialogDateTime{2026, startMonth, startDay, 14, 27, 3}));
        ASSERT_TRUE(input.PickDate(CPrintHistoryDlg::IDC_END_DATE, DialogDateTime{2026, endMonth, endDay, 14, 27, 3}));
        ASSERT_TRUE(input.Click(CPrintHistoryDlg::IDC_SEARCH));
    }
    Strings Names() const {
        Strings names;
        for (int i = 0; i < Rows(); ++i) names.push_back(Row(i)[1]);
        return names;
    }
};

TEST_F(HistorySearchTest, UntouchedPickersListEveryRecord) {
    Open(kPrintHistoryKind);
    ASSERT_TRUE(DialogInput(*dialog_).Click(CPrintHistoryDlg::IDC_SEARCH));
    EXPECT_EQ(Names(), (Strings{"mar 3", "mar 2 end", "mar 1 noon", "mar 1 start", "feb 28"}));
}

TEST_F(HistorySearchTest, RangeTakesWholeDaysWithBothEnds) {
    Open(kPrintHistoryKind);
    // The job at 23:59:59 on 28 February and the one at midnight on 3 March each miss the range by
    // a second.
    Search(3, 1, 3, 2);
    EXPECT_EQ(Names(), (Strings{"mar 2 end", "mar 1 noon", "mar 1 start"}));
    // A start after the end matches nothing and leaves the list without rows, unlike an empty
    // store, which shows its notice row.
    Search(3, 3, 3, 1);
    EXPECT_EQ(Rows(), 0);
    Search(3, 3, 3, 3);  // one day on both: everything, as with untouched pickers
    EXPECT_EQ(Rows(), 5);
}

TEST_F(HistoryViewTest, SearchOfAnEmptyStoreShowsTheSingleRow) {
    Open(kPrintHistoryKind);
    DialogInput input(*dialog_);
    ASSERT_TRUE(input.PickDate(CPrintHistoryDlg::IDC_START_DATE, DialogDateTime{2026, 3, 1, 9, 0, 0}));
    // The end picker is left alone. With no jobs in the store the search must bring back the
    // notice and not an empty list.
    ASSERT_TRUE(input.Click(CPrintHistoryDlg::IDC_SEARCH));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0)[0], "暂无打印记录");
}

TEST_F(HistorySearchTest, OtherKindsIgnoreTheButton) {
    // The warning lies outside the range searched below, and the store holds jobs inside it. A
    // button that worked here would either drop the warning or list those jobs.
    ASSERT_TRUE(PutRecord(GetWarnHistoryPath(), Stamped(EventHistoryRecord("old"), Day(1, 1, "10:00:00"))));
    Open(kWarnHistoryKind);
    Search(3, 1, 3, 2);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0)[1], "old");
}

}  // namespace
}  // namespace historyview_test
