// Board named mutexes of this test process live in a folder of its own, so parallel test
// processes never see each other's boards.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
std::string g_dir;

const bool kIsolated = [] {
    std::string dir = "/tmp/zorvik-test-runtime-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) return false;
    g_dir = dir;
    ::setenv("ZORVIK_RUNTIME_DIR", dir.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return true;
}();
}  // namespace
