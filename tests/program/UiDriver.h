#pragma once
// Driving the running program as a person does, from the test thread: the program's GUI thread
// runs its own loop (as in main()), and every look at a widget and every input event is carried
// over to it. Widgets are found by what a person sees: window titles, shown texts (a painted kit
// control's shown text is its accessible name), the skin's control names (object names), button
// and menu texts. Input is QTest's mouse and key events, posted so that a click that opens a
// modal window returns at once (the window's own loop then serves the next looks).
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QMenu;
class QMessageBox;

namespace progtest {

// Runs fn on the GUI thread and returns its result; a default result (and a test failure) when
// the GUI thread has not run it within `seconds` (a frozen window).
template <class R>
R OnUi(std::function<R()> fn, double seconds = 20);
void OnUiDo(std::function<void()> fn, double seconds = 20);

// Polls pred on the GUI thread every 100 ms until it is true; false after `seconds`.
bool WaitUntil(const std::function<bool()>& pred, double seconds);
// Polls pred on the test thread every 100 ms; false after `seconds`.
bool Eventually(const std::function<bool()>& pred, double seconds);
void Sleep(double seconds);

// --- finding (GUI thread) ---
// The program's main window: the top-level window that holds the toolbar's "Toolbar_StartPrint".
QWidget* MainWindow();
// A shown widget of the main window by its skin name; null when there is none or it is hidden.
QWidget* MainControl(const QString& name);
// The text a person reads on a control of the main window (label, button, edit, combo).
QString ShownText(QWidget* widget);
// A visible top-level window whose title contains `title` (not the main window unless asked).
QWidget* TopLevelWithTitle(const QString& title);
// Visible top-level windows other than the main window (dialogs, boxes, menus).
QWidgetList OtherTopLevels();
// A visible message box whose text contains `text` (any when empty).
QMessageBox* MessageBoxWith(const QString& text);
// A visible push button or painted button in `window` whose shown text is `text` (the '&' of
// a mnemonic ignored).
QWidget* ButtonWithText(QWidget* window, const QString& text);
// An action of a visible popup menu whose text is `text` ('&' ignored), and its menu.
QAction* MenuAction(const QString& text, QMenu** menu = nullptr);
// A visible file dialog whose title contains `title`.
QFileDialog* FileDialogWithTitle(const QString& title);

// --- input (given once the widget's window is on the screen, mapped by the window manager;
// posted to the GUI thread; they return once the event was delivered or a modal loop it opened
// is running) ---
void Click(QPointer<QWidget> widget);
void ClickAt(QPointer<QWidget> widget, QPoint point);
void DoubleClickAt(QPointer<QWidget> widget, QPoint point);
// The left button held down on the widget's centre, and let go (a press-and-hold button).
void Press(QPointer<QWidget> widget);
void Release(QPointer<QWidget> widget);
void TypeText(QPointer<QWidget> widget, const QString& text);
void PressKey(QPointer<QWidget> widget, Qt::Key key);
// Clicks the action's place in its open menu.
void ClickMenuAction(const QString& text);
// Types a path into the file dialog's name field and presses Enter.
void TypePathIntoFileDialog(const QString& title, const QString& path);
// Closes a top-level window as its close box does (the window manager's close request).
void CloseWindow(QPointer<QWidget> window);

// The whole screen (with the window manager's frames) as $ZORVIK_SHOT_DIR/program-<name>.png.
void SaveScreenShot(const std::string& name);
// The same, on the GUI thread itself.
void SaveScreenShotOnUi(const std::string& name);

}  // namespace progtest

#include "UiDriver.inl"
