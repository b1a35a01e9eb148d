// Launch to main window of the real program (built and run as main() does, under X, on boardsim
// boards over veth, the rig of the program tests) with one board and with nine boards of eight
// heads: the time from the program's start to its main window on the screen, and the adapter
// switches its links logged on the way (":网络连接超时,切换网卡"). Each run is a process of its
// own; without arguments the bench runs one and nine boards in turn, `--rounds N` times (3), and
// prints each run and the medians; `--run BOARDS` does one run. `--cores LIST` (as taskset takes
// it, e.g. 6,7) puts the program on those cores once its boards are up; the boards, machines of
// their own on a real printer, keep the cores the bench was started on. Needs root, network
// namespaces and a display:
//   xvfb-run -a -s "-screen 0 1366x768x24" build/bench/startup/bench_launch --cores 6,7
// Exit code 77 (skipped) without them.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "app/WindowedProgram.h"
#include "common/LogFile.h"
#include "platform/os/ProcessExit.h"
#include "platform/ui/UiLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLimitRatio = 1.5;  // nine boards within 1.5 x the one-board time

bool MainWindowShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QWidget*>(QStringLiteral("Toolbar_StartPrint")) != nullptr) return true;
    return false;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The machines of the program tests: one board of eight heads, or nine (the largest machine).
progtest::RigOptions Machine(int boards) {
    progtest::RigOptions options;
    options.boards = boards;
    options.printerType = "Sim_S1_" + std::to_string(8 * boards) + "H_1G_Y_M_C_K";
    options.boardArgs = {"--setting", "terminal_position=170000"};
    return options;
}

// "6,7" or "4-5" as a CPU set; false when it names none.
bool ParseCores(const std::string& list, cpu_set_t& set) {
    CPU_ZERO(&set);
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        int a = -1, b = -1;
        if (std::sscanf(part.c_str(), "%d-%d", &a, &b) == 2) {
        } else if (std::sscanf(part.c_str(), "%d", &a) == 1) {
            b = a;
        }
        for (int c = a; c >= 0 && c <= b && c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
    }
    return CPU_COUNT(&set) > 0;
}

int RunOne(int boards, const std::string& cores) {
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
    progtest::ProgramRig rig(Machine(boards));
    if (!rig.ok()) {
        std::printf("the machine could not be set up: %s\n", rig.error().c_str());
        return 1;
    }
    if (!cores.empty()) {
        cpu_set_t set;
        if (!ParseCores(cores, set) || sched_setaffinity(0, sizeof set, &set) != 0) {
            std::printf("the cores %s cannot be used\n", cores.c_str());
            return 1;
        }
    }
    std::atomic<int> exitCode{-1};
    std::atomic<bool> stop{false};
    WindowedProgram* running = nullptr;
    platform::SetExitHook([&](int code) {
        exitCode.store(code);
        if (running != nullptr) running->Loop().Quit();
    });
    // The launch: from here (the boards are up, as on a machine switched on before the program)
    // to the main window on the screen.
    const auto start = Clock::now();
    auto program = std::make_unique<WindowedProgram>(stop);
    std::string error;
    if (!program->HasDisplay(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    double shownMs = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (shownMs < 0 && MainWindowShown()) {
            shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            stop.store(true);  // the close procedure, as SIGTERM asks for it
        }
        if (shownMs < 0 && Clock::now() - start > std::chrono::seconds(60)) stop.store(true);
    });
    look.start(5);
    running = program.get();
    program->Run();
    running = nullptr;

    std::ifstream in(GetDayLogPath(), std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    const size_t switches = Count(log.str(), "切换网卡");
    std::printf("RESULT %d %.0f %zu\n", boards, shownMs, switches);
    std::printf("exit code %d\n", exitCode.load());
    rig.TearDown();
    std::fflush(stdout);
    _exit(shownMs >= 0 ? 0 : 1);
}

struct Run {
    int boards = 0;
    double ms = -1;
    long switches = -1;
};

Run RunChild(const std::string& self, int boards, const std::string& cores) {
    Run run;
    run.boards = boards;
    const std::string pin = cores.empty() ? std::string() : " --cores " + cores;
    FILE* child = popen((self + " --run " + std::to_string(boards) + pin + " 2>&1").c_str(), "r");
    if (child == nullptr) return run;
    std::string out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, child) != nullptr) out += buffer;
    const int code = pclose(child);
    if (WIFEXITED(code) && WEXITSTATUS(code) == 77) {
        std::printf("%s", out.c_str());
        std::exit(77);
    }
    const size_t at = out.find("RESULT ");
    if (at == std::string::npos) {
        std::printf("%d boards: failed:\n%s\n", boards, out.c_str());
        return run;
    }
    std::istringstream result(out.substr(at + 7));
    int b = 0;
    result >> b >> run.ms >> run.switches;
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, one = 0;
    std::string cores;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--run") == 0 && i + 1 < argc) one = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc) cores = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_launch [--rounds N] [--cores LIST] | --run BOARDS [--cores LIST]\n");
            return 2;
        }
    }
    if (one > 0) return RunOne(one, cores);
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return 1;
    const std::string self = std::string("'") + exe + "'";
    std::printf("%-6s %6s %10s %9s\n", "round", "boards", "launch_ms", "switches");
    std::vector<double> ones, nines;
    int status = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int boards : {1, 9}) {
            const Run run = RunChild(self, boards, cores);
            std::printf("%-6d %6d %10.0f %9ld\n", r + 1, run.boards, run.ms, run.switches);
            std::fflush(stdout);
            if (run.ms < 0) {
                status = 1;
                continue;
            }
            (boards == 1 ? ones : nines).push_back(run.ms);
        }
    }
    const double m1 = Median(ones), m9 = Median(nines);
    std::printf("median: one board %.0f ms, nine boards %.0f ms; nine / one = %.2f (limit %.1f)\n", m1, m9,
                m1 > 0 ? m9 / m1 : 0.0, kLimitRatio);
    return status;
}
