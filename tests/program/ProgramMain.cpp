// The program tests' main: the machine is set up (ProgramRig), then the program is built and run
// on this thread exactly as app/main.cpp does; the test cases run on a thread of their own and
// drive it through its windows (UiDriver.h). A case may end the program and start it again in the
// same folder on the same boards (StartProgramAgain). When they are done the program is asked to
// close as SIGTERM asks it, and the process ends with the cases' result.
//   test_program [gtest flags] [--boards N] [--english] [--printer-type NAME] [--board-arg ARG]...
//                [--network-timeout SECONDS]
// (--board-arg: one more boardsim argument for every board, as the group's machine has it)
// Exit code 77 (skipped) without root, network namespaces or a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ProgramRig.h"
#include "ProgramTest.h"
#include "app/WindowedProgram.h"
#include "platform/os/ProcessExit.h"
#include "platform/ui/UiLoop.h"

namespace progtest {
namespace {
ProgramRig* g_rig = nullptr;
std::chrono::steady_clock::time_point g_started;
std::atomic<int> g_exitCode{-1};
// A program's run has returned; the cases want another start.
std::mutex g_runLock;
std::condition_variable g_runChanged;
bool g_runEnded = false;
bool g_startAgain = false;
// The flag main()'s signal handler sets.
std::atomic<bool>* g_stop = nullptr;
}  // namespace

ProgramRig& Rig() { return *g_rig; }

double SecondsSinceStart()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_started).count();
}

int ProgramExitCode() { return g_exitCode.load(); }

bool StartProgramAgain(double seconds)
{
    std::unique_lock<std::mutex> hold(g_runLock);
    if (!g_runChanged.wait_for(hold, std::chrono::duration<double>(seconds), [] { return g_runEnded; })) return false;
    g_runEnded = false;
    // A stop asked of the last run is not one of the next.
    if (g_stop != nullptr) g_stop->store(false);
    g_startAgain = true;
    g_runChanged.notify_all();
    return true;
}

void StopAsSignalDoes()
{
    if (g_stop != nullptr) g_stop->store(true);
}

}  // namespace progtest

namespace {
// A failed run leaves the program's day logs and the boards' output beside the screenshots
// (ZORVIK_SHOT_DIR, CI's artifacts), named by the first failed case, so that what the program did
// on a loaded machine can be read afterwards.
void KeepLogsOfFailure(const progtest::ProgramRig& rig)
{
    const char* shots = std::getenv("ZORVIK_SHOT_DIR");
    if (shots == nullptr || *shots == '\0') return;
    std::string name = "program";
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count() && name == "program"; ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            if (suite.GetTestInfo(j)->result()->Failed()) {
                name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
                break;
            }
        }
    }
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string folder = std::string(shots) + "/logs-" + name + "-" + std::to_string(getpid());
    if (rig.KeepLogs(folder)) std::printf("the program's day logs and the boards' output: %s\n", folder.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    progtest::RigOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--boards") == 0 && i + 1 < argc) options.boards = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--english") == 0) options.english = true;
        else if (std::strcmp(argv[i], "--printer-type") == 0 && i + 1 < argc) options.printerType = argv[++i];
        else if (std::strcmp(argv[i], "--board-arg") == 0 && i + 1 < argc) options.boardArgs.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--network-timeout") == 0 && i + 1 < argc) options.networkTimeout = std::atoi(argv[++i]);
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::printf("skipped: needs an X display with a window manager (tests/program/run-under-x.sh)\n");
        return 77;
    }
    const std::string why = progtest::ProgramRig::Unavailable();
    if (!why.empty()) {
        std::printf("skipped: %s\n", why.c_str());
        return 77;
    }
    progtest::ProgramRig rig(options);
    if (!rig.ok()) {
        std::printf("the machine could not be set up: %s\n", rig.error().c_str());
        return 1;
    }
    progtest::g_rig = &rig;
    progtest::g_started = std::chrono::steady_clock::now();

    // The program ends itself through platform::ExitProcess; here that ends its loop, and the
    // test's result ends the process.
    std::atomic<int>& exitCode = progtest::g_exitCode;
    WindowedProgram* running = nullptr;
    platform::SetExitHook([&](int code) {
        exitCode.store(code);
        if (running != nullptr) running->Loop().Quit();
    });

    std::atomic<bool> stop{false};
    progtest::g_stop = &stop;
    auto program = std::make_unique<WindowedProgram>(stop);
    std::string error;
    if (!program->HasDisplay(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    std::thread cases([&] {
        int result = RUN_ALL_TESTS();
        // As SIGTERM: the close procedure, its question answered Yes.
        stop.store(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (exitCode.load() < 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (exitCode.load() < 0) {
            std::printf("FAILED: the program did not end within 120 s of the stop request\n");
            result = 1;
        } else if (exitCode.load() != 0) {
            std::printf("FAILED: the program ended with exit code %d\n", exitCode.load());
            result = 1;
        }
        if (result != 0) KeepLogsOfFailure(rig);
        rig.TearDown();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(result);
    });
    for (;;) {
        running = program.get();
        program->Run();
        running = nullptr;
        program.reset();
        // Ended by its own close: a case may start it again (the single-copy lock is free now).
        std::unique_lock<std::mutex> hold(progtest::g_runLock);
        progtest::g_runEnded = true;
        progtest::g_runChanged.notify_all();
        progtest::g_runChanged.wait(hold, [] { return progtest::g_startAgain; });
        progtest::g_startAgain = false;
        exitCode.store(-1);
        program = std::make_unique<WindowedProgram>(stop);
    }
}
