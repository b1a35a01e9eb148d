#pragma once
// The main window shown against simulated boards in process: the boards on an in-memory adapter,
// the window built in the kit language on Qt's event loop (this thread), and shown at the size of
// the screen. Closing the window ends the loop.
#include <memory>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtUiLoop.h"
#include "tools/boardsim/BoardSim.h"

struct MainWindowViewOptions {
    int boards = 3;                 // 1..9
    std::string language = "cn";    // "en" or "cn"
    std::string folder;             // program folder; empty: the tool's own
    double seconds = 0;             // > 0: close the window after that long
};

// Parses the arguments after the program name; false with a message on a bad one.
bool ParseMainWindowViewOptions(const std::vector<std::string>& args, MainWindowViewOptions& out, std::string& error);

class MainWindowView {
public:
    explicit MainWindowView(MainWindowViewOptions options);
    ~MainWindowView();

    // Builds and shows the window; false with the reason.
    bool Open(std::string& error);
    // Runs Qt's event loop until the window closes.
    void Run();

private:
    // Destroys the window while the UI loop keeps running, then ends the loop.
    void Close();

    MainWindowViewOptions options_;
    platform::qt::QtUiLoop loop_;
    platform::qt::QtPrompts promptBackend_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<platform::qt::QtDialogHost> dialogs_;
    MemoryNetwork net_;
    std::vector<std::unique_ptr<Decode>> codecs_;
    std::vector<std::unique_ptr<RawPort>> ports_;
    std::vector<std::unique_ptr<BoardSim>> sims_;
    std::unique_ptr<CQuenlo> window_;
    std::unique_ptr<platform::qt::QtKitWindow> kit_;
};
