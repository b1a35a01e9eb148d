#pragma once
// Waits the cases share: on the boards' reports and on the program's windows.
#include <QString>

namespace progtest {

// Passes fired on the boards grow beyond `passes` within `seconds`.
bool PassesGrowBeyond(long passes, double seconds);
// Passes stop growing on the boards for `quiet` seconds (at most `seconds` in all).
bool BoardsSettle(double quiet, double seconds);
// The main window shows, with no other top-level window (GUI thread).
bool MainWindowAlone();
// The other top-level windows: a message box by its text, another window by its title.
QString ShownTitles();

}  // namespace progtest
