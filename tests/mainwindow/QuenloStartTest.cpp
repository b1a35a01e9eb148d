// What the main window's construction leaves behind (folders, files, lists, start values) and what
// the configuration read hands to the window's own steps (RIP queue, canvas, job label).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QuenloFixture.h"
#include "common/FileIO.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"

namespace quenlotest {
namespace {

using QuenloStart = QuenloTest;

TEST_F(QuenloStart, FatalErrorCodesComeFromTheFileOrTheBuiltInList)
{
    struct Case {
        const char* file;  // nullptr: no file
        std::vector<int> codes;
    };
    const Case cases[] = {
        {nullptr, {2, 3, 4, 6, 11, 12}}, {"", {2, 3, 4, 6, 11, 12}}, {"\r\n", {2, 3, 4, 6, 11, 12}},
        {"5,7", {5, 7}},                 {"5,7\r\n", {5, 7}},         {" 8, 9,", {8, 9}},
        {"13", {13}},                    {"x,4", {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "missing");
        std::remove(Exe("fatal_error.txt").c_str());
        if (c.file) WriteExeFile("fatal_error.txt", c.file);
        window_ = MakeWindow();
        EXPECT_EQ(window_->GetFatalErrorCodes(), c.codes);
        window_.reset();
    }
}

TEST_F(QuenloStart, ConstructionMakesItsFoldersAndFilesAndStartValues)
{
    for (int day = 1; day <= 14; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "Log/_2020-01-%02d.txt", day);
        WriteExeFile(name, "old");
    }
    WriteExeFile("Log/error.txt", "kept");
    window_ = MakeWindow();

    EXPECT_TRUE(platform::IsDirectory(Exe("wave_temp")));
    for (const char* folder : {"temp", "temp/Voltage", "temp/Wfm", "temp/PrintHistory"})
        EXPECT_TRUE(platform::IsDirectory(Data(folder))) << folder;
    EXPECT_EQ(ReadTextFile(Exe("exe_name.txt")), GetExeFileName());
    EXPECT_EQ(window_->GetTempRipFilePath(), Exe("temp/tem.rip"));

    // The day logs: the newest eleven stay (today's among them), "error.txt" too.
    std::vector<std::string> logs;
    ListFolder(Exe("Log"), logs);
    int dated = 0;
    for (const std::string& path : logs) dated += path.find("/_20") != std::string::npos ? 1 : 0;
    EXPECT_EQ(dated, 11);
    EXPECT_TRUE(FileExists(Exe("Log/error.txt")));
    EXPECT_FALSE(FileExists(Exe("Log/_2020-01-04.txt")));
    EXPECT_TRUE(FileExists(Exe("Log/_2020-01-05.txt")));

    // No printer types: the canvas has the four colour names.
    EXPECT_EQ(window_->Canvas().m_colorNames, (std::vector<CString>{u"Y", u"M", u"C", u"K"}));
    EXPECT_EQ(window_->Canvas().m_overlapCount, 30);
    EXPECT_EQ(window_->GetPatternHeadCount(), 4);
    EXPECT_EQ(window_->GetTotalHeadCount(), 8);
    EXPECT_EQ(window_->State().paperErrorTime.load(), 8);
    EXPECT_EQ(window_->State().statusLoopEnabled.load(), 1);
    EXPECT_EQ(window_->Links().GetMissedCycles(), 100);  // lost until every board was heard
    EXPECT_TRUE(window_->Config().IsRipCacheJob());
    EXPECT_EQ(window_->Config().GetLedLineCount(), 2);
    EXPECT_TRUE(window_->IsPaperPresent());
    std::thread::id uiThread;
    ui_->Loop().Send([&] { uiThread = std::this_thread::get_id(); });
    EXPECT_EQ(window_->GetUiThreadId(), uiThread);  // built on another thread
    // The cleaning names were loaded; asking past either end gives an empty name.
    const std::vector<std::string>& english = window_->Cleaning().GetProcedureNames(true);
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(window_->GetCleanProcedureName(1, 0), english[0]);
    EXPECT_EQ(window_->GetCleanProcedureName(0, 0), window_->Cleaning().GetProcedureNames(false)[0]);
    for (auto [list, index] : {std::pair{2, 0}, {-1, 0}, {1, -1}, {1, int(english.size())}})
        EXPECT_EQ(window_->GetCleanProcedureName(list, index), "") << list << " " << index;
    EXPECT_NE(window_->GetInkBaseline(), nullptr);
    EXPECT_NE(window_->Downloader(), nullptr);
}

TEST_F(QuenloStart, TheReadHandsTheRipQueueTheCanvasAndTheLabelTheirSettings)
{
    WriteExeFile("board.txt", "2");
    WriteExeFile("printerdef.txt", "A_B_2H_1G_Y_M_C_K;X_Y_4H_8C1G_Y_M_C_K_LC_LM_W_V");
    ASSERT_TRUE(platform::MakeDir(Data("temp")));
    ASSERT_TRUE(WriteBinaryFile(Data("temp/config"), "1$0$0$0$0$1$abc$def$xyz$0$0$", 29));
    std::vector<uint8_t> image = MainBoardImage(2);
    SetSetting(image, "m_printer_type", 1);
    SetSetting(image, "m_x_print_Resolution", 1);
    StartBoards(2, image);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));

    // Something else stands in the queue's settings until the read has run.
    RipDataQueue::ReceiverConfig stale;
    stale.xPrintResolution = 1;
    stale.groupCount = 7;
    stale.colourCount = 1;
    stale.jobFilePath = "stale";
    window_->RipQueue().Configure(stale);

    window_->LoadConfiguration();
    window_->Config().JoinStartupChecks();
    ASSERT_EQ(window_->Config().GetProgress(), 100.0);

    CParamStore& store = window_->Store();
    const RipDataQueue::ReceiverConfig config = window_->RipQueue().GetConfig();
    MachineState& state = window_->State();
    EXPECT_EQ(static_cast<void*>(config.printingFlag), static_cast<void*>(&state.printJobRunning));
    EXPECT_EQ(static_cast<void*>(config.patternFlag), static_cast<void*>(&state.patternJob));
    EXPECT_EQ(config.xPrintResolution, 720);
    EXPECT_EQ(config.colourCount, 8);
    EXPECT_EQ(config.printerType8C1G, 1);
    EXPECT_EQ(config.groupCount, store.GetGroupCount());
    EXPECT_EQ(config.jobFilePath, Exe("temp/tem.rip"));

    // The canvas step of the work printer and the label caption of the switch file.
    const CDrawCanvas& canvas = window_->Canvas();
    EXPECT_EQ(canvas.m_is8C1G, 1);
    EXPECT_EQ(canvas.m_headCount, store.GetWorkHeadCount());
    EXPECT_EQ(canvas.m_colorNames, store.GetColorNames());
    EXPECT_EQ(canvas.m_caption, u"abc   def   xyz");
    EXPECT_FALSE(window_->Config().IsRipCacheJob());
    EXPECT_TRUE(script_.Shown().empty());
}

}  // namespace
}  // namespace quenlotest
