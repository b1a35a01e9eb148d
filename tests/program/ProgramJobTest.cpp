// The program from its start to a printed job, in Chinese on one board, driven as an operator
// does: the start-up dialog reads the boards, the main window fills the screen with the printer
// type in its title, a job a RIP sends prints on the board, its details and print time show, and
// the toolbar pauses, resumes and cancels a job. The cases run in this order on one program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QScreen>
#include <QMessageBox>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MachineWaits.h"
#include "ProgramTest.h"
#include "StartupWatch.h"
#include "UiDriver.h"

namespace progtest {
namespace {

using Clock = std::chrono::steady_clock;

// "hh:mm:ss" as seconds; -1 for anything else.
int ClockSeconds(const QString& text)
{
    const QStringList parts = text.split(':');
    if (parts.size() != 3) return -1;
    bool ok[3] = {};
    const int h = parts[0].toInt(&ok[0]), m = parts[1].toInt(&ok[1]), s = parts[2].toInt(&ok[2]);
    return ok[0] && ok[1] && ok[2] ? h * 3600 + m * 60 + s : -1;
}

QString MainText(const char* name)
{
    return OnUi<QString>([name] { return ShownText(MainControl(QString::fromLatin1(name))); });
}

QTreeWidget* JobList() { return qobject_cast<QTreeWidget*>(MainControl(QStringLiteral("task_list"))); }

int JobRows()
{
    return OnUi<int>([] {
        QTreeWidget* list = JobList();
        return list != nullptr ? list->topLevelItemCount() : -1;
    });
}

// The last text board 0's panel was sent for line `address` ("0x80").
std::string PanelLine(const std::string& address)
{
    const std::vector<std::string> lines = Rig().PanelLines(0);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(address + ": ", 0) == 0) return it->substr(address.size() + 2);
    return {};
}

class ProgramJob : public testing::Test {};

// The start-up dialog is on the screen before the main window is made and shows the reading
// (its text painted) while the main window is not yet shown; it then gives way to the main
// window, which fills the screen (maximised or full) under the window manager and names the
// printer type.
TEST_F(ProgramJob, StartupDialogReadsThenTheMainWindowFillsTheScreenWithThePrinterType)
{
    const QString connecting = QStringLiteral("板卡连接建立中。");
    const QString reading = QStringLiteral("配置参数读取中!");
    // From the program's first events: the watch's own call is queued before the dialog can be
    // mapped, which takes the window manager's round trips.
    StartupWatch* watch = OnUi<StartupWatch*>([reading] {
        auto* made = new StartupWatch();
        made->ShotWhenPainted(reading, "startup-dialog-reading-cn");
        made->Start();
        return made;
    });
    ASSERT_NE(watch, nullptr);
    std::set<int> bars;
    double mainAt = -1;
    const auto end = Clock::now() + std::chrono::seconds(120);
    bool mainShown = false;
    while (Clock::now() < end && !mainShown) {
        OnUiDo([&] {
            for (QWidget* top : OtherTopLevels())
                for (QProgressBar* bar : top->findChildren<QProgressBar*>())
                    if (bar->isVisible()) bars.insert(bar->value());
            if (std::getenv("ZORVIK_PROGRAM_TRACE") != nullptr) {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        std::printf("%.2f s: %s \"%s\" %dx%d\n", SecondsSinceStart(), top->metaObject()->className(),
                                    top->windowTitle().toUtf8().constData(), top->width(), top->height());
            }
            QWidget* main = MainWindow();
            mainShown = main != nullptr && main->isVisible() && OtherTopLevels().isEmpty();
            if (mainShown) mainAt = SecondsSinceStart();
        });
        Sleep(0.05);
    }
    bool late = false;
    const std::vector<StartupPaint> paints = OnUi<std::vector<StartupPaint>>([watch, &late] {
        watch->Stop();
        std::vector<StartupPaint> seen = watch->Paints();
        late = watch->StartedLate();
        delete watch;
        return seen;
    });
    ASSERT_TRUE(mainShown) << "the main window did not show alone";
    for (const StartupPaint& p : paints)
        std::printf("%.2f s: dialog painted \"%s\" bar %d, main window %s\n", p.at,
                    p.text.simplified().toUtf8().constData(), p.bar,
                    p.mainShown ? "shown" : p.mainMade ? "made" : "not made");
    std::printf("main window alone at %.2f s, bar values %s\n", mainAt, testing::PrintToString(bars).c_str());
    ASSERT_FALSE(paints.empty()) << "the start-up dialog was never painted on the screen";
    if (late) {
        // The test thread came after the dialog's first paint; which came first is unknown.
        std::printf("the watch started after the dialog was on the screen: its first paint is not judged\n");
    } else {
        EXPECT_FALSE(paints.front().mainMade) << "the start-up dialog came on the screen only after the main window was made";
        EXPECT_EQ(paints.front().text.trimmed(), connecting);
    }
    const auto readingShown = std::find_if(paints.begin(), paints.end(), [&](const StartupPaint& p) {
        return p.text.contains(reading) && p.bar >= 0 && !p.mainShown;
    });
    EXPECT_NE(readingShown, paints.end()) << "the reading (its text and bar) was never on the screen before the main window";
    // The status only grows: every painted text holds the one before it.
    for (size_t i = 1; i < paints.size(); ++i)
        EXPECT_TRUE(paints[i].text.startsWith(paints[i - 1].text))
            << "\"" << paints[i].text.toStdString() << "\" after \"" << paints[i - 1].text.toStdString() << "\"";
    EXPECT_LT(paints.front().at, mainAt);
    EXPECT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("x_orgin"))) == QStringLiteral("100"); }, 30))
        << "x_orgin shows \"" << MainText("x_orgin").toStdString() << "\"";
    EXPECT_TRUE(WaitUntil([] {
        QWidget* main = MainWindow();
        return main != nullptr && main->windowTitle().contains(QString::fromLatin1(ProgramRig::PrinterType()));
    }, 30)) << OnUi<QString>([] { return MainWindow() ? MainWindow()->windowTitle() : QString(); }).toStdString();

    const auto [window, screen, state] = OnUi<std::tuple<QRect, QRect, int>>([] {
        QWidget* main = MainWindow();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        return std::make_tuple(main->geometry(), available, int(main->windowState()));
    });
    const bool maximised = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    // Maximised, the window manager's title bar takes its share of the height.
    EXPECT_TRUE(maximised || (window.width() >= screen.width() && window.height() >= screen.height() - 40))
        << "window " << window.width() << "x" << window.height() << " at " << window.x() << "," << window.y()
        << ", screen " << screen.width() << "x" << screen.height() << ", state " << state;
    EXPECT_GE(window.width(), screen.width() - 2);
    EXPECT_GE(window.height(), screen.height() - 60);
    // The board's link lamp: linked, not "离线".
    EXPECT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("离线"); }, 60))
        << MainText("statusled").toStdString();
    SaveScreenShot("main-window-cn");
}

// A job sent to the RIP port joins the list and prints: the board fires its passes. Its print time
// counts from the job's start (not from the program's), and selecting it shows its details.
TEST_F(ProgramJob, ARipJobPrintsAndShowsItsPrintTimeAndDetails)
{
    // The program has been up a while, so a print time counted from its start would show.
    while (SecondsSinceStart() < 40) Sleep(0.5);
    const long before = Rig().TotalFigure("passes");
    const int rows = JobRows();
    std::string output;
    const auto sent = Clock::now();
    ASSERT_TRUE(Rig().SendJob(400, 600, output)) << output;
    // From the moment it is sent, the print time never runs ahead of the job.
    int aheadBy = 0;
    const auto checkTime = [&] {
        const int shown = ClockSeconds(MainText("print_time"));
        const double elapsed = std::chrono::duration<double>(Clock::now() - sent).count();
        if (shown >= 0 && shown > elapsed + 1 && aheadBy == 0) {
            aheadBy = int(shown - elapsed);
            ADD_FAILURE() << "print time " << shown << " s, " << elapsed << " s after the job was sent";
        }
    };
    ASSERT_TRUE(WaitUntil([rows] {
        QTreeWidget* list = JobList();
        return list != nullptr && list->topLevelItemCount() > rows;
    }, 30)) << "the job did not join the list";
    checkTime();
    // The job's details: click its row while it is in the list.
    QPointer<QWidget> viewport;
    QPoint place;
    ASSERT_TRUE(OnUi<bool>([&] {
        QTreeWidget* list = JobList();
        if (list == nullptr || list->topLevelItemCount() == 0) return false;
        QTreeWidgetItem* item = list->topLevelItem(list->topLevelItemCount() - 1);
        viewport = list->viewport();
        place = list->visualItemRect(item).center();
        return true;
    }));
    ClickAt(viewport, place);
    // A RIP job has no file, so "prn_path" stays blank for it.
    const char* details[] = {"print_count", "print_length", "print_area", "prn_gamma",
                             "color_count", "pass_num", "prn_size"};
    EXPECT_TRUE(WaitUntil([&] {
        for (const char* name : details)
            if (ShownText(MainControl(QString::fromLatin1(name))).isEmpty()) return false;
        return true;
    }, 10));
    for (const char* name : details) EXPECT_FALSE(MainText(name).isEmpty()) << name << " shows nothing";
    // Readable on this screen: each caption and value lies inside the window and its text fits.
    for (const char* name : {"print_count", "print_length", "print_area", "prn_gamma", "color_count", "pass_num",
                             "prn_size", "print_count_caption", "print_length_caption", "print_area_caption",
                             "prn_gamma_caption", "color_count_caption", "pass_num_caption", "prn_path_caption",
                             "prn_size_caption", "job_details_title"}) {
        const auto [inside, fits, text] = OnUi<std::tuple<bool, bool, QString>>([name] {
            QWidget* widget = MainControl(QString::fromLatin1(name));
            if (widget == nullptr) return std::make_tuple(false, false, QString());
            const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
            const QString shown = ShownText(widget);
            return std::make_tuple(widget->window()->rect().contains(place),
                                   widget->fontMetrics().horizontalAdvance(shown) + 6 <= widget->width() &&
                                       widget->fontMetrics().height() <= widget->height(),
                                   shown);
        });
        EXPECT_TRUE(inside) << name << " lies outside the window";
        EXPECT_TRUE(fits) << name << ": \"" << text.toStdString() << "\" is cut";
    }
    EXPECT_EQ(MainText("color_count"), QStringLiteral("4"));
    EXPECT_EQ(MainText("prn_gamma"), QStringLiteral("2"));
    EXPECT_EQ(MainText("print_count"), QStringLiteral("0/1"));
    EXPECT_TRUE(MainText("print_length").endsWith(QStringLiteral("米"))) << MainText("print_length").toStdString();
    EXPECT_TRUE(MainText("prn_size").endsWith(QStringLiteral(" mm"))) << MainText("prn_size").toStdString();
    checkTime();
    SaveScreenShot("job-details-cn");
    const auto end0 = Clock::now() + std::chrono::seconds(60);
    while (Rig().TotalFigure("passes") <= before && Clock::now() < end0) {
        checkTime();
        Sleep(0.2);
    }
    ASSERT_GT(Rig().TotalFigure("passes"), before) << "no pass reached the board";

    // While it prints, the print time never runs ahead of the job; printed once the passes stand
    // still for four seconds.
    long last = -1;
    auto still = Clock::now();
    const auto end = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < end) {
        checkTime();
        if (aheadBy != 0) break;
        const long passes = Rig().TotalFigure("passes");
        if (passes != last) {
            last = passes;
            still = Clock::now();
        } else if (Clock::now() - still > std::chrono::seconds(4)) {
            break;
        }
        Sleep(0.3);
    }
    EXPECT_GT(Rig().TotalFigure("dots"), 0);
    const double whole = std::chrono::duration<double>(Clock::now() - sent).count();
    const int final = ClockSeconds(MainText("print_time"));
    EXPECT_GE(final, 0) << MainText("print_time").toStdString();
    EXPECT_LE(final, whole + 1) << "the print time counts from before the job";
    SaveScreenShot("job-printed-cn");

}

// Pause holds the passes and the same button resumes them.
TEST_F(ProgramJob, ToolbarPausesAndResumesAJob)
{
    std::string output;
    const long before = Rig().TotalFigure("passes");
    ASSERT_TRUE(Rig().SendJob(400, 3000, output)) << output;
    ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "no pass reached the board";

    QPointer<QWidget> pause = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_Pause")); });
    ASSERT_TRUE(pause);
    ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "pause stays greyed out";
    // What the window says of the machine: the top label, the pause button's caption and the
    // running job's row (column 9, its status).
    auto says = [] {
        QString rows;
        if (auto* list = qobject_cast<QTreeWidget*>(MainControl(QStringLiteral("task_list"))))
            for (int i = 0; i < list->topLevelItemCount(); ++i) rows += list->topLevelItem(i)->text(9) + " ";
        return ShownText(MainControl(QStringLiteral("task_title"))) + " / " +
               ShownText(MainControl(QStringLiteral("Toolbar_Pause"))) + " / " + rows.trimmed();
    };
    auto saysNow = [&says](const QString& title, const QString& caption, const QString& row) {
        const QString now = says();
        return now.startsWith(title + " / " + caption + " / ") &&
               (row.isEmpty() || now.section(QStringLiteral(" / "), 2).split(' ').contains(row));
    };
    EXPECT_TRUE(WaitUntil([&] { return saysNow(QStringLiteral("打印中"), QStringLiteral("暂停"), QStringLiteral("打印")); }, 10))
        << "while printing: " << OnUi<QString>(says).toStdString();
    ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "the pause button's click was never taken";
    EXPECT_TRUE(BoardsSettle(3, 30)) << "the passes go on after pause";
    const long paused = Rig().TotalFigure("passes");
    EXPECT_TRUE(WaitUntil([&] { return saysNow(QStringLiteral("已暂停"), QStringLiteral("继续"), QStringLiteral("暂停")); }, 10))
        << "while paused: " << OnUi<QString>(says).toStdString();
    Sleep(3);
    EXPECT_EQ(Rig().TotalFigure("passes"), paused) << "a pass fired while paused";
    SaveScreenShot("job-paused-cn");

    ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "no resume while paused";
    ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "the pause button's click was never taken";
    EXPECT_TRUE(PassesGrowBeyond(paused, 30)) << "the job did not resume";
    EXPECT_TRUE(WaitUntil([&] { return saysNow(QStringLiteral("打印中"), QStringLiteral("暂停"), QStringLiteral("打印")); }, 10))
        << "after continue: " << OnUi<QString>(says).toStdString();
    EXPECT_TRUE(BoardsSettle(4, 180)) << "the job did not end";
    EXPECT_TRUE(WaitUntil([&] { return saysNow(QStringLiteral("就绪"), QStringLiteral("暂停"), QString()); }, 30))
        << "after the job's end: " << OnUi<QString>(says).toStdString();
}

// Cancel, its question answered Yes, ends the job: no pass fires afterwards.
TEST_F(ProgramJob, ToolbarCancelsAJob)
{
    std::string output;
    const long before = Rig().TotalFigure("passes");
    ASSERT_TRUE(Rig().SendJob(400, 3000, output)) << output;
    ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "no pass reached the board";

    QPointer<QWidget> cancel = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_CancelJob")); });
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(WaitUntil([cancel] { return cancel && cancel->isEnabled(); }, 30)) << "cancel stays greyed out";
    const long clicked = Rig().TotalFigure("passes");
    ASSERT_TRUE(ClickUntilTaken(cancel, QuestionAsked(QStringLiteral("是否停止所有打印任务")))) << "no cancel question";
    SaveScreenShot("job-cancel-question-cn");
    QPointer<QWidget> yes = OnUi<QWidget*>([] {
        return ButtonWithText(MessageBoxWith(QStringLiteral("是否停止所有打印任务")), QStringLiteral("是(Y)"));
    });
    ASSERT_TRUE(yes);
    Click(yes);
    EXPECT_TRUE(BoardsSettle(3, 60)) << "the passes go on after cancel";
    const long cancelled = Rig().TotalFigure("passes");
    Sleep(3);
    EXPECT_EQ(Rig().TotalFigure("passes"), cancelled);
    std::printf("passes: %ld before the cancel click, %ld in all\n", clicked - before, cancelled - before);
    SaveScreenShot("job-cancelled-cn");
}

// While a job stands paused from the toolbar, the carriage is jogged by hand: 左移 held greys the
// other buttons and letting it go gives back 右移, X原点 and 清洗 (the heads may be cleaned during
// the pause); the panel shows "暂停" and its left key jogs as 左移 does. Continue then resumes.
TEST_F(ProgramJob, JoggingDuringAToolbarPauseFromTheToolbarAndThePanel)
{
    std::string output;
    const long before = Rig().TotalFigure("passes");
    ASSERT_TRUE(Rig().SendJob(400, 3000, output)) << output;
    ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "no pass reached the board";
    auto control = [](const char* name) {
        return QPointer<QWidget>(OnUi<QWidget*>([name] { return MainControl(QString::fromLatin1(name)); }));
    };
    QPointer<QWidget> pause = control("Toolbar_Pause");
    QPointer<QWidget> left = control("Toolbar_MoveLeft");
    ASSERT_TRUE(pause && left);
    ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "pause stays greyed out";
    const int pausesDone = Rig().DayLogLines("打印暂停操作结束！");
    ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "the pause button's click was never taken";
    EXPECT_TRUE(BoardsSettle(3, 30)) << "the passes go on after pause";
    const long paused = Rig().TotalFigure("passes");
    // The machine takes no X jog until the pause is carried out (the carriage checked at its origin).
    ASSERT_TRUE(Eventually([pausesDone] { return Rig().DayLogLines("打印暂停操作结束！") > pausesDone; }, 60))
        << "the pause was not carried out";

    // The buttons the pause gives the operator; the names of those greyed out.
    const char* const usable[] = {"Toolbar_Pause", "Toolbar_MoveLeft", "Toolbar_MoveRight", "Toolbar_GotoOrigin_X",
                                  "Toolbar_Clean"};
    auto greyed = [&usable] {
        QString names;
        for (const char* name : usable) {
            QWidget* widget = MainControl(QString::fromLatin1(name));
            if (widget == nullptr || !widget->isEnabled()) names += QString::fromLatin1(name) + " ";
        }
        return names;
    };
    auto allUsable = [&greyed] { return greyed().isEmpty(); };
    ASSERT_TRUE(WaitUntil(allUsable, 30)) << "while paused: " << OnUi<QString>(greyed).toStdString() << "greyed";
    EXPECT_TRUE(Eventually([] { return PanelLine("0x80") == "暂停"; }, 10))
        << "the panel shows \"" << PanelLine("0x80") << "\" while the job stands paused";

    // 左移 held and let go.
    Press(left);
    EXPECT_TRUE(WaitUntil([&greyed] { return greyed().contains(QStringLiteral("Toolbar_MoveRight")); }, 10))
        << "the other buttons stay usable while 左移 is held";
    Release(left);
    EXPECT_TRUE(WaitUntil(allUsable, 15)) << "after 左移 was let go: " << OnUi<QString>(greyed).toStdString()
                                          << "greyed";
    SaveScreenShot("job-paused-after-jog-cn");

    // The panel's left key held for a second and a half: the same jog, the same buttons after it.
    const int jogs = Rig().DayLogLines("x向左移动");
    const int releases = Rig().DayLogLines("Toolbar_MoveLeft DUI_MSGTYPE_MOUSEUP");
    ASSERT_TRUE(Rig().PressPanelKeys(0, "left@0+1.5"));
    EXPECT_TRUE(Eventually([jogs] { return Rig().DayLogLines("x向左移动") > jogs; }, 10))
        << "the panel's left key did not jog while paused";
    EXPECT_TRUE(Eventually([releases] { return Rig().DayLogLines("Toolbar_MoveLeft DUI_MSGTYPE_MOUSEUP") > releases; }, 15))
        << "the panel's left key was not let go";
    EXPECT_TRUE(WaitUntil(allUsable, 15)) << "after the panel's jog: " << OnUi<QString>(greyed).toStdString()
                                          << "greyed";
    EXPECT_TRUE(Eventually([] { return PanelLine("0x80") == "暂停"; }, 10)) << PanelLine("0x80");

    // Continue: the job goes on to its end.
    ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "no resume while paused";
    ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "the pause button's click was never taken";
    EXPECT_TRUE(PassesGrowBeyond(paused, 30)) << "the job did not resume";
    EXPECT_TRUE(BoardsSettle(4, 180)) << "the job did not end";
    std::printf("jog job: %ld passes before the pause, %ld in all\n", paused - before, Rig().TotalFigure("passes") - before);
}

// Panel keys tapped for a tenth of a second while the passes fire, as an operator taps them:
// printPause pauses the job and a second tap resumes it, also when the second tap comes while the
// pause is still being carried out; printCancel and a confirm tapped 0.3 s later, before "取消？"
// can be on the panel, cancel it.
TEST_F(ProgramJob, PanelKeysTappedWhilePrintingPauseResumeAndCancel)
{
    // A tall job's stream is taken only as it prints: the job before has ended first (the panel
    // is back on its idle screen, whose line 2 shows the origin and width).
    ASSERT_TRUE(Eventually([] { return PanelLine("0x90").rfind("O:", 0) == 0; }, 60))
        << "the job before did not end: the panel shows \"" << PanelLine("0x80") << "\"";
    std::string output;
    const long before = Rig().TotalFigure("passes");
    // Tall enough not to end by itself while the taps are tried: passes that stop are the taps'.
    ASSERT_TRUE(Rig().SendJob(400, 20000, output)) << output;
    ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "no pass reached the board";
    auto linesSince = [](size_t from) {
        const std::vector<std::string> lines = Rig().PanelLines(0);
        std::string all;
        for (size_t i = from; i < lines.size(); ++i) all += "\"" + lines[i] + "\" ";
        return all;
    };

    // Tapped at once, while the job's first pass fires; then continued.
    size_t from = Rig().PanelLines(0).size();
    ASSERT_TRUE(Rig().PressPanelKeys(0, "printPause@0+0.1"));
    ASSERT_TRUE(BoardsSettle(3, 30)) << "the passes go on after the panel's pause; panel since: " << linesSince(from);
    long paused = Rig().TotalFigure("passes");
    EXPECT_TRUE(Eventually([] { return PanelLine("0x80") == "暂停"; }, 10))
        << "the panel does not show the pause; since the tap: " << linesSince(from);
    from = Rig().PanelLines(0).size();
    ASSERT_TRUE(Rig().PressPanelKeys(0, "printPause@0+0.1"));
    ASSERT_TRUE(PassesGrowBeyond(paused, 30)) << "the panel's second pause tap did not resume; panel since: "
                                              << linesSince(from);

    // Paused again, and continued while the pause procedure still runs (it takes seconds): the
    // continue follows once the pause has ended.
    const int begun = Rig().DayLogLines("打印暂停操作开始");
    const int ended = Rig().DayLogLines("打印暂停操作结束");
    from = Rig().PanelLines(0).size();
    ASSERT_TRUE(Rig().PressPanelKeys(0, "printPause@0+0.1"));
    ASSERT_TRUE(Eventually([begun] { return Rig().DayLogLines("打印暂停操作开始") > begun; }, 30))
        << "the third pause tap was not taken; panel since: " << linesSince(from);
    ASSERT_TRUE(Rig().PressPanelKeys(0, "printPause@0+0.1"));
    ASSERT_TRUE(Eventually([ended] { return Rig().DayLogLines("打印暂停操作结束") > ended; }, 30))
        << "the pause procedure did not end";
    paused = Rig().TotalFigure("passes");
    EXPECT_NE(linesSince(from).find("\"0x80: 暂停\""), std::string::npos) << linesSince(from);
    ASSERT_TRUE(PassesGrowBeyond(paused, 30)) << "the continue tapped during the pause was lost; panel since: "
                                              << linesSince(from);
    EXPECT_TRUE(Eventually([] { return PanelLine("0x80").rfind("打印:", 0) == 0; }, 10)) << PanelLine("0x80");

    // Cancel and confirm tapped 0.3 s apart while the passes fire.
    from = Rig().PanelLines(0).size();
    ASSERT_TRUE(Rig().PressPanelKeys(0, "printCancel@0+0.1,confirm@0.4+0.1"));
    EXPECT_TRUE(BoardsSettle(3, 60)) << "the passes go on after the panel's cancel; panel since: " << linesSince(from);
    const long cancelled = Rig().TotalFigure("passes");
    EXPECT_TRUE(Eventually([] { return PanelLine("0x80").empty(); }, 30))
        << "the job did not end (the panel's idle screen); since the taps: " << linesSince(from);
    EXPECT_EQ(Rig().TotalFigure("passes"), cancelled) << "a pass fired after the panel's cancel";
    std::printf("panel taps: %ld passes in all\n", cancelled - before);
}

}  // namespace
}  // namespace progtest
