#pragma once
// The program with its window: the display backend, the single-copy test before any link or
// thread, the main dialog that hosts the main window and runs the windowed start-up, and the
// stop signals turned into the close procedure (its question answered Yes).
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class ApplicationStartup;
class MainFrame;
class BoardLinkSet;
class CQuenlo;
class QWidget;
class CQuenloDialogServices;
class CQuenloMFCDlg;
class MainDialogRequests;
class ProgramDialogs;
class SleepInhibit;
namespace platform::qt {
class QtDialogHost;
class QtKitWindow;
class QtPrompts;
class QtUiLoop;
}  // namespace platform::qt
namespace platform::ui {
class UiLoop;
class UiPrompts;
}

class WindowedProgram {
public:
    // Seams for running the program inside a test; the program itself passes none.
    struct Options {
        // The links' port factory and adapters (the in-process simulator).
        std::function<void(BoardLinkSet&)> setupLinks;
        // The waits that give the boards time to settle during the configuration read.
        bool settleWaits = true;
        // Called once on the UI thread, from the loop, after the main window is first shown.
        std::function<void(WindowedProgram&)> mainWindowShown;
    };

    // stop: set by SIGINT and SIGTERM.
    explicit WindowedProgram(const std::atomic<bool>& stop);
    WindowedProgram(const std::atomic<bool>& stop, Options options);
    ~WindowedProgram();

    // False (with the reason) when Qt cannot show windows here.
    bool HasDisplay(std::string& error) const;
    // Runs the program until the close procedure ends the process; the exit code.
    int Run();

    platform::ui::UiLoop& Loop();
    // The main window; null before it is made.
    CQuenlo* Window() const;
    // The widget of a named control of the shown main window; null when there is none.
    QWidget* MainWindowWidget(const std::u16string& control) const;
    // The main window's top-level widget (menu bar and kit window); null before it is made.
    QWidget* MainFrameWidget() const;

private:
    // Once the start-up dialog has been painted: the main window is built, step by step, and
    // handed to the dialog.
    void BuildMainWindow();
    void PostBuildStep(int step);
    void BuildStep(int step);
    void ShowMainWindow(bool show);
    void Print(const std::string& line);

    const std::atomic<bool>& stop_;
    Options options_;
    bool shownOnce_ = false;
    std::unique_ptr<platform::qt::QtUiLoop> loop_;
    std::unique_ptr<platform::qt::QtPrompts> promptBackend_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<platform::qt::QtDialogHost> dialogs_;
    std::unique_ptr<SleepInhibit> inhibit_;
    std::unique_ptr<ApplicationStartup> startup_;
    std::unique_ptr<CQuenloDialogServices> services_;
    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<ProgramDialogs> parts_;  // uses the request table
    std::unique_ptr<platform::qt::QtKitWindow> kit_;
    std::unique_ptr<MainFrame> frame_;  // shows kit_ under the dialog's menu bar
    std::unique_ptr<CQuenloMFCDlg> dialog_;
};
