// The CSV and XLSX exports of the history list, read back by an independent reader (Python's csv
// module, and zipfile with xml.etree for the workbook).
#include <gtest/gtest.h>

#include <regex>

#include "HistoryViewFixture.h"
#include "PythonExportReader.h"
#include "historyview/HistoryCsv.h"
#include "historyview/HistoryXlsx.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"

namespace historyview_test {
namespace {

using namespace platform::ui;

class HistoryExportTest : public HistoryViewTest {
protected:
    // Clicks the export button with the save dialog answering `path`.
    void Export(int button, const std::string& path) {
        script_.AnswerFile(platform::Utf8ToUtf16(path));
        ASSERT_TRUE(DialogInput(*dialog_).Click(button));
    }
    Json::Value Read(const std::string& mode, const std::string& path) {
        return RunExportReader(mode, path, Exe("reader.json"));
    }
    std::string FileText(const std::string& path) {
        std::string text;
        platform::ReadFile(path, text);
        return text;
    }
};

TEST_F(HistoryExportTest, CsvKeepsAwkwardJobNamesAndDisarmsFormulas) {
    AddJobs({PrintRecord("2026-03-01 08:00:00", "a,b", 1), PrintRecord("2026-03-01 09:00:00", "x\"y", 2),
             PrintRecord("2026-03-01 10:00:00", "two\nlines", 3), PrintRecord("2026-03-01 11:00:00", "=1+1", 4),
             PrintRecord("2026-03-01 12:00:00", "海报", 5)});
    Open(kPrintHistoryKind);
    const std::string path = Exe("jobs.csv");
    Export(CPrintHistoryDlg::IDC_EXPORT_CSV, path);
    const Json::Value csv = Read("csv", path);
    ASSERT_TRUE(csv.isObject());
    EXPECT_TRUE(csv["bom"].asBool());
    EXPECT_TRUE(csv["crlf"].asBool());
    const Json::Value& rows = csv["rows"];
    ASSERT_EQ(rows.size(), 6u);
    // Every line ends with a comma: the reader sees one empty field after the last column.
    ASSERT_EQ(rows[0].size(), 11u);
    EXPECT_EQ(rows[0][0].asString(), "ID");
    const char* names[] = {"海报", "'=1+1", "two\nlines", "x\"y", "a,b"};
    for (Json::ArrayIndex i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 11u) << i;
        EXPECT_EQ(rows[i][0].asString(), std::to_string(i));
        EXPECT_EQ(rows[i][2].asString(), names[i - 1]);
        EXPECT_EQ(rows[i][10].asString(), "");
    }
    EXPECT_EQ(rows[1][5].asString(), "5.000000");  // numbers are not touched
}

TEST_F(HistoryExportTest, EnglishPrintHeaderLineIsExact) {
    Open(kPrintHistoryKind);
    const std::string path = Exe("header.csv");
    Export(CPrintHistoryDlg::IDC_EXPORT_CSV, path);
    const std::string text = FileText(path);
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "ID,Date,Task,Pass,Cancel,Print Area,Print Length,Finish/Total,Time consuming(h),Ink consumption(mL),\r\n"
              "1,暂无打印记录,,,,,,,,,\r\n");
}

TEST(HistoryCsvField, QuotesAndPrefixesOnlyWhatNeedsIt) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", "plain"},      {"-5", "-5"},           {"+3", "+3"},           {"1.500000", "1.500000"},
        {"-a", "'-a"},           {"@SUM(A1)", "'@SUM(A1)"}, {"+1+2", "'+1+2"},    {"=a,b", "\"'=a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"cr\rhere", "\"cr\rhere\""},    {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST_F(HistoryExportTest, CsvNameGetsItsExtensionAndASecondExportReplacesTheFirst) {
    AddJobs({PrintRecord("2026-03-01 08:00:00", "one"), PrintRecord("2026-03-05 08:00:00", "two")});
    Open(kPrintHistoryKind);
    Export(CPrintHistoryDlg::IDC_EXPORT_CSV, Exe("report"));
    ASSERT_TRUE(platform::IsFile(Exe("report.csv")));
    EXPECT_FALSE(platform::IsFile(Exe("report")));
    ASSERT_EQ(Read("csv", Exe("report.csv"))["rows"].size(), 3u);
    DialogInput input(*dialog_);
    ASSERT_TRUE(input.PickDate(CPrintHistoryDlg::IDC_START_DATE, DialogDateTime{2026, 3, 5, 9, 0, 0}));
    ASSERT_TRUE(input.PickDate(CPrintHistoryDlg::IDC_END_DATE, DialogDateTime{2026, 3, 6, 9, 0, 0}));
    ASSERT_TRUE(input.Click(CPrintHistoryDlg::IDC_SEARCH));
    Export(CPrintHistoryDlg::IDC_EXPORT_CSV, Exe("report.csv"));
    const Json::Value rows = Read("csv", Exe("report.csv"))["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][2].asString(), "two");
}

TEST_F(HistoryExportTest, SaveDialogProposesATimedNameWithTheSkinHeldOff) {
    Open(kPrintHistoryKind);
    script_.AnswerFile(std::nullopt);
    ASSERT_TRUE(DialogInput(*dialog_).Click(CPrintHistoryDlg::IDC_EXPORT_CSV));
    script_.AnswerFile(std::nullopt);
    ASSERT_TRUE(DialogInput(*dialog_).Click(CPrintHistoryDlg::IDC_EXPORT_EXCEL));
    std::vector<FilePromptRequest> asked;
    for (const auto& shown : script_.Shown())
        if (shown.kind == ShownPrompt::Kind::File) asked.push_back(shown.file);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(std::regex_match(platform::Utf16ToUtf8(asked[0].path),
                                 std::regex(R"(_\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d-\d{3}\.csv)")));
    EXPECT_TRUE(std::regex_match(platform::Utf16ToUtf8(asked[1].path),
                                 std::regex(R"(_\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d-\d{3}\.xlsx)")));
    const char16_t csvFilter[] = u"csv files(*.csv)\0*.csv\0";
    const char16_t xlsxFilter[] = u"xlsx files(*.xlsx)\0*.xlsx\0";
    EXPECT_EQ(asked[0].filter, std::u16string(csvFilter, std::size(csvFilter) - 1));
    EXPECT_EQ(asked[1].filter, std::u16string(xlsxFilter, std::size(xlsxFilter) - 1));
    EXPECT_EQ(asked[0].kind, FilePromptRequest::Kind::Save);
    EXPECT_TRUE(asked[0].confirmOverwrite);
    EXPECT_EQ(script_.skinSuspendedAtAsk, (std::vector<bool>{true, true}));
    // Cancelled: nothing written, nothing said.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HistoryExportTest, UnwritableTargetIsReportedAndSuccessSaysWhere) {
    Open(kPrintHistoryKind);
    const std::string bad = Exe("no/such/folder/out.csv");
    Export(CPrintHistoryDlg::IDC_EXPORT_CSV, bad);
    const std::string badBook = Exe("no/such/folder/out.xlsx");
    Export(CPrintHistoryDlg::IDC_EXPORT_EXCEL, badBook);
    const std::string good = Exe("out.csv");
    Export(CPrintHistoryDlg::IDC_EXPORT_CSV, good);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, platform::Utf8ToUtf16("Export failed: " + bad));
    EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, platform::Utf8ToUtf16("Export failed: " + badBook));
    EXPECT_EQ(boxes[2].text, platform::Utf8ToUtf16("Exported to " + good));
    EXPECT_EQ(boxes[2].flags & 0xF0, MB_ICONINFORMATION);
}

TEST_F(HistoryExportTest, WorkbookHoldsNumberColumnsAndTheirTotals) {
    PrintHistoryRecord first = PrintRecord("2026-03-01 08:00:00", "海报一", 1.5);
    first.length = 2;
    first.hours = 0.25;
    first.bigDrops = 1e6;
    PrintHistoryRecord second = PrintRecord("2026-03-01 09:00:00", "b", 2.0);
    second.copiesDone = 3;
    second.copiesTotal = 4;
    AddJobs({first, second});
    Open(kPrintHistoryKind, DialogLanguage::Chinese);
    const std::string path = Exe("book.xlsx");
    Export(CPrintHistoryDlg::IDC_EXPORT_EXCEL, path);
    const Json::Value book = Read("xlsx", path);
    ASSERT_TRUE(book.isObject());
    ASSERT_EQ(book["sheets"].size(), 1u);
    EXPECT_EQ(book["sheets"][0].asString(), "sheet1");
    const Json::Value& cells = book["cells"];
    auto text = [&](const char* ref) { return cells[ref][0].asString() == "s" ? cells[ref][1].asString() : "<not text>"; };
    auto number = [&](const char* ref) { return cells[ref][0].asString() == "n" ? cells[ref][1].asDouble() : -1.0; };
    EXPECT_EQ(text("A1"), "ID");
    EXPECT_EQ(text("B1"), "时间");
    EXPECT_EQ(text("J1"), "耗墨量(mL)");
    EXPECT_EQ(text("A2"), "1");
    EXPECT_EQ(text("C2"), "b");
    EXPECT_EQ(text("C3"), "海报一");
    EXPECT_EQ(text("D2"), "0");  // pass count stays text
    EXPECT_EQ(text("H2"), "3.00/4.00");
    EXPECT_DOUBLE_EQ(number("F2"), 2.0);
    EXPECT_DOUBLE_EQ(number("G3"), 2.0);
    EXPECT_DOUBLE_EQ(number("I3"), 0.25);
    EXPECT_DOUBLE_EQ(number("J3"), 0.01);
    EXPECT_EQ(text("A4"), "合计");
    EXPECT_DOUBLE_EQ(number("F4"), 3.5);
    EXPECT_DOUBLE_EQ(number("G4"), 2.0);
    EXPECT_DOUBLE_EQ(number("I4"), 0.25);
    EXPECT_DOUBLE_EQ(number("J4"), 0.01);
    EXPECT_FALSE(cells.isMember("A5"));
}

TEST_F(HistoryExportTest, WorkbookOfTheEmptyListHasZerosAndTotals) {
    Open(kPrintHistoryKind);
    Export(CPrintHistoryDlg::IDC_EXPORT_EXCEL, Exe("report"));
    ASSERT_TRUE(platform::IsFile(Exe("report.xlsx")));
    const Json::Value cells = Read("xlsx", Exe("report.xlsx"))["cells"];
    EXPECT_EQ(cells["A2"][0].asString(), "s");
    EXPECT_EQ(cells["A2"][1].asString(), "1");
    EXPECT_EQ(cells["B2"][1].asString(), "暂无打印记录");
    for (const char* ref : {"F2", "G2", "I2", "J2", "F3", "G3", "I3", "J3"}) {
        EXPECT_EQ(cells[ref][0].asString(), "n") << ref;
        EXPECT_EQ(cells[ref][1].asDouble(), 0.0) << ref;
    }
    EXPECT_EQ(cells["A3"][1].asString(), "合计");
}

TEST_F(HistoryExportTest, TemplateBesideTheProgramGivesItsFirstSheetAndStaysUnchanged) {
    ASSERT_TRUE(Read("make-template", Exe("T")).isObject());
    const std::string before = FileText(Exe("T"));
    AddJobs({PrintRecord("2026-03-01 08:00:00", "job", 1.5)});
    Open(kPrintHistoryKind);
    Export(CPrintHistoryDlg::IDC_EXPORT_EXCEL, Exe("from-template.xlsx"));
    const Json::Value book = Read("xlsx", Exe("from-template.xlsx"));
    ASSERT_TRUE(book.isObject());
    ASSERT_EQ(book["sheets"].size(), 1u);
    EXPECT_EQ(book["sheets"][0].asString(), "报表 Report");
    const Json::Value& cells = book["cells"];
    EXPECT_EQ(cells["M1"][1].asString(), "公司抬头");
    EXPECT_EQ(cells["M20"][1].asString(), "inline");
    EXPECT_EQ(cells["L20"][0].asString(), "n");
    EXPECT_EQ(cells["L20"][1].asDouble(), 42.5);
    EXPECT_FALSE(cells.isMember("A2000000"));  // a cell no sheet can hold is dropped, not the export
    // The export writes over the template's cells where they meet.
    EXPECT_EQ(cells["A2"][1].asString(), "1");
    EXPECT_EQ(cells["C2"][1].asString(), "job");
    EXPECT_EQ(cells["F3"][1].asDouble(), 1.5);
    EXPECT_EQ(FileText(Exe("T")), before);
}

TEST_F(HistoryExportTest, TemplateThatIsNoWorkbookIsLeftAloneForANewSheet) {
    const std::string junk = "PK\x03\x04 not really a workbook";
    ASSERT_TRUE(platform::WriteFile(Exe("T"), junk.data(), junk.size()));
    Open(kWarnHistoryKind);
    Export(CPrintHistoryDlg::IDC_EXPORT_EXCEL, Exe("junk.xlsx"));
    const Json::Value book = Read("xlsx", Exe("junk.xlsx"));
    ASSERT_TRUE(book.isObject());
    EXPECT_EQ(book["sheets"][0].asString(), "sheet1");
    EXPECT_EQ(book["cells"]["C1"][1].asString(), "Warn");
    EXPECT_EQ(FileText(Exe("T")), junk);
}

TEST(HistoryXlsxNumbers, LeadingNumberOfACell) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1.500000", 1.5}, {"-5", -5}, {"3.00/4.00", 3}, {"暂无打印记录", 0}, {"", 0}, {" 7x", 7}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace historyview_test
