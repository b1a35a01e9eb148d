// The windowed start-up with the real main window over veth: boardsim programs answer on raw
// sockets in the board namespace, the main dialog's timers run on a fake clock so the link wait is
// measured, not slept.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "tests/common/ProgramFolderFixture.h"

#if defined(BOARDSIM_PROGRAM) && defined(ZORVIK_HAVE_APP_STARTUP)
#include "app/ApplicationStartup.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/startup/StartupConfig.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/Clock.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/CQuenloDialogServices.h"
#include "shell/CQuenloMFCDlg.h"
#include "tests/BuildPaths.h"

namespace {

using State = CQuenloMFCDlg::StartupState;
constexpr const char* kPrinterType = "Sim_S1_1H_1G_Y_M_C_K";
constexpr const char16_t* kOfflineQuestion = u"Connect the board failure, whether in offline mode to open?";

// Moves a fake clock on by itself (10 ms per real millisecond) while it lives: for waits that the
// UI thread measures on the tick count inside a single timer tick.
class ClockRunner {
public:
    explicit ClockRunner(platform::FakeClock& clock)
        : thread_([this, &clock] {
              while (!stop_.load()) {
                  clock.Advance(10);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~ClockRunner()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class StartupDialogVeth : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ProgramFolderTest::SetUp();
        // English: the blank boards' stored language then asks for nothing after the read.
        WriteFile("Language.ini", std::string("\x09\x04\x00\x00", 4));
        WriteFile("printerdef.txt", kPrinterType);
        // Started near the real tick count, so handing the threads back to it is a small step.
        clock_ = std::make_unique<platform::FakeClock>(platform::SystemClock().SteadyMillis());
        platform::SetClock(clock_.get());
        loop_ = std::make_unique<platform::ui::PlainUiLoop>(clock_.get());
        prompts_ = std::make_unique<platform::ui::UiPrompts>(*loop_, answers_);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        EndProgram();
        platform::SetClock(nullptr);
        prompts_.reset();
        loop_.reset();
        g_englishMode = false;
        ProgramFolderTest::TearDown();
    }

    void WriteFile(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteBinaryFile(Exe(name), bytes.data(), int32_t(bytes.size())));
    }
    // Board k answers on the board end of the one veth pair all boards share, or stays silent.
    pid_t SpawnBoard(int k, bool silent)
    {
        std::vector<std::string> argv = {BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(0), "--board-byte",
                                         std::to_string(k), "--status-ms", "20"};
        if (silent) argv.push_back("--silent");
        return net_->SpawnInBoardNamespace(argv);
    }
    void StartBoards(int n, int silentBoard = -1)
    {
        WriteFile("board.txt", std::to_string(n));
        net_ = std::make_unique<VethNetwork>(1);
        ASSERT_TRUE(net_->ok()) << net_->error();
        boards_.clear();
        for (int k = 0; k < n; ++k) {
            boards_.push_back(SpawnBoard(k, k == silentBoard));
            ASSERT_GT(boards_.back(), 0);
        }
    }
    // The program's start-up on the main dialog, as the windowed program runs it.
    void OpenDialog()
    {
        exitCode_.reset();
        logStart_ = ReadTextFile(GetDayLogPath()).size();
        ApplicationStartup::Options options;
        const std::string adapter = net_->PcAdapter(0);
        options.setupLinks = [adapter](BoardLinkSet& links) {
            links.SetAdapterSource([adapter] { return std::vector<std::string>{adapter}; });
            links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
        };
        options.settleWaits = false;
        options.loop = loop_.get();
        options.prompts = prompts_.get();
        app_ = std::make_unique<ApplicationStartup>(options);
        ASSERT_EQ(app_->Prepare(), ApplicationStartup::Result::Ready);
        shown_ = false;
        dialog_ = std::make_unique<CQuenloMFCDlg>(*loop_, *prompts_, app_->GetLanguage(),
                                                  [this](CQuenloMFCDlg& d) -> MainDialogServices* {
                                                      app_->BuildMainWindowParts(d.GetSafeHwnd());
                                                      app_->StartBoardLinks();
                                                      services_ = std::make_unique<CQuenloDialogServices>(
                                                          *app_->Window(), [this](bool show) { shown_ = show; });
                                                      return services_.get();
                                                  });
        ASSERT_TRUE(dialog_->Create()) << dialog_->GetLastError();
        dialog_->ShowWindow(platform::ui::SW_SHOW);
        dialog_->CreateMainWindow();
    }
    void EndProgram()
    {
        // The dialog parks and writes when it goes: on the real tick count, whatever the fake says.
        platform::SetClock(nullptr);
        dialog_.reset();
        services_.reset();
        if (app_) app_->Shutdown();
        app_.reset();
        net_.reset();
        platform::SetClock(clock_.get());
    }
    // Moves the fake clock in timer periods and runs what is due; the links keep real time.
    void Run(uint64_t millis)
    {
        for (uint64_t t = 0; t < millis; t += CQuenloMFCDlg::kStartupPeriodMs) {
            clock_->Advance(CQuenloMFCDlg::kStartupPeriodMs);
            loop_->RunPending();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // Waits in real time with the fake clock standing, the loop served.
    template <class Pred>
    bool Serve(Pred pred, double seconds)
    {
        return WaitFor([&] {
            loop_->RunPending();
            return pred();
        }, seconds);
    }
    bool LinkUp(int k) const { return app_->Window()->Links().Board(k)->IsConnected() != 0; }
    int Bar() const
    {
        return dialog_->GetDlgItemAs<platform::ui::ProgressControl>(CQuenloMFCDlg::kBarId)->GetPos();
    }
    std::string Title() const { return platform::Utf16ToUtf8(dialog_->GetWindowText()); }
    // Logged since the dialog opened (an earlier program's end is in the same day log).
    bool Logged(const std::string& text) const
    {
        return ReadTextFile(GetDayLogPath()).find(text, logStart_) != std::string::npos;
    }

    std::unique_ptr<platform::FakeClock> clock_;
    std::unique_ptr<platform::ui::PlainUiLoop> loop_;
    platform::ui::ScriptedPrompts answers_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<VethNetwork> net_;
    std::vector<pid_t> boards_;
    std::unique_ptr<ApplicationStartup> app_;
    std::unique_ptr<CQuenloDialogServices> services_;
    std::unique_ptr<CQuenloMFCDlg> dialog_;
    bool shown_ = false;
    size_t logStart_ = 0;
    std::optional<int> exitCode_;
    platform::ScopedExitHook exitHook_{[this](int code) {
        if (!exitCode_) exitCode_ = code;
    }};
};

// One board that never opens: the question after more than one second per board, also when the
// other eight of nine boards are linked; "No" ends the process with 0 and no close procedure.
TEST_F(StartupDialogVeth, OfflineQuestionAfterOneSecondPerBoardAndNoEndsTheProgram)
{
    struct Case {
        int boards;
        uint64_t quietMs;
    };
    for (const Case c : {Case{1, 1000}, Case{9, 9000}}) {
        SCOPED_TRACE(c.boards);
        StartBoards(c.boards, c.boards - 1);
        answers_.AnswerMessageBox(platform::ui::IDNO);
        OpenDialog();
        const size_t before = answers_.Shown().size();
        ASSERT_TRUE(Serve([&] {
            for (int k = 0; k + 1 < c.boards; ++k)
                if (!LinkUp(k)) return false;
            return true;
        }, 30)) << "the answering boards link";
        EXPECT_FALSE(LinkUp(c.boards - 1));
        Run(c.quietMs);
        EXPECT_EQ(answers_.Shown().size(), before);
        EXPECT_EQ(dialog_->GetStartupState(), State::Connecting);
        EXPECT_FALSE(dialog_->IsMenuBarShown());
        Run(20);
        ASSERT_EQ(answers_.Shown().size(), before + 1);
        EXPECT_EQ(answers_.Shown().back().box.text, kOfflineQuestion);
        EXPECT_EQ(exitCode_, 0);
        EXPECT_EQ(dialog_->GetStartupState(), State::Ended);
        EXPECT_FALSE(shown_);
        EXPECT_EQ(app_->Config()->GetProgress(), 0.0);
        EXPECT_FALSE(Logged("退出打印软件")) << "no close procedure";
        EndProgram();
    }
}

// "Yes": the main window without a read, and a board that opens later starts none.
TEST_F(StartupDialogVeth, OfflineYesShowsTheMainWindowWithoutARead)
{
    StartBoards(1, 0);
    answers_.AnswerMessageBox(platform::ui::IDYES);
    OpenDialog();
    {
        // With no board the printer-type text waits up to 3 s for the head-board version.
        ClockRunner runner(*clock_);
        ASSERT_TRUE(Serve([&] { return dialog_->GetStartupState() != State::Connecting; }, 30));
        // The text is built on a worker; the dialog takes it when it is ready.
        EXPECT_TRUE(Serve([&] { return Title().rfind(kPrinterType, 0) == 0; }, 30)) << Title();
    }
    ASSERT_EQ(answers_.Shown().size(), 1u);
    EXPECT_FALSE(exitCode_.has_value());
    EXPECT_EQ(dialog_->GetStartupState(), State::Offline);
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(dialog_->IsMenuBarShown());
    EXPECT_TRUE(dialog_->IsMaximized());
    EXPECT_EQ(Title().rfind(kPrinterType, 0), 0u) << Title();

    net_->Kill(boards_[0]);
    ASSERT_GT(SpawnBoard(0, false), 0);
    ASSERT_TRUE(Serve([&] { return LinkUp(0); }, 30)) << "the board links later";
    Run(500);
    EXPECT_EQ(dialog_->GetStartupState(), State::Offline);
    EXPECT_FALSE(app_->Config()->IsConfigurationReading());
    EXPECT_EQ(app_->Config()->GetProgress(), 0.0);
    EXPECT_EQ(answers_.Shown().size(), 1u);
}

// Boards up: the read runs, the bar shows its percentage rounded half up until 100, the menu bar
// and the main window come only with the maximised dialog, and the title is the printer-type text.
TEST_F(StartupDialogVeth, ReadBarFollowsThePercentageAndTheTitleShowsThePrinterType)
{
    StartBoards(2);
    OpenDialog();
    ASSERT_TRUE(Serve([&] { return app_->AreAllBoardsOpen(); }, 30));
    std::vector<int> bars;
    int checked = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (dialog_->GetStartupState() != State::Ready && std::chrono::steady_clock::now() < end) {
        // A tick whose percentage stood still around it must show that percentage.
        const double p = app_->Config()->GetProgress();
        Run(CQuenloMFCDlg::kStartupPeriodMs);
        if (dialog_->GetStartupState() == State::Reading && app_->Config()->GetProgress() == p) {
            EXPECT_EQ(Bar(), int(p + 0.5)) << p;
            ++checked;
        }
        if (dialog_->GetStartupState() == State::Reading) {
            EXPECT_FALSE(dialog_->IsMenuBarShown());
            EXPECT_FALSE(shown_);
        }
        if (bars.empty() || bars.back() != Bar()) bars.push_back(Bar());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(dialog_->GetStartupState(), State::Ready);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(bars.front(), 0);
    EXPECT_EQ(bars.back(), 100);
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end())) << ::testing::PrintToString(bars);
    EXPECT_GE(bars.size(), 3u) << "the bar moves through the read";
    EXPECT_TRUE(dialog_->IsMenuBarShown());
    EXPECT_TRUE(dialog_->IsMaximized());
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(answers_.Shown().empty());
    {
        ClockRunner runner(*clock_);
        EXPECT_TRUE(Serve([&] { return Title().find("     Network port count:2") != std::string::npos; }, 30)) << Title();
    }
    EXPECT_EQ(Title().rfind(kPrinterType, 0), 0u) << Title();
    EXPECT_NE(Title().find("     Network port count:2"), std::string::npos) << Title();
    // The read's last steps talk to the UI thread: let them end before the window goes.
    EXPECT_TRUE(Serve([&] {
        return !app_->Config()->IsConfigurationReading() && !app_->Config()->IsStartupCheckRunning();
    }, 60));
}

}  // namespace
#endif
