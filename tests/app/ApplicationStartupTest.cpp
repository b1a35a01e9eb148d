// The headless start-up against simulated boards in process: language, links, the configuration
// read, the status, the offline answer, the single-copy test and a clean shut-down.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "app/ApplicationStartup.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/startup/StartupConfig.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "mainwindow/CQuenlo.h"
#include "shell/CMessageInfoBase.h"
#include "shell/CQuenloDialogServices.h"
#include "shell/CQuenloMFCDlg.h"
#include "tests/app/InMemoryBoardsFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/EepromSettings.h"
#include "tools/ripsend/RipSend.h"

namespace {

class AppStartup : public InMemoryBoardsTest {
protected:
    void TearDown() override {
        // The program first: its window's destructor still talks to the UI loop.
        app_.reset();
        ui_.reset();
        InMemoryBoardsTest::TearDown();
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(Exe(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    void English() { WriteFile("Language.ini", std::string("\x09\x04\x00\x00", 4)); }

    std::unique_ptr<ApplicationStartup> MakeApp(double waitPerBoard = 10.0) {
        ApplicationStartup::Options options;
        options.setupLinks = LinkSetup();
        options.continueOffline = [this] {
            ++offlineQuestions_;
            return offlineAnswer_;
        };
        options.print = [this](const std::string& line) {
            std::lock_guard<std::mutex> guard(printMutex_);
            printed_.push_back(line);
        };
        options.settleWaits = false;
        options.linkWaitPerBoard = waitPerBoard;
        return std::make_unique<ApplicationStartup>(options);
    }

    bool Printed(const std::string& line) {
        std::lock_guard<std::mutex> guard(printMutex_);
        return std::find(printed_.begin(), printed_.end(), line) != printed_.end();
    }

    // The windowed start-up's UI loop and message boxes, made by the test and gone after the program
    // whichever way the test ends.
    struct WindowedUi {
        platform::ui::PlainUiLoop loop;
        platform::ui::ScriptedPrompts answers;
        platform::ui::UiPrompts prompts{loop, answers};
    };

    std::unique_ptr<ApplicationStartup> app_;
    std::unique_ptr<WindowedUi> ui_;
    std::atomic<bool> stop_{false};
    std::atomic<int> offlineQuestions_{0};
    bool offlineAnswer_ = true;
    std::mutex printMutex_;
    std::vector<std::string> printed_;
};

TEST_F(AppStartup, LanguageFileSetsTheThreadLanguageAndTheEnglishFlag) {
    struct Case {
        const char* bytes;  // nullptr: no file
        int size;
        int language;
        bool english;
    };
    const Case cases[] = {
        {nullptr, 0, 2052, false},
        {"\x09\x04\x00\x00", 4, 1033, true},
        {"\x04\x08\x00\x00", 4, 2052, false},
        {"\x11\x04\x00\x00", 4, 1041, false},
        {"\x09\x04\x01\x00", 4, 0x10409, false},  // only the low 16 bits name the thread language
    };
    for (const Case& c : cases) {
        std::remove(Exe("Language.ini").c_str());
        if (c.bytes) WriteFile("Language.ini", std::string(c.bytes, size_t(c.size)));
        EXPECT_EQ(ApplicationStartup::ReadLanguage(), c.language);
        EXPECT_EQ(g_englishMode.load(), c.english) << c.language;
        EXPECT_EQ(platform::GetThreadUILanguage(), uint16_t(c.language & 0xFFFF));
    }
}

TEST_F(AppStartup, TwoBoardsAreLinkedReadAndReportedThenShutDown) {
    English();
    StartBoards(2);
    app_ = MakeApp();
    ASSERT_EQ(app_->Run(stop_), ApplicationStartup::Result::Ready);

    EXPECT_EQ(app_->Links()->GetBoardCount(), 2);
    EXPECT_TRUE(app_->AreAllBoardsOpen());
    EXPECT_FALSE(app_->IsOffline());
    EXPECT_EQ(app_->State().ready.load(), 1);
    EXPECT_EQ(app_->Config()->GetProgress(), 100.0);
    EXPECT_EQ(offlineQuestions_.load(), 0);
    for (const char* line : {"The board connection is established successfully!", "Boards: 2/2 linked",
                             "Board 1: linked, adapter mem0", "Board 2: linked, adapter mem0",
                             "Head board version: 9100", "Ready"})
        EXPECT_TRUE(Printed(line)) << line;
    for (const char* folder : {"temp", "preview", "Log"}) EXPECT_TRUE(platform::IsDirectory(Exe(folder))) << folder;

    app_->Shutdown();
    EXPECT_EQ(app_->Links(), nullptr);
    app_->Shutdown();  // twice is harmless
}

TEST_F(AppStartup, BoardsThatNeverAnswerAskForOfflineAndTheAnswerDecides) {
    WriteFile("board.txt", "2");
    for (bool answer : {true, false}) {
        offlineAnswer_ = answer;
        offlineQuestions_ = 0;
        app_ = MakeApp(0.05);
        const auto result = app_->Run(stop_);
        EXPECT_EQ(offlineQuestions_.load(), 1);
        if (answer) {
            EXPECT_EQ(result, ApplicationStartup::Result::Offline);
            EXPECT_TRUE(app_->IsOffline());
            EXPECT_EQ(app_->State().ready.load(), 1);
            EXPECT_EQ(app_->Config()->GetProgress(), 0.0);  // nothing was read
        } else {
            EXPECT_EQ(result, ApplicationStartup::Result::Ended);
        }
        app_.reset();
    }
}

TEST_F(AppStartup, AStopRequestEndsTheWaitForTheLinks) {
    WriteFile("board.txt", "1");
    stop_ = true;
    app_ = MakeApp(60.0);
    EXPECT_EQ(app_->Run(stop_), ApplicationStartup::Result::Stopped);
    EXPECT_EQ(offlineQuestions_.load(), 0);
}

TEST_F(AppStartup, ASecondCopyEndsWhileTheFirstRunsOn) {
    English();
    WriteFile("board.txt", "1");
    app_ = MakeApp(0.05);
    ASSERT_EQ(app_->Run(stop_), ApplicationStartup::Result::Offline);

    std::unique_ptr<ApplicationStartup> second = MakeApp(0.05);
    EXPECT_EQ(second->Run(stop_), ApplicationStartup::Result::AlreadyRunning);
    EXPECT_TRUE(Printed("The software is already open!"));
    EXPECT_EQ(second->Links(), nullptr);  // it never touched the boards
    second.reset();
    EXPECT_NE(app_->Links(), nullptr);

    // Once the first has ended, a new copy starts.
    app_.reset();
    std::unique_ptr<ApplicationStartup> third = MakeApp(0.05);
    EXPECT_EQ(third->Run(stop_), ApplicationStartup::Result::Offline);
}

// A lock folder that cannot be used is no other copy: the start ends with the folder and the
// reason on the output and in the day log, and never with "already open".
TEST_F(AppStartup, UnusableLockFolderIsNamedAndNotTakenForAnotherCopy) {
    English();
    WriteFile("board.txt", "1");
    const std::string missing = runtime_ + "/missing";
    const std::string open = runtime_ + "/open";
    const std::string file = runtime_ + "/file";
    ASSERT_TRUE(platform::MakeDir(open));
    ::chmod(open.c_str(), 0777);
    std::ofstream(file) << "not a folder";
    for (const std::string& folder : {missing, open, file}) {
        SCOPED_TRACE(folder);
        ::setenv("ZORVIK_RUNTIME_DIR", folder.c_str(), 1);
        printed_.clear();
        app_ = MakeApp(0.05);
        EXPECT_EQ(app_->Run(stop_), ApplicationStartup::Result::LockUnusable);
        EXPECT_FALSE(Printed("The software is already open!"));
        const std::string text = app_->LockProblemText();
        EXPECT_NE(text.find(folder), std::string::npos) << text;
        EXPECT_TRUE(Printed(text));
        EXPECT_EQ(app_->Links(), nullptr);
        const std::string log = ReadTextFile(GetDayLogPath());
        EXPECT_NE(log.find("single-copy lock folder unusable: " + folder), std::string::npos) << log;
        app_.reset();
    }
    ::setenv("ZORVIK_RUNTIME_DIR", runtime_.c_str(), 1);
    app_ = MakeApp(0.05);
    EXPECT_EQ(app_->Run(stop_), ApplicationStartup::Result::Offline);
}

// An update tool killed mid-install left its journal: the start puts the old file back and says
// the upgrade failed, once; an outcome the tool left is shown the same way.
TEST_F(AppStartup, StartRecoversACutShortUpgradeAndShowsTheOutcomeOnce) {
    English();
    WriteFile("board.txt", "1");
    WriteFile("a.txt", "new a");
    WriteFile("a.txt.brenvo-old", "old a");
    WriteFile("Brenvo.journal", "replaced a.txt\n");
    app_ = MakeApp(0.05);
    ASSERT_EQ(app_->Run(stop_), ApplicationStartup::Result::Offline);
    EXPECT_TRUE(Printed("upgrade failed"));
    ASSERT_TRUE(app_->GetUpgradeOutcome().has_value());
    std::ifstream in(Exe("a.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old a");
    EXPECT_FALSE(platform::IsFile(Exe("Brenvo.journal")));
    app_.reset();

    printed_.clear();
    app_ = MakeApp(0.05);
    ASSERT_EQ(app_->Run(stop_), ApplicationStartup::Result::Offline);
    EXPECT_FALSE(app_->GetUpgradeOutcome().has_value());
    EXPECT_FALSE(Printed("upgrade failed"));
    app_.reset();

    WriteFile("Brenvo.outcome", "installed\n");
    app_ = MakeApp(0.05);
    ASSERT_EQ(app_->Run(stop_), ApplicationStartup::Result::Offline);
    EXPECT_TRUE(Printed("upgrade success"));
}

// The windowed start-up: the main dialog on the same steps, with the real window and two boards.
TEST_F(AppStartup, WindowedStartupReadsShowsTheTitleAndClosesInOrder) {
    English();
    StartBoards(2);
    ui_ = std::make_unique<WindowedUi>();
    platform::ui::PlainUiLoop& loop = ui_->loop;
    platform::ui::ScriptedPrompts& answers = ui_->answers;
    platform::ui::UiPrompts& prompts = ui_->prompts;
    ApplicationStartup::Options options;
    options.setupLinks = LinkSetup();
    options.settleWaits = false;
    options.loop = &loop;
    options.prompts = &prompts;
    app_ = std::make_unique<ApplicationStartup>(options);
    ASSERT_EQ(app_->Prepare(), ApplicationStartup::Result::Ready);

    std::unique_ptr<CQuenloDialogServices> services;
    bool shown = false;
    std::optional<int> exitCode;
    platform::ScopedExitHook hook([&](int code) {
        if (!exitCode) exitCode = code;
    });
    {
        CQuenloMFCDlg dialog(loop, prompts, app_->GetLanguage(), [&](CQuenloMFCDlg& d) -> MainDialogServices* {
            app_->BuildMainWindowParts(d.GetSafeHwnd());
            app_->StartBoardLinks();
            services = std::make_unique<CQuenloDialogServices>(*app_->Window(), [&](bool show) { shown = show; });
            return services.get();
        });
        ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
        dialog.CreateMainWindow();
        EXPECT_EQ(app_->Window()->GetHostDialog(), dialog.GetSafeHwnd());
        // The dialog's own parameter base reads the window's settings.
        EXPECT_EQ(dialog.ParameterBase().GetCodec(), app_->Window()->Messages().GetCodec());
        EXPECT_EQ(dialog.ParameterBase().GetMessageMap(), app_->Window()->Messages().GetMap());
        EXPECT_NE(dialog.ParameterBase().GetCodec(), nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (dialog.GetStartupState() != CQuenloMFCDlg::StartupState::Ready && std::chrono::steady_clock::now() < end) {
            loop.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(dialog.GetStartupState(), CQuenloMFCDlg::StartupState::Ready);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(dialog.IsMenuBarShown());
        EXPECT_TRUE(answers.Shown().empty());
        // The title is built on a worker and taken by the dialog once ready.
        while (dialog.GetWindowText().find(u"Network port count") == std::u16string::npos &&
               std::chrono::steady_clock::now() < end) {
            loop.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::u16string title = dialog.GetWindowText();
        EXPECT_EQ(title.rfind(platform::Utf8ToUtf16(app_->Store()->GetPrinterTypeString()), 0), 0u);
        EXPECT_NE(title.find(u"     Network port count:2"), std::u16string::npos);
        // The read's last steps talk to the UI thread: let them end before the window goes.
        while ((app_->Config()->IsConfigurationReading() || app_->Config()->IsStartupCheckRunning()) &&
               std::chrono::steady_clock::now() < end) {
            loop.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }

        // The log folder went while the program ran: the close makes today's file again and
        // its line lands there. Moved away at once, as threads still write lines (the title's
        // summary) and could refill it while it is emptied.
        const std::string gone = Exe("Log.gone");
        ASSERT_EQ(std::rename(GetLogDir().c_str(), gone.c_str()), 0);
        ASSERT_TRUE(platform::RemoveTree(gone));
        // Nothing queued: the process ends right after the question, through the exit hook.
        answers.AnswerMessageBox(platform::ui::IDYES);
        dialog.HandleMessage(platform::ui::WM_CLOSE, 0, 0);
        EXPECT_EQ(exitCode, 0);
        EXPECT_NE(ReadTextFile(GetDayLogPath()).find("退出打印软件"), std::string::npos);
    }
    app_->Shutdown();
}

}  // namespace

namespace {

// A port nobody listens on now (the kernel's pick for a socket bound to port 0).
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

template <class Done>
bool WaitUntil(Done done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The console program has no view, yet its window's timer takes a streamed RIP job, starts it and
// the passes reach the board; the status names the printer type of "printerdef.txt".
TEST_F(AppStartup, ConsoleProgramPrintsAStreamedRipJob) {
    English();
    WriteFile("printerdef.txt", "Sim_S1_1H_1G_Y_M_C_K");
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    WriteFile("rip_ip_config.txt", "127.0.0.1," + std::to_string(port));
    // A real step distance: a blank one (-0.0001 mm) gives no feed and refuses every job.
    std::vector<EepromSetting> machine = {{"x_orgin", 100},         {"m_x_deviation", 0},
                                          {"m_ink_bar_mode", 0},    {"m_check_bar_mode", 0},
                                          {"m_color_strip_length", 0}, {"m_step_distance", 20}};
    for (int k = 0; k < 16; ++k) machine.push_back({"m_ink_sequence" + std::to_string(k), k % 4});
    StartBoards(1, machine);
    app_ = MakeApp();
    ASSERT_EQ(app_->Run(stop_), ApplicationStartup::Result::Ready);
    EXPECT_TRUE(Printed("Printer type: Sim_S1_1H_1G_Y_M_C_K"));

    RipJobShape shape;
    shape.width = 64;
    shape.height = 40;
    const std::vector<uint8_t> job = BuildRipJob(shape);
    RipSendResult sent;
    // The server listens once the configuration read has set up its queue.
    ASSERT_TRUE(WaitUntil([&] { return (sent = SendRipStream("127.0.0.1", port, job, RipSendPlan())).ok; }, 30))
        << sent.error;
    CQuenlo& window = *app_->Window();
    ASSERT_TRUE(WaitUntil([&] { return window.PrintThreadStartCount() == 1; }, 30));
    ASSERT_TRUE(WaitUntil([&] { return window.State().printJobRunning.load() == 0; }, 60));
    const BandBufferState board = sims_[0]->PrintData();
    ASSERT_GE(board.media.fired.size(), 1u);
    for (const FiredPass& pass : board.media.fired) EXPECT_FALSE(pass.frames.empty());
}

}  // namespace
