// The longest hold of the UI thread, as the program's UI-thread watch measures it, in three runs of
// the real program (built and run as main() does, under X, on boardsim boards over veth):
//   offline  - its one board silent; the offline question answered Yes; 15 s with the window up
//   boards   - nine boards of eight heads; 15 s with the window up (the configuration read and
//              the status)
//   job      - nine boards of eight heads; a RIP job streamed by ripsend and printed to its end
// Each run ends with the close procedure (as SIGTERM asks it). Every run is a process of its own
// (the watch's longest hold is the process's): without arguments the bench runs itself once per
// run and prints a table; `--run NAME` does one run. Needs root, network namespaces and a display:
//   xvfb-run -a -s "-screen 0 1366x768x24" build/bench/uiwatch/bench_uiwatch
// Exit code 77 (skipped) without them. ZORVIK_BENCH_DAY_LOG=<file> keeps a run's day log.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRig.h"
#include "app/UiWatchLog.h"
#include "app/WindowedProgram.h"
#include "common/LogFile.h"
#include "platform/os/ProcessExit.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiWatch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kRuns[] = {"offline", "boards", "job"};

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool MainWindowShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QWidget*>(QStringLiteral("Toolbar_StartPrint")) != nullptr) return true;
    return false;
}

// Answers Yes to the offline question, as the operator does.
void AnswerOfflineYes() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (box == nullptr || !box->isVisible()) continue;
        if (!box->text().contains(QStringLiteral("离线")) && !box->text().contains(QStringLiteral("offline"))) continue;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole) button->click();
    }
}

std::vector<std::string> HoldLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("UI thread held ") != std::string::npos) lines.push_back(line);
    return lines;
}

int RunOne(const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::printf("skipped: needs an X display (xvfb-run)\n");
        return 77;
    }
    const std::string why = progtest::ProgramRig::Unavailable();
    if (!why.empty()) {
        std::printf("skipped: %s\n", why.c_str());
        return 77;
    }
    progtest::RigOptions options;
    options.boards = name == "offline" ? 1 : 9;
    if (options.boards == 9) {
        // The largest machine: nine boards of eight heads, the table long enough for the job.
        options.printerType = "Sim_S1_72H_1G_Y_M_C_K";
        options.boardArgs = {"--setting", "terminal_position=170000"};
    }
    progtest::ProgramRig rig(options);
    if (!rig.ok()) {
        std::printf("the machine could not be set up: %s\n", rig.error().c_str());
        return 1;
    }
    // A silent board: the links fail and the program asks whether to go on offline.
    if (name == "offline" && !rig.SignalBoard(0, SIGSTOP)) {
        std::printf("the board could not be stopped\n");
        return 1;
    }
    InstallUiWatchLog();  // as main() does

    std::atomic<int> exitCode{-1};
    std::atomic<bool> stop{false};
    std::atomic<bool> shown{false};
    WindowedProgram* running = nullptr;
    platform::SetExitHook([&](int code) {
        exitCode.store(code);
        if (running != nullptr) running->Loop().Quit();
    });
    auto program = std::make_unique<WindowedProgram>(stop);
    std::string error;
    if (!program->HasDisplay(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (name == "offline") AnswerOfflineYes();
        shown = shown || MainWindowShown();
    });
    look.start(100);

    std::string note;
    std::thread driver([&] {
        const auto start = Clock::now();
        while (!shown && Clock::now() - start < std::chrono::seconds(120)) Sleep(0.1);
        if (!shown) note = "the main window never showed";
        Sleep(15);
        if (name == "job") {
            std::string output;
            if (!rig.SendJob(400, 600, output)) {
                note = "the job could not be sent: " + output;
            } else {
                // Printed once passes have come and then stood still for four seconds.
                long last = -1;
                auto still = Clock::now();
                const auto end = Clock::now() + std::chrono::seconds(180);
                while (Clock::now() < end) {
                    const long passes = rig.TotalFigure("passes");
                    if (passes != last) {
                        last = passes;
                        still = Clock::now();
                    } else if (passes > 0 && Clock::now() - still > std::chrono::seconds(4)) {
                        break;
                    }
                    Sleep(0.3);
                }
                if (rig.TotalFigure("passes") <= 0) note = "no pass reached the boards";
                else note = std::to_string(rig.TotalFigure("passes")) + " passes printed";
            }
        }
        stop.store(true);
    });
    running = program.get();
    program->Run();
    running = nullptr;
    driver.join();

    const platform::ui::UiHold longest = platform::ui::LongestUiHold();
    std::ifstream in(GetDayLogPath(), std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    for (const std::string& line : HoldLines(log.str())) std::printf("hold: %s\n", line.c_str());
    // Why a job printed nothing is in its day log.
    if (const char* keep = std::getenv("ZORVIK_BENCH_DAY_LOG"); keep != nullptr && *keep != '\0')
        std::ofstream(keep, std::ios::binary) << log.str();
    std::printf("RESULT %s %llu %s\n", name.c_str(), static_cast<unsigned long long>(longest.ms),
                longest.what.c_str());
    std::printf("exit code %d%s%s\n", exitCode.load(), note.empty() ? "" : "; ", note.c_str());
    if (name == "offline") rig.SignalBoard(0, SIGCONT);
    rig.TearDown();
    std::fflush(stdout);
    _exit(exitCode.load() == 0 && note.find("never") == std::string::npos ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return RunOne(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: bench_uiwatch [--run offline|boards|job]\n");
        return 2;
    }
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return 1;
    const std::string self = std::string("'") + exe + "'";
    std::printf("%-8s %10s %8s %6s  %s\n", "run", "longest_ms", "limit_ms", "ratio", "what");
    int status = 0;
    for (const char* run : kRuns) {
        FILE* child = popen((self + " --run " + run + " 2>&1").c_str(), "r");
        if (child == nullptr) return 1;
        std::string out;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, child) != nullptr) out += buffer;
        const int code = pclose(child);
        if (WIFEXITED(code) && WEXITSTATUS(code) == 77) {
            std::printf("%s", out.c_str());
            return 77;
        }
        const size_t at = out.find("RESULT ");
        if (at == std::string::npos) {
            std::printf("%-8s failed:\n%s\n", run, out.c_str());
            status = 1;
            continue;
        }
        std::istringstream result(out.substr(at + 7));
        std::string name, what;
        unsigned long long ms = 0;
        result >> name >> ms;
        std::getline(result, what);
        std::printf("%-8s %10llu %8llu %6.2f %s\n", run, ms, static_cast<unsigned long long>(platform::ui::kUiHoldLimitMs),
                    double(ms) / double(platform::ui::kUiHoldLimitMs), what.c_str());
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("hold: ", 0) == 0 || line.rfind("exit code", 0) == 0) std::printf("         %s\n", line.c_str());
        if (!WIFEXITED(code) || WEXITSTATUS(code) != 0) status = 1;
    }
    return status;
}
