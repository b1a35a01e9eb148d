#pragma once
// What the operator saw of the program's start-up: every paint on the screen of the start-up
// dialog's status text (the dialog that holds a progress bar), with the bar's value and whether
// the main window had been made or shown at that moment. Made, started, read and deleted on the
// GUI thread.
#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QLabel;

namespace progtest {

struct StartupPaint {
    double at = 0;       // seconds since the program's start
    QString text;        // the status text painted
    int bar = -1;        // the bar's value then
    bool mainMade = false;  // any window but the dialog existed, shown or not
    bool mainShown = false;
};

class StartupWatch : public QObject {
public:
    // Watches every paint of the application from now on; a start-up dialog already on the
    // screen counts as painted now.
    void Start();
    void Stop();
    // The screen is saved as `shot` once a status text holding `text` has been painted.
    void ShotWhenPainted(const QString& text, const std::string& shot);
    const std::vector<StartupPaint>& Paints() const { return paints_; }
    // The dialog was on the screen already when the watch started: its first paint was missed.
    bool StartedLate() const { return late_; }

    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Record(QLabel& label);

    std::vector<StartupPaint> paints_;
    QString shotText_;
    std::string shot_;
    bool late_ = false;
};

}  // namespace progtest
