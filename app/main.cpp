// Zorvik, the main program: the start-up, then the background threads until SIGINT or SIGTERM.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/ApplicationStartup.h"
#include "common/LangText.h"
#include "platform/os/ProcessExit.h"

namespace {

std::atomic<bool> g_stop{false};

void OnStopSignal(int) { g_stop.store(true); }

}  // namespace

int main() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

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
    while (!g_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    options.print(PickLangString("正在关闭", "Shutting down"));
    app.Shutdown();
    options.print(PickLangString("已停止", "Stopped"));
    return 0;
}
