// The program tests' main: the machine is set up (ProgramRig), then the program is built and run
// on this thread exactly as app/main.cpp does; the test cases run on a thread of their own and
// drive it through its windows (UiDriver.h). When they are done the program is asked to close as
// SIGTERM asks it, and the process ends with the cases' result.
//   test_program [gtest flags] [--boards N] [--english] [--printer-type NAME] [--board-arg ARG]...
// (--board-arg: one more boardsim argument for every board, as the group's machine has it)
// Exit code 77 (skipped) without root, network namespaces or a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ProgramRig.h"
#include "ProgramTest.h"
#include "app/WindowedProgram.h"
#include "platform/os/ProcessExit.h"

namespace progtest {
namespace {
ProgramRig* g_rig = nullptr;
std::chrono::steady_clock::time_point g_started;
}  // namespace

ProgramRig& Rig() { return *g_rig; }

double SecondsSinceStart()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_started).count();
}

}  // namespace progtest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    progtest::RigOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--boards") == 0 && i + 1 < argc) options.boards = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--english") == 0) options.english = true;
        else if (std::strcmp(argv[i], "--printer-type") == 0 && i + 1 < argc) options.printerType = argv[++i];
        else if (std::strcmp(argv[i], "--board-arg") == 0 && i + 1 < argc) options.boardArgs.push_back(argv[++i]);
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

    // The program ends itself through platform::ExitProcess; here the test's result ends it.
    std::atomic<int> exitCode{-1};
    platform::SetExitHook([&exitCode](int code) { exitCode.store(code); });

    std::atomic<bool> stop{false};
    WindowedProgram program(stop);
    std::string error;
    if (!program.HasDisplay(error)) {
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
        rig.TearDown();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(result);
    });
    program.Run();
    cases.join();
    return 1;
}
