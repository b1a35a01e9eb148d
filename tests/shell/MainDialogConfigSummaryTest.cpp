// The printer-type text of the main dialog's title.
#include <gtest/gtest.h>

#include "mainwindow/CQuenlo.h"
#include "operations/settings/MachineGetters.h"
#include "operations/supervision/PassCommandLoop.h"
#include "shell/ConfigSummary.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace {

// Checks the text the main dialog shows as printer type, from plain fields to the finished line.
// FormatConfigSummary turns a ConfigSummaryFields into labelled parts, and FormatPrinterTypeText
// puts the machine name and work printers before them. The tests start from one two-board sample
// and compare the whole line or single parts in English and Chinese. The last test reads the
// summary from a real window with a simulated board, where the step pass entry depends on the
// latest pass step.
ConfigSummaryFields TwoBoards()
{
    ConfigSummaryFields f;
    f.vsdName = "VSD3";
    // Rounded to the nearest whole number: 2.7 appears as "Wave:3".
    f.pointType = 2.7;
    f.headBoardVersion = "0A12";
    // Cut, unlike the wave value: 4.9 appears as 4, and likewise 35.6 as 35 and 21.8 as 21.
    f.heightCorrection = 4.9;
    f.featherWidth = 35.6;
    f.passWait = 120;
    f.voltage = 21.8;
    f.passCountText = "Nomal;";
    f.softwareVersion = "FB1073";
    f.boardCount = 2;
    return f;
}

TEST(ConfigSummaryTest, EnglishTwoBoardsFieldByField)
{
    const std::string text = FormatPrinterTypeText("K3-8H", "", FormatConfigSummary(TwoBoards(), true), true);
    EXPECT_EQ(text,
              "K3-8H"
              "     VSD3"
              "     Wave:3"
              "     HB:0A12"
              "     H:4"
              "     Feather:35%"
              "     Pass Wait:120ms"
              "     Voltage:21"
              "          Step pass:Nomal;"
              "     FB1073"
              "     Network port count:2"
              "     Single ink stack");
}

TEST(ConfigSummaryTest, ValueEdges)
{
    struct Case {
        const char* what;
        void (*change)(ConfigSummaryFields&);
        const char* expected;
    };
    // Several expected texts include their neighbours, which pins the part's place as well as its
    // wording. The height case gives -2.7: cutting toward zero yields -2, where rounding down
    // would yield -3.
    const Case cases[] = {
        {"feather capped", [](ConfigSummaryFields& f) { f.featherWidth = 150; }, "     Feather:100%"},
        {"H toward zero", [](ConfigSummaryFields& f) { f.heightCorrection = -3.2 + 0.5; }, "     H:-2     "},
        {"mirror", [](ConfigSummaryFields& f) { f.mirror = true; }, "     Voltage:21     Mirror          Step"},
        {"error", [](ConfigSummaryFields& f) { f.boardError = true; }, "FB1073     Error     Network"},
        {"single motion", [](ConfigSummaryFields& f) { f.singleMotion = true; },
         ":2     Single motion          Single ink stack"},
        {"double stack", [](ConfigSummaryFields& f) { f.doubleInkStack = true; }, "     Double ink stack"},
        {"AC last", [](ConfigSummaryFields& f) { f.acFlag = true; }, "Single ink stack     AC"},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps one change from leaking into the next.
        ConfigSummaryFields f = TwoBoards();
        c.change(f);
        EXPECT_NE(FormatConfigSummary(f, true).find(c.expected), std::string::npos) << c.what;
    }
    // The search is case-sensitive, so the "ac" in "stack" does not match.
    EXPECT_EQ(FormatConfigSummary(TwoBoards(), true).find("AC"), std::string::npos);
}

TEST(ConfigSummaryTest, ChineseLabelsAndWorkPrinters)
{
    const std::string summary = FormatConfigSummary(TwoBoards(), false);
    EXPECT_NE(summary.find("     波形:3     头板:0A12     高度:4     羽化:35%     Pass等待:120ms     电压:21"),
              std::string::npos);
    EXPECT_NE(summary.find("     网口数量:2     单墨栈"), std::string::npos);
    // An empty summary isolates the work printers part, which is set off by three spaces, not the
    // summary's five.
    EXPECT_EQ(FormatPrinterTypeText("K3", "1-4", "", false), "K3   工作喷头:1-4");
    EXPECT_EQ(FormatPrinterTypeText("K3", "1-4", "", true), "K3   Work Printers:1-4");
}

TEST(ConfigSummaryTest, LoggedHeadEndsAtTheVersion)
{
    const std::string head = FormatConfigSummaryHead(TwoBoards(), true);
    // Five spaces and the six characters of "FB1073" make 11.
    EXPECT_EQ(head.substr(head.size() - 11), "     FB1073");
    // rfind from position 0 can match only at the start, so this tests that the head is a prefix
    // of the full summary.
    EXPECT_EQ(FormatConfigSummary(TwoBoards(), true).rfind(head, 0), 0u);
}

class ConfigSummaryOnWindow : public quenlotest::QuenloTest {};

// "步进Pass" names the step calibration entry the pass step chose last, not always the first.
TEST_F(ConfigSummaryOnWindow, StepPassNamesTheEntryThePassStepChose)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    _Message* settings = window_->Store().FindMessage("EEPROM设置");
    ASSERT_NE(settings, nullptr);
    // Gives the entries distinct values, 100 for entry 0 up to 1200 for entry 11, so their texts
    // can be told apart.
    for (int k = 0; k < 12; ++k)
        window_->Messages().GetCodec()->setValue(settings, "m_step_nozzle_number" + std::to_string(k), 100.0 * (k + 1));
    const std::string first = "步进Pass:" + FormatPassCountText(window_->Store(), 0);
    const std::string fourth = "步进Pass:" + FormatPassCountText(window_->Store(), 3);
    // With equal texts, the two searches below could not show that the entry changed.
    ASSERT_NE(first, fourth);
    EXPECT_NE(GetConfigSummaryText(*window_).find(first), std::string::npos) << GetConfigSummaryText(*window_);
    // A step of 390 leads to entry 3, whose value is 400; before this call the summary names entry
    // 0.
    window_->PassLoop().ComputePassStep(390, false);
    EXPECT_NE(GetConfigSummaryText(*window_).find(fourth), std::string::npos) << GetConfigSummaryText(*window_);
}

}  // namespace
