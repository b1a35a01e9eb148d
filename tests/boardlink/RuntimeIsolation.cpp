// Board named mutexes of this test process live in a folder of its own, so parallel test
// processes never see each other's boards.
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
const bool kIsolated = [] {
    std::string dir = "/tmp/zorvik-test-runtime-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(dir.data()) != nullptr) ::setenv("ZORVIK_RUNTIME_DIR", dir.c_str(), 1);
    return true;
}();
}  // namespace
