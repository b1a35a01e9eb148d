// A whole job on a simulated board with FullFlag flow control, as the operator watches it: the
// progress in the window and on the panel follows the passes fired, the pause button is there
// while they fire, and the pass thread counts the printed area and sprays every span of passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "WholeJobRig.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "history/HistoryPaths.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/TextCodec.h"
#include "platform/os/Files.h"
#include "tests/history/PythonReader.h"

namespace quenlotest {
namespace {

constexpr uint32_t kRows = 6000;  // eight passes
constexpr int kPasses = 8;

class QuenloJobProgress : public WholeJobRig {
protected:
    struct Sample {
        size_t fired;
        double fraction;   // the window's progress value
        int panelPercent;  // -1: the panel shows none
        bool pauseEnabled;
        double area;
    };

    // The window with its skin (the toolbar), its threads, the panel's status step and every
    // link up; the boards report FullFlag support, so jobs use FullFlag flow control.
    void StartWindow()
    {
        WriteExeFile("board.txt", "1");
        WriteExeFile("printerdef.txt", "A_B_1H_1G");
        StartBoards(1, MainBoardImage(1));
        window_ = MakeWindow();
        std::string error;
        ASSERT_TRUE(window_->CreateMainWindow(&error)) << error;
        window_->StartWindowThreads();
        window_->StartSupervisionThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        ASSERT_TRUE(ApplyWorkPrinterSettingsOnceHeadsReported());
        std::vector<std::string> changes;
        for (int i = 0; i < 16; ++i)
            window_->Store().SetParam("m_ink_sequence" + std::to_string(i), i % 4, changes);
        window_->Config().SetRipCacheJob(false);
        ASSERT_TRUE(platform::MakeDirs(Exe("hot")));
        // The links' first link-up is the start, not a reconnection: no configuration re-read.
        for (Cwinpcap* link : window_->Links().Boards())
            link->TakeLinkUpEvent();
        window_->SetUiReady();
        window_->StartStatusUiThread();
    }
    bool PauseEnabled()
    {
        std::lock_guard<platform::ui::ModelLock> guard(window_->Window().Lock());
        platform::ui::UiControl* pause = window_->Window().FindControl(u"Toolbar_Pause");
        return pause != nullptr && pause->IsEnabled();
    }
    // The percentage on the panel's first line ("打印:NN%").
    int PanelPercent()
    {
        const std::string line = sims_[0]->PanelLine(0x80);
        const size_t percent = line.find('%');
        if (percent == std::string::npos) return -1;
        size_t from = percent;
        while (from > 0 && line[from - 1] >= '0' && line[from - 1] <= '9') --from;
        return from == percent ? -1 : std::stoi(line.substr(from, percent - from));
    }
    // Samples every 5 ms until the job has ended.
    std::vector<Sample> Watch()
    {
        std::vector<Sample> samples;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until) {
            samples.push_back({sims_[0]->FiredPasses(), window_->Progress().GetFraction(), PanelPercent(),
                               PauseEnabled(), window_->GetPrintedArea()});
            if (window_->PrintThreadStartCount() == 1 && window_->State().printJobRunning.load() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return samples;
    }
    static std::string Timeline(const std::vector<Sample>& samples)
    {
        std::string text;
        std::string last;
        for (const Sample& s : samples) {
            char line[160];
            std::snprintf(line, sizeof line, "fired %zu fraction %.3f panel %d pause %d area %.6f\n", s.fired,
                          s.fraction, s.panelPercent, int(s.pauseEnabled), s.area);
            if (line != last) text += line;
            last = line;
        }
        return text;
    }
    std::string Shown()
    {
        std::string text;
        for (const auto& s : script_.Shown()) text += platform::Utf16ToUtf8(s.box.text) + "\n";
        return text + DayLog().substr(DayLog().size() > 3000 ? DayLog().size() - 3000 : 0);
    }
    std::string DayLog() const { return ReadTextFile(GetDayLogPath()); }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

// Progress in the window and on the panel rises with the passes the board fires (never far ahead
// of them), and "暂停" can be clicked while they fire.
TEST_F(QuenloJobProgress, ProgressRisesWithTheFiredPassesAndPauseStaysEnabled)
{
    // What the operator sees between passes is the point: the machine's own pass pace.
    boardTimeScale_ = 1;
    StartWindow();
    ASSERT_TRUE(StartPrnJob("progress", Shape(kRows)));
    const std::vector<Sample> samples = Watch();
    ASSERT_TRUE(window_->HasFullFlag()) << Shown();
    ASSERT_EQ(sims_[0]->FiredPasses(), size_t(kPasses)) << Timeline(samples);

    double lastFraction = 0;
    bool windowBetween = false, panelBetween = false;
    for (const Sample& s : samples) {
        EXPECT_GE(s.fraction, lastFraction) << Timeline(samples);
        lastFraction = s.fraction;
        // The routine keeps at most a queued pass ahead of the fired ones (and the pass in hand).
        EXPECT_LE(s.fraction * kPasses, double(s.fired) + 2.0) << Timeline(samples);
        windowBetween = windowBetween || (s.fraction > 0 && s.fraction < 1);
        panelBetween = panelBetween || (s.panelPercent > 0 && s.panelPercent < 100);
        // From the second fired pass until the last two are under way the job can be paused.
        if (s.fired >= 2 && s.fired + 2 < size_t(kPasses)) {
            EXPECT_TRUE(s.pauseEnabled) << "fired " << s.fired << "\n" << Timeline(samples);
        }
    }
    EXPECT_TRUE(windowBetween) << Timeline(samples);
    EXPECT_TRUE(panelBetween) << Timeline(samples);
    EXPECT_GE(lastFraction, 0.75) << Timeline(samples);
}

// With FullFlag flow control the pass thread sprays before every second pass of direction 1 and
// counts the printed area, which the running history record takes over.
TEST_F(QuenloJobProgress, FullFlagPassThreadSpraysOnItsSpanAndCountsTheArea)
{
    StartWindow();
    std::vector<std::string> changes;
    window_->Store().SetParam("m_auto_clean", 1, changes);
    window_->Store().SetParam("m_auto_clean_mode", 1, changes);
    window_->Store().SetParam("m_auto_clean_pass_span", 2, changes);
    window_->Store().SetParam("pallet_height", 300, changes);  // the spray checks the stack left its origin
    // The flash spray refuses to run in the program's first seconds.
    ASSERT_TRUE(Eventually([&] { return window_->GetSecondsSinceStart() > 7; }, 30));
    ASSERT_TRUE(StartPrnJob("sprayed", Shape(kRows)));
    const std::vector<Sample> samples = Watch();
    ASSERT_TRUE(window_->HasFullFlag()) << Shown();
    ASSERT_EQ(sims_[0]->FiredPasses(), size_t(kPasses)) << Timeline(samples) << Shown();

    const std::string log = DayLog();
    const int sprays = Count(log, "打印中自动闪喷");
    EXPECT_GE(sprays, 2) << Timeline(samples);
    EXPECT_LE(sprays, kPasses / 2);
    EXPECT_EQ(int(sims_[0]->SprayCommands().size()) >= sprays, true) << sims_[0]->SprayCommands().size();

    double maxArea = 0;
    for (const Sample& s : samples) maxArea = std::max(maxArea, s.area);
    // 64 px at 360 dpi wide, 6000 rows at 600 dpi long: about 0.0116 m² in all.
    EXPECT_GT(maxArea, 0.0) << Timeline(samples);
    EXPECT_LT(maxArea, 0.02);
    const Json::Value out = ReadWithPython("print", GetPrintHistoryFolder() + kPrintHistoryFileName, Exe("out.json"));
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_GT(out["records"][0]["area"].asDouble(), 0.0);
}

// The window's step fine-tune field is renamed to the fine-tune setting the job's step
// computation used, so it edits that setting.
TEST_F(QuenloJobProgress, StepFineTuneFieldFollowsTheSettingTheJobUsed)
{
    StartWindow();
    ASSERT_TRUE(StartPrnJob("step", Shape(2400)));
    ASSERT_TRUE(JobEnds(1)) << Shown();
    const std::string key = window_->GetStepFineTuneKey();
    ASSERT_EQ(key.rfind("m_step_fine_turn", 0), 0u) << key;
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<platform::ui::ModelLock> guard(window_->Window().Lock());
        return window_->Window().FindControl(platform::Utf8ToUtf16(key)) != nullptr &&
               window_->Window().FindControl(u"step_fine_turn") == nullptr;
    }, 10));
}

}  // namespace
}  // namespace quenlotest
