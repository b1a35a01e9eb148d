/*
 * Polls the rig's pass total and the program's windows, so cases wait on real progress instead of
 * fixed delays. ClickUntilTaken pairs each click with a caller's predicate; ToolbarClickLogged and
 * QuestionAsked build such predicates, one from the day log, the other from a message box.
 */
#include "MachineWaits.h"

#include <QMessageBox>
#include <QWidget>

#include <chrono>
#include <cstdio>

#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {

using Clock = std::chrono::steady_clock;

bool PassesGrowBeyond(long passes, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (Rig().TotalFigure("passes") > passes) return true;
        Sleep(0.2);
    }
    return false;
}

bool BoardsSettle(double quiet, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    long last = -1;
    auto since = Clock::now();
    while (Clock::now() < end) {
        const long passes = Rig().TotalFigure("passes");
        // A changed total restarts the quiet period, and the -1 start makes a first reading of 0
        // or more count as a change. With quiet 3, a total that stays at 12 succeeds about 3
        // seconds after it was first read.
        if (passes != last) {
            last = passes;
            since = Clock::now();
        } else if (std::chrono::duration<double>(Clock::now() - since).count() >= quiet) {
            return true;
        }
        Sleep(0.2);
    }
    return false;
}

bool MainWindowAlone()
{
    QWidget* main = MainWindow();
    return main != nullptr && main->isVisible() && OtherTopLevels().isEmpty();
}

QString ShownTitles()
{
    return OnUi<QString>([] {
        QString titles;
        for (QWidget* top : OtherTopLevels())
            titles += "\"" + (qobject_cast<QMessageBox*>(top) ? static_cast<QMessageBox*>(top)->text() : top->windowTitle()) +
                      "\" ";
        return titles;
    });
}

bool ClickUntilTaken(const QPointer<QWidget>& button, const std::function<bool()>& taken, int attempts)
{
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        Click(button);
        if (taken()) return true;
        // The click may have destroyed the button, so the QPointer is tested on the GUI thread
        // before its name is read.
        const QString name = OnUi<QString>([button] { return button ? button->objectName() : QString(); });
        std::printf("click %d on %s dropped (the machine is busy); clicking again\n", attempt, name.toStdString().c_str());
        Sleep(1);  // a person's pause before the next try
    }
    return false;
}

std::function<bool()> ToolbarClickLogged(const std::string& name)
{
    const std::string line = "17904 " + name;
    // The count is taken when the predicate is built, so build it before the click: with 2 lines
    // then, it turns true at 3.
    return [line, before = Rig().DayLogLines(line)] { return Rig().DayLogLines(line) > before; };
}

std::function<bool()> QuestionAsked(const QString& text)
{
    return [text] { return WaitUntil([text] { return MessageBoxWith(text) != nullptr; }, 3); };
}

}  // namespace progtest
