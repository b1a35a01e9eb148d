#pragma once
// The program with its window: the display backend, the single-copy test before any link or
// thread, the main dialog that hosts the main window and runs the windowed start-up, and the
// stop signals turned into the close procedure (its question answered Yes).
#include <atomic>
#include <memory>
#include <string>

class ApplicationStartup;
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
class UiPrompts;
}

class WindowedProgram {
public:
    // stop: set by SIGINT and SIGTERM.
    explicit WindowedProgram(const std::atomic<bool>& stop);
    ~WindowedProgram();

    // False (with the reason) when Qt cannot show windows here.
    bool HasDisplay(std::string& error) const;
    // Runs the program until the close procedure ends the process; the exit code.
    int Run();

private:
    void CreateMainWindow(CQuenloMFCDlg& dialog);
    void ShowMainWindow(bool show);
    void Print(const std::string& line);

    const std::atomic<bool>& stop_;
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
    std::unique_ptr<CQuenloMFCDlg> dialog_;
};
