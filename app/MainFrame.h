#pragma once
// The program's main window on screen: the main dialog's menu bar (menu 130, as the dialog shows
// it once the start-up ends) above the kit window, which fills the rest. A chosen item is the
// dialog's menu command: WM_COMMAND with its number, posted to the dialog.
#include <QPointer>
#include <QWidget>

#include "platform/ui/UiLoop.h"

class QMenuBar;

class MainFrame {
public:
    // kit: the kit window's widget, which becomes the frame's content.
    MainFrame(QWidget& kit, platform::ui::UiLoop& loop, platform::ui::WindowHandle dialog, bool english);
    ~MainFrame();
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    QWidget& Window() { return *frame_; }
    QMenuBar& MenuBar() { return *bar_; }

private:
    QWidget* frame_ = nullptr;
    QMenuBar* bar_ = nullptr;  // owned by the frame
    QPointer<QWidget> kit_;    // owned by its kit window
};
