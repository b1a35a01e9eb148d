/*
 * Carries looks and input from the test thread over to the GUI thread. An input call such as
 * ClickAt polls until the target's window is exposed, then Post queues the event and waits until
 * the GUI thread serves its queue again, so calls made one after another keep their order. The
 * finders walk QApplication's widgets directly and must run on the GUI thread, inside OnUi, OnUiDo
 * or a WaitUntil predicate. Widgets to act on are held as QPointer and tested again on the GUI
 * thread, because a window may be deleted between the look and the input.
 */
#include "UiDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ProgramTest.h"
#include "tests/common/SpawnProgram.h"

#include <sys/wait.h>

namespace progtest {
namespace {

// Brings a button or menu text to what a person reads: the part after a tab, where a menu keeps
// its shortcut, is cut off and the mnemonic marks are dropped. "&Open\tCtrl+O" becomes "Open".
QString Plain(QString text)
{
    text = text.section('\t', 0, 0);
    text.remove('&');
    return text.trimmed();
}

bool Shown(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

// A person acts only on what is on the screen. A window just shown is framed and placed by the
// window manager before it is mapped; input given to it before then lands where Qt still thinks
// the window is (a popup it opens shows a title bar's height off its button).
bool OnScreen(const QPointer<QWidget>& widget)
{
    const bool mapped = WaitUntil([widget] {
        if (!widget) return true;  // gone: the input is dropped
        // The native window belongs to the top-level widget, so a button is judged by the window
        // it lies in. The handle is null until that window has been created natively.
        const QWindow* window = widget->window()->windowHandle();
        return window != nullptr && window->isExposed();
    }, 20);
    if (!mapped) {
        const QString title = OnUi<QString>([widget] { return widget ? widget->window()->windowTitle() : QString(); });
        ADD_FAILURE() << "the window \"" << title.toStdString() << "\" is not on the screen after 20 s";
    }
    // True also when the widget is gone, so a caller must test the pointer again in what it posts.
    return mapped;
}

// Posts fn; returns once it has started and the GUI thread serves events again (after fn, or
// inside a modal loop fn opened).
void Post(std::function<void()> fn)
{
    // Shared with the queued call, which can still run after the wait below has given up and this
    // function has returned.
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> begun = started->get_future();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [fn = std::move(fn), started] {
            // Set before fn runs, because fn may open a modal window and not return until that
            // window closes.
            started->set_value();
            fn();
        },
        Qt::QueuedConnection);
    if (begun.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the GUI thread did not take the input";
        return;
    }
    // Served again, unless the input ended the program (its close, answered Yes).
    auto served = std::make_shared<std::promise<void>>();
    std::future<void> back = served->get_future();
    // This call stands behind fn in the same queue. It runs when fn has returned, or earlier from
    // the event loop of a modal window that fn opened; in both cases the next look will be served.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [served] { served->set_value(); }, Qt::QueuedConnection);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (back.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // Waiting in slices of 100 ms lets this see that the program has ended, which is no
        // failure here. A negative code counts as still running.
        if (ProgramExitCode() >= 0) return;
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "the GUI thread did not answer after the input";
            return;
        }
    }
}

}  // namespace

void OnUiDo(std::function<void()> fn, double seconds)
{
    // OnUi hands back a result, so a function without one is wrapped to give true.
    OnUi<bool>([fn = std::move(fn)] {
        fn();
        return true;
    }, seconds);
}

bool WaitUntil(const std::function<bool()>& pred, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // pred is tried before the clock is read, so it is asked at least once even when `seconds`
        // is 0. Each look has OnUi's own limit of 20 s, so a frozen GUI thread can hold this call
        // longer than `seconds`.
        if (OnUi<bool>(pred)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool Eventually(const std::function<bool()>& pred, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // pred runs on the calling thread, so a condition that looks at widgets belongs in WaitUntil
    // instead.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

QWidget* MainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Visibility is not asked for: a main window that is made but still hidden is returned
        // too, and a caller that cares tests isVisible itself, as StartupWatch::Record does.
        if (top->findChild<QWidget*>(QStringLiteral("Toolbar_StartPrint")) != nullptr) return top;
    }
    return nullptr;
}

QWidget* MainControl(const QString& name)
{
    QWidget* window = MainWindow();
    if (window == nullptr) return nullptr;
    // Several widgets may carry the same name, so a hidden one is passed over and the search goes
    // on.
    for (QWidget* widget : window->findChildren<QWidget*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
}

QString ShownText(QWidget* widget)
{
    if (widget == nullptr) return {};
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    // The text comes back as it is set, with the '&' of a mnemonic still in it, unlike the
    // comparison in ButtonWithText.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return widget->accessibleName();
}

QWidget* TopLevelWithTitle(const QString& title)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (Shown(top) && top->windowTitle().contains(title)) return top;
    return nullptr;
}

QWidgetList OtherTopLevels()
{
    QWidgetList found;
    QWidget* main = MainWindow();
    // Tool tips are left out, since one that pops up under the mouse would look like an open
    // dialog. Before the main window is made `main` is null and no window is excluded on its
    // account.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && Shown(top) && top->windowType() != Qt::ToolTip) found.push_back(top);
    return found;
}

QMessageBox* MessageBoxWith(const QString& text)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        // Shown is false for the null that a failed cast gives, so box is not touched for other
        // kinds of window. The menu and file dialog searches rely on the same.
        if (Shown(box) && box->text().contains(text)) return box;
    }
    return nullptr;
}

QWidget* ButtonWithText(QWidget* window, const QString& text)
{
    if (window == nullptr) return nullptr;
    // Texts are compared whole after Plain: "&Yes" is found by "Yes" but not by "Ye". `text`
    // itself is not put through Plain, so it must come without '&'. A widget that is no Qt button
    // counts only if it also has an object name.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!Shown(widget)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (Plain(button->text()) == text) return button;
        } else if (Plain(widget->accessibleName()) == text && !widget->objectName().isEmpty()) {
            return widget;
        }
    }
    return nullptr;
}

QAction* MenuAction(const QString& text, QMenu** menu)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<QMenu*>(top);
        if (!Shown(popup)) continue;
        for (QAction* action : popup->actions()) {
            if (action->isVisible() && Plain(action->text()) == text) {
                // Written only on a match, so the caller's pointer keeps its value when nothing is
                // found. The menu is needed to work out where the action is drawn.
                if (menu != nullptr) *menu = popup;
                return action;
            }
        }
    }
    return nullptr;
}

QFileDialog* FileDialogWithTitle(const QString& title)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        if (Shown(dialog) && dialog->windowTitle().contains(title)) return dialog;
    }
    return nullptr;
}

void ClickAt(QPointer<QWidget> widget, QPoint point)
{
    if (!OnScreen(widget)) return;
    // The widget may be deleted between the wait and this call, so the pointer is tested once more
    // and the click is dropped if it is null.
    Post([widget, point] {
        if (widget) QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    });
}

void DoubleClickAt(QPointer<QWidget> widget, QPoint point)
{
    if (!OnScreen(widget)) return;
    Post([widget, point] {
        if (widget) QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    });
}

void Click(QPointer<QWidget> widget)
{
    // The size is read on the GUI thread. A widget that is gone gives the point (0, 0), which is
    // not used, as ClickAt then drops the input.
    const QPoint centre = OnUi<QPoint>([widget] { return widget ? widget->rect().center() : QPoint(); });
    ClickAt(widget, centre);
}

void Press(QPointer<QWidget> widget)
{
    if (!OnScreen(widget)) return;
    Post([widget] {
        if (widget) QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    });
}

void Release(QPointer<QWidget> widget)
{
    // Unlike Press this does not wait for the window to be on the screen, so the release is sent
    // even if the press has hidden it.
    Post([widget] {
        if (widget) QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    });
}

void TypeText(QPointer<QWidget> widget, const QString& text)
{
    if (!OnScreen(widget)) return;
    Post([widget, text] {
        if (widget) QTest::keyClicks(widget, text);
    });
}

void PressKey(QPointer<QWidget> widget, Qt::Key key)
{
    if (!OnScreen(widget)) return;
    Post([widget, key] {
        if (widget) QTest::keyClick(widget, key);
    });
}

void ClickMenuAction(const QString& text)
{
    QMenu* menu = nullptr;
    QPoint place;
    const bool found = OnUi<bool>([&] {
        QAction* action = MenuAction(text, &menu);
        if (action == nullptr) return false;
        // The geometry is in the menu's own coordinates, as ClickAt expects them.
        place = menu->actionGeometry(action).center();
        return true;
    });
    if (!found) {
        ADD_FAILURE() << "no open menu has \"" << text.toStdString() << "\"";
        return;
    }
    // A click on the place, rather than a call to trigger(), goes through the menu's own mouse
    // handling, which also closes the popup.
    ClickAt(QPointer<QWidget>(menu), place);
}

void TypePathIntoFileDialog(const QString& title, const QString& path)
{
    QPointer<QWidget> field = OnUi<QWidget*>([&]() -> QWidget* {
        QFileDialog* dialog = FileDialogWithTitle(title);
        return dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    });
    if (!field) {
        ADD_FAILURE() << "no file dialog \"" << title.toStdString() << "\" with a name field";
        return;
    }
    // A person types into the field that has the focus; without it the dialog keeps a stale
    // selection and its accept button stays disabled.
    OnUiDo([field] {
        if (!field) return;
        field->window()->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
    });
    // Focus that does not come within 5 s is not a failure here; the path is typed all the same.
    WaitUntil([field] { return field && QApplication::focusWidget() == field.data(); }, 5);
    // With everything selected the typed path replaces a name already in the field instead of
    // being added to it.
    OnUiDo([field] {
        if (field) static_cast<QLineEdit*>(field.data())->selectAll();
    });
    TypeText(field, path);
    PressKey(field, Qt::Key_Return);
}

void CloseWindow(QPointer<QWidget> window)
{
    // The window manager's close (Alt+F4 under openbox) on the active window, as the close box.
    if (!OnScreen(window)) return;
    const unsigned long id = OnUi<unsigned long>([window]() -> unsigned long {
        // 0 stands for a window that is gone, and the function then ends without sending a key.
        if (!window) return 0;
        window->activateWindow();
        return static_cast<unsigned long>(window->winId());
    });
    if (id == 0) return;
    // The key goes to whichever window is active, so --sync makes xdotool wait until this one is.
    // --clearmodifiers keeps a modifier that is held down from turning Alt+F4 into another key.
    const pid_t pid = testproc::Spawn({"xdotool", "windowactivate", "--sync", std::to_string(id), "key", "--clearmodifiers", "alt+F4"});
    // Collects the finished xdotool process. The program may still be handling the close at this
    // point, so a caller has to wait for the window to go.
    if (pid > 0) waitpid(pid, nullptr, 0);
}

void SaveScreenShotOnUi(const std::string& name)
{
    const char* folder = std::getenv("ZORVIK_SHOT_DIR");
    // Without a folder shots are switched off and nothing is written.
    if (folder == nullptr || *folder == '\0') return;
    const QString path = QString::fromStdString(std::string(folder) + "/program-" + name + ".png");
    if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(path, "PNG");
}

void SaveScreenShot(const std::string& name)
{
    // A window just shown is mapped and painted after round trips to the X server and the window
    // manager: the shot waits for every shown window to be on the screen, and for the frames.
    const bool exposed = WaitUntil([] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowType() == Qt::ToolTip) continue;
            const QWindow* window = top->windowHandle();
            if (window == nullptr || !window->isExposed()) return false;
        }
        return true;
    }, 5);
    // A missed wait is printed, not counted as a test failure, and the shot is taken anyway.
    if (!exposed) std::printf("shot %s: a shown window is not on the screen after 5 s\n", name.c_str());
    Sleep(0.2);
    OnUiDo([name] { SaveScreenShotOnUi(name); });
}

}  // namespace progtest
