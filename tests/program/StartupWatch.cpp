/*
 * Records what the start-up dialog showed by filtering the events of the whole application. A
 * paint event of a label in an exposed dialog with a progress bar becomes one entry in paints_,
 * made just before the label draws itself. Start also records the labels already on the screen,
 * and Stop ends the recording. A screen shot must be asked for before the paint it waits for.
 */
#include "StartupWatch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QWindow>

#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

// The start-up dialog, when `widget` lies in it and it is on the screen.
QDialog* ShownStartupDialog(QWidget& widget)
{
    // window() of a top-level widget is the widget itself, so Start can pass whole windows and
    // eventFilter single labels.
    auto* dialog = qobject_cast<QDialog*>(widget.window());
    if (dialog == nullptr || dialog->findChild<QProgressBar*>() == nullptr) return nullptr;
    const QWindow* window = dialog->windowHandle();
    return window != nullptr && window->isExposed() ? dialog : nullptr;
}

}  // namespace

void StartupWatch::Start()
{
    qApp->installEventFilter(this);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (ShownStartupDialog(*top) == nullptr) continue;
        late_ = true;
        for (QLabel* label : top->findChildren<QLabel*>())
            if (label->isVisible()) Record(*label);
    }
}

void StartupWatch::Stop() { qApp->removeEventFilter(this); }

void StartupWatch::ShotWhenPainted(const QString& text, const std::string& shot)
{
    shotText_ = text;
    shot_ = shot;
}

bool StartupWatch::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        if (auto* label = qobject_cast<QLabel*>(object); label != nullptr && ShownStartupDialog(*label) != nullptr)
            Record(*label);
    // False passes the event on, so the label still paints.
    return false;
}

void StartupWatch::Record(QLabel& label)
{
    StartupPaint paint;
    paint.at = SecondsSinceStart();
    paint.text = label.text();
    // With no visible bar paint.bar stays -1, which tells it from a bar standing at 0.
    if (const QProgressBar* bar = label.window()->findChild<QProgressBar*>(); bar != nullptr && bar->isVisible())
        paint.bar = bar->value();
    const QWidget* main = MainWindow();
    // Before the main window is made the dialog is the program's only window.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != label.window()) paint.mainMade = true;
    paint.mainShown = main != nullptr && main->isVisible();
    paints_.push_back(paint);
    if (!shot_.empty() && paint.text.contains(shotText_)) {
        // After this paint has reached the screen.
        QMetaObject::invokeMethod(this, [shot = shot_] { SaveScreenShotOnUi(shot); }, Qt::QueuedConnection);
        // Emptied so that a later paint of the same text takes no second shot; the queued call
        // holds its own copy of the name.
        shot_.clear();
    }
}

}  // namespace progtest
