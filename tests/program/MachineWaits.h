#pragma once
// Waits the cases share: on the boards' reports and on the program's windows.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace progtest {

// Passes fired on the boards grow beyond `passes` within `seconds`.
bool PassesGrowBeyond(long passes, double seconds);
// Passes stop growing on the boards for `quiet` seconds (at most `seconds` in all).
bool BoardsSettle(double quiet, double seconds);
// The main window shows, with no other top-level window (GUI thread).
bool MainWindowAlone();
// The other top-level windows: a message box by its text, another window by its title.
QString ShownTitles();
// Clicks `button` until the program takes the click, at most `attempts` times. The program drops
// clicks while the job routine waits for the motors (a flash spray between passes) and while the
// boards' status is more than a second old (late on a loaded machine), as it does a person's, who
// then clicks again. It handles a click on the GUI thread before Click returns, so `taken` tells
// right after it whether the click was taken.
bool ClickUntilTaken(const QPointer<QWidget>& button, const std::function<bool()>& taken, int attempts = 30);
// Whether a toolbar click was taken since this call: the program logs every toolbar click it
// takes ("17904 <name>" in the day log) as it handles it.
std::function<bool()> ToolbarClickLogged(const std::string& name);
// Whether a click that asks a question was taken: the program asks it inside the click, so its
// box (with `text`) shows within a few seconds of a click it took.
std::function<bool()> QuestionAsked(const QString& text);

}  // namespace progtest
