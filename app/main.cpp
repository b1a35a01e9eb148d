// Zorvik, the main program. With a display it opens the main dialog and its window; SIGINT and
// SIGTERM ask for the close procedure as the close box does, answered Yes. ZORVIK_HEADLESS=1 (or
// no display) runs the console start-up and the background threads until SIGINT or SIGTERM.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/ApplicationStartup.h"
#include "app/UiWatchLog.h"
#include "app/WindowedProgram.h"
#include "common/LangText.h"
#include "platform/os/ProcessExit.h"

namespace {

std::atomic<bool> g_stop{false};

// Qt ends the process when it cannot reach the display it is told of; without any, do not try.
bool HasDisplayEnvironment() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

void OnStopSignal(int) { g_stop.store(true); }

}  // namespace

int main() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    InstallUiWatchLog();

    const char* headless = std::getenv("ZORVIK_HEADLESS");
    const bool windowed = headless == nullptr || std::strcmp(headless, "1") != 0;
    if (windowed && !HasDisplayEnvironment()) {
        std::fprintf(stderr, "Zorvik: no display; running without a window\n");
    } else if (windowed) {
        WindowedProgram program(g_stop);
        std::string error;
        if (program.HasDisplay(error)) return program.Run();
        std::fprintf(stderr, "Zorvik: %s; running without a window\n", error.c_str());
    }

    ApplicationStartup::Options options;
    options.continueOffline = [] { return true; };
    options.print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    ApplicationStartup app(options);
    const ApplicationStartup::Result result = app.Run(g_stop);
    if (result == ApplicationStartup::Result::AlreadyRunning || result == ApplicationStartup::Result::Ended) {
        app.Shutdown();
        platform::ExitProcess(0);
        return 0;
    }
    if (result == ApplicationStartup::Result::LockUnusable) {
        app.Shutdown();
        platform::ExitProcess(1);
        return 1;
    }
    while (!g_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    options.print(PickLangString("正在关闭", "Shutting down"));
    app.Shutdown();
    options.print(PickLangString("已停止", "Stopped"));
    return 0;
}
