// Closing the program in every state, in Chinese on one board: the window's close button and
// Alt+F4 ask the close question while a job prints (No keeps it printing); SIGTERM (the close
// procedure answered Yes) ends the program within ten seconds while a job prints, while it is
// paused, while a RIP job is still being received, during a nozzle-check print and during the
// start-up read, and each time the job ends as a cancel ends it and the close's lines reach the
// day log. Each case ends the program and starts it again in the same folder.
#include <gtest/gtest.h>

#include <QMessageBox>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "MachineWaits.h"
#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kCloseLimitSeconds = 10;
const QString kCloseQuestion = QStringLiteral("是否要退出打印程序");

class ProgramClose : public testing::Test {};

// Seconds until the program ended itself (its exit code set); -1 when it did not within `seconds`.
double SecondsToExit(Clock::time_point from, double seconds)
{
    const auto end = from + std::chrono::duration<double>(seconds);
    while (ProgramExitCode() < 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ProgramExitCode() < 0) return -1;
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Starts the ended program again and waits for its main window.
void StartAgainAndWait()
{
    ASSERT_TRUE(StartProgramAgain(60)) << "the program's run did not return (a thread it joins never ended)";
    ASSERT_TRUE(OnUi<bool>([] { return true; }, 120)) << "the program did not start again";
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 120)) << "the program did not come up again; shown: "
                                                 << ShownTitles().toStdString();
}

// A RIP job long enough to close the program in its middle, printing. The RIP ring holds 30000
// rows of four channels: a taller job is still being received while its first passes print.
void StartLongJob(std::thread& sender, std::atomic<bool>& sent, int height = 6000)
{
    const long before = Rig().TotalFigure("passes");
    sender = std::thread([&sent, height] {
        std::string output;
        Rig().SendJob(400, height, output);
        sent = true;
    });
    ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "no pass reached the board";
}

TEST_F(ProgramClose, TheMainWindowComesUp)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 120)) << "shown: " << ShownTitles().toStdString();
    EXPECT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("离线"); }, 60));
}

// The close button and Alt+F4 while a job prints ask the close question; No keeps the job
// printing, Yes ends it as a cancel and the program within ten seconds.
TEST_F(ProgramClose, CloseButtonAndAltF4AskWhilePrinting)
{
    std::thread sender;
    std::atomic<bool> sent{false};
    StartLongJob(sender, sent);
    const int closesBefore = Rig().DayLogLines("退出打印软件");

    QPointer<QWidget> close = OnUi<QWidget*>([] { return MainControl(QStringLiteral("closebtn")); });
    ASSERT_TRUE(close);
    Click(close);
    ASSERT_TRUE(WaitUntil([] { return MessageBoxWith(kCloseQuestion) != nullptr; }, 5))
        << "the close button while printing asked nothing; shown: " << ShownTitles().toStdString();
    SaveScreenShot("close-question-printing-cn");
    QPointer<QWidget> no = OnUi<QWidget*>([] { return ButtonWithText(MessageBoxWith(kCloseQuestion), QStringLiteral("否(N)")); });
    ASSERT_TRUE(no);
    Click(no);
    ASSERT_TRUE(WaitUntil([] { return MessageBoxWith(kCloseQuestion) == nullptr; }, 5));
    const long afterNo = Rig().TotalFigure("passes");
    EXPECT_TRUE(PassesGrowBeyond(afterNo, 30)) << "No stopped the job";
    EXPECT_LT(ProgramExitCode(), 0);

    CloseWindow(OnUi<QWidget*>([] { return MainWindow(); }));
    ASSERT_TRUE(WaitUntil([] { return MessageBoxWith(kCloseQuestion) != nullptr; }, 5))
        << "Alt+F4 while printing asked nothing; shown: " << ShownTitles().toStdString();
    QPointer<QWidget> yes = OnUi<QWidget*>([] { return ButtonWithText(MessageBoxWith(kCloseQuestion), QStringLiteral("是(Y)")); });
    ASSERT_TRUE(yes);
    const auto answered = Clock::now();
    Click(yes);
    const double took = SecondsToExit(answered, 60);
    std::printf("closed while printing: %.1f s after Yes\n", took);
    EXPECT_GE(took, 0) << "the program did not end";
    EXPECT_LE(took, kCloseLimitSeconds);
    EXPECT_EQ(ProgramExitCode(), 0);
    EXPECT_TRUE(BoardsSettle(3, 30)) << "passes go on after the close";
    EXPECT_GT(Rig().DayLogLines("退出打印软件"), closesBefore) << "the close procedure did not run to its end";
    EXPECT_GT(Rig().DayLogLines("CancelTask,取消打印"), 0) << "the job did not end as a cancel";
    StartAgainAndWait();
    sender.join();
}

// A single-copy lock folder that cannot be used is not another copy running: the start says
// which folder and why, writes it to the day log and ends with a code that is not 0; with the
// folder fixed the program starts again.
TEST_F(ProgramClose, AnUnusableLockFolderIsNamedAndNotTakenForAnotherCopy)
{
    const std::string runtime = std::getenv("ZORVIK_RUNTIME_DIR");
    const std::string file = Rig().DataDir() + "/lock-is-a-file";
    const std::string open = Rig().DataDir() + "/lock-open-to-all";
    std::ofstream(file) << "not a folder";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    for (const std::string& folder : {file, open}) {
        SCOPED_TRACE(folder);
        CloseWindow(OnUi<QWidget*>([] { return MainWindow(); }));
        ASSERT_TRUE(WaitUntil([] { return MessageBoxWith(kCloseQuestion) != nullptr; }, 10)) << ShownTitles().toStdString();
        Click(OnUi<QWidget*>([] { return ButtonWithText(MessageBoxWith(kCloseQuestion), QStringLiteral("是(Y)")); }));
        ASSERT_GE(SecondsToExit(Clock::now(), 30), 0) << "the idle close did not end the program";
        const int linesBefore = Rig().DayLogLines("单实例锁文件夹不可用: " + folder);
        setenv("ZORVIK_RUNTIME_DIR", folder.c_str(), 1);
        ASSERT_TRUE(StartProgramAgain(60));
        const QString path = QString::fromStdString(folder);
        EXPECT_TRUE(WaitUntil([path] { return MessageBoxWith(path) != nullptr; }, 30))
            << "the folder was not named; shown: " << ShownTitles().toStdString();
        EXPECT_TRUE(OnUi<bool>([] { return MessageBoxWith(QStringLiteral("软件已经打开")) == nullptr; }))
            << "taken for another copy";
        SaveScreenShot("lock-folder-unusable-cn");
        QPointer<QWidget> ok = OnUi<QWidget*>([path] {
            QMessageBox* box = MessageBoxWith(path);
            return box != nullptr && !box->buttons().isEmpty() ? static_cast<QWidget*>(box->buttons().first()) : nullptr;
        });
        if (ok) Click(ok);
        EXPECT_GE(SecondsToExit(Clock::now(), 30), 0) << "the program did not end";
        EXPECT_EQ(ProgramExitCode(), 1);
        EXPECT_GT(Rig().DayLogLines("单实例锁文件夹不可用: " + folder), linesBefore) << "no day-log line";
        setenv("ZORVIK_RUNTIME_DIR", runtime.c_str(), 1);
        StartAgainAndWait();
    }
}

// A start with the board silent asks whether to open offline; Yes shows the main window at once,
// and the start's own writes to the board (kept for when it answers) raise no box of a lost link.
TEST_F(ProgramClose, AnOfflineStartShowsTheMainWindowSoonAfterYesAndNoUnaskedBox)
{
    const QString offlineQuestion = QStringLiteral("是否以离线模式");
    const QString linkLost = QStringLiteral("与板卡的连接已断开");
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 120)) << "shown: " << ShownTitles().toStdString();
    CloseWindow(OnUi<QWidget*>([] { return MainWindow(); }));
    ASSERT_TRUE(WaitUntil([] { return MessageBoxWith(kCloseQuestion) != nullptr; }, 10)) << ShownTitles().toStdString();
    Click(OnUi<QWidget*>([] { return ButtonWithText(MessageBoxWith(kCloseQuestion), QStringLiteral("是(Y)")); }));
    ASSERT_GE(SecondsToExit(Clock::now(), 30), 0) << "the program did not end";
    ASSERT_TRUE(Rig().SignalBoard(0, SIGSTOP));
    struct Resume {
        ~Resume() { Rig().SignalBoard(0, SIGCONT); }
    } resume;

    ASSERT_TRUE(StartProgramAgain(60));
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxWith(offlineQuestion) != nullptr; }, 60))
        << "no offline question; shown: " << ShownTitles().toStdString();
    SaveScreenShot("offline-question-cn");
    QPointer<QWidget> yes = OnUi<QWidget*>([&] { return ButtonWithText(MessageBoxWith(offlineQuestion), QStringLiteral("是(Y)")); });
    ASSERT_TRUE(yes);
    const auto answered = Clock::now();
    Click(yes);
    ASSERT_TRUE(WaitUntil([] { QWidget* main = MainWindow(); return main != nullptr && main->isVisible(); }, 60))
        << "shown: " << ShownTitles().toStdString();
    const double took = std::chrono::duration<double>(Clock::now() - answered).count();
    std::printf("offline start: main window %.1f s after Yes\n", took);
    EXPECT_LE(took, 2.0);
    // The start's own writes wait for the board; a lost-link box would come within the writer's
    // next rounds.
    EXPECT_FALSE(WaitUntil([&] { return MessageBoxWith(linkLost) != nullptr; }, 5))
        << "an unasked box: " << ShownTitles().toStdString();
    SaveScreenShot("offline-main-window-cn");

    StopAsSignalDoes();
    ASSERT_GE(SecondsToExit(Clock::now(), 30), 0) << "the offline program did not end";
    Rig().SignalBoard(0, SIGCONT);
    StartAgainAndWait();
}

enum class State { Printing, Paused, Receiving, NozzleCheck, Reading };

struct StopCase {
    const char* name;
    State state;
};

// Named so that its cases run with the group's suite ("ProgramClose/...").
class OnSignal : public testing::TestWithParam<StopCase> {};

// SIGTERM (the close procedure answered Yes) in each state ends the program within ten seconds.
TEST_P(OnSignal, EndsTheProgramWithinTenSeconds)
{
    const StopCase& c = GetParam();
    std::thread sender;
    std::atomic<bool> sent{false};
    const int closesBefore = Rig().DayLogLines("退出打印软件");
    if (c.state == State::Reading) {
        // Closed as an operator closes it, then stopped while the new start reads the boards.
        CloseWindow(OnUi<QWidget*>([] { return MainWindow(); }));
        ASSERT_TRUE(WaitUntil([] { return MessageBoxWith(kCloseQuestion) != nullptr; }, 10)) << ShownTitles().toStdString();
        Click(OnUi<QWidget*>([] { return ButtonWithText(MessageBoxWith(kCloseQuestion), QStringLiteral("是(Y)")); }));
        ASSERT_GE(SecondsToExit(Clock::now(), 30), 0) << "the idle close did not end the program";
        ASSERT_TRUE(StartProgramAgain(60));
        ASSERT_TRUE(WaitUntil([] {
            for (QWidget* top : OtherTopLevels())
                for (QWidget* child : top->findChildren<QWidget*>())
                    if (ShownText(child).contains(QStringLiteral("配置参数读取中"))) return true;
            return false;
        }, 60)) << "the start-up read was never shown";
    } else {
        StartLongJob(sender, sent, c.state == State::Receiving ? 60000 : 6000);
        if (c.state == State::Paused) {
            QPointer<QWidget> pause = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_Pause")); });
            ASSERT_TRUE(pause);
            ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "pause stays greyed out";
            ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "the pause button's click was never taken";
            ASSERT_TRUE(BoardsSettle(3, 30)) << "the passes go on after pause";
        } else if (c.state == State::NozzleCheck) {
            // The job cancelled first; the nozzle check is a pattern print of its own.
            QPointer<QWidget> cancel = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_CancelJob")); });
            ASSERT_TRUE(WaitUntil([cancel] { return cancel && cancel->isEnabled(); }, 30));
            const QString question = QStringLiteral("是否停止所有打印任务");
            ASSERT_TRUE(ClickUntilTaken(cancel, QuestionAsked(question)));
            Click(OnUi<QWidget*>([question] { return ButtonWithText(MessageBoxWith(question), QStringLiteral("是(Y)")); }));
            ASSERT_TRUE(BoardsSettle(3, 60));
            sender.join();
            QPointer<QWidget> check = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_CheckNozzle")); });
            ASSERT_TRUE(check);
            ASSERT_TRUE(WaitUntil([check] { return check && check->isEnabled(); }, 60)) << "the nozzle check stays greyed out";
            const long before = Rig().TotalFigure("passes");
            Click(check);
            ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "the nozzle check printed nothing";
        } else if (c.state == State::Receiving) {
            EXPECT_FALSE(sent.load()) << "the job was received whole before the stop";
        }
    }
    const auto stopped = Clock::now();
    StopAsSignalDoes();
    const double took = SecondsToExit(stopped, 120);
    std::printf("%s: ended %.1f s after the stop\n", c.name, took);
    EXPECT_GE(took, 0) << "the program did not end; shown: " << ShownTitles().toStdString();
    EXPECT_LE(took, kCloseLimitSeconds);
    EXPECT_EQ(ProgramExitCode(), 0);
    EXPECT_TRUE(BoardsSettle(3, 30)) << "passes go on after the close";
    EXPECT_GT(Rig().DayLogLines("退出打印软件"), closesBefore) << "the close procedure did not run to its end";
    StartAgainAndWait();
    if (sender.joinable()) sender.join();
}

INSTANTIATE_TEST_SUITE_P(ProgramClose, OnSignal,
                         testing::Values(StopCase{"Printing", State::Printing}, StopCase{"Paused", State::Paused},
                                         StopCase{"Receiving", State::Receiving},
                                         StopCase{"NozzleCheck", State::NozzleCheck},
                                         StopCase{"Reading", State::Reading}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace progtest
