/*
 * Holds the update tool back until the program that launched it has ended, then picks the program
 * to start and starts it. The process id comes from the environment and is polled; the name comes
 * from a file beside the program, and unusable content falls back to the default name with a
 * reason for the log.
 */
#include "updater/brenvo/BrenvoSteps.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/os/ProcessStart.h"

namespace {

constexpr char kWaitPidVariable[] = "BRENVO_WAIT_PID";

bool ProcessAlive(pid_t pid)
{
    // Signal 0 delivers nothing and only tests for the process. Other errors, such as a missing
    // permission, still mean that it exists.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    // An ended child its parent has not reaped yet still has an entry: state 'Z'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The name in parentheses may itself hold ')' or spaces, so the last ')' counts: in "12 (a) b)
    // Z 1" the state is two characters after it.
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace

WaitResult WaitForProgramEnd(std::chrono::milliseconds limit)
{
    const char* text = std::getenv(kWaitPidVariable);
    if (!text || !*text) return WaitResult::NoProcess;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // Trailing text such as "12x" is refused, and so are 0 and negative numbers, which kill would
    // take as process groups.
    if (*end != '\0' || pid <= 1) return WaitResult::NoProcess;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ProcessAlive(static_cast<pid_t>(pid))) {
        if (std::chrono::steady_clock::now() >= deadline) return WaitResult::StillRunning;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WaitResult::Ended;
}

std::string ReadProgramName(const std::string& programFolder, std::string& why)
{
    why.clear();
    std::ifstream file(programFolder + "exe_name.txt", std::ios::binary);
    if (!file) {
        why = "exe_name.txt missing";
        return kDefaultProgramName;
    }
    // One byte more than the buffer tells a full buffer from a longer name.
    std::vector<char> buffer(kProgramNameBuffer + 1, '\0');
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t count = static_cast<size_t>(file.gcount());
    const std::string name(buffer.data(), strnlen(buffer.data(), count));
    // The bytes read count here, not the name's length: a short name padded with zeros to 256
    // bytes is refused too.
    if (count >= kProgramNameBuffer) {
        why = "exe_name.txt holds 256 bytes or more";
        return kDefaultProgramName;
    }
    if (name.empty()) {
        why = "exe_name.txt empty";
        return kDefaultProgramName;
    }
    if (name == "." || name == ".." || name.find('/') != std::string::npos) {
        why = "exe_name.txt names no file beside the program";
        return kDefaultProgramName;
    }
    return name;
}

bool StartProgramDetached(const std::string& path, std::string& why)
{
    int rc = 0;
    if (!platform::StartDetachedProgram(path, kWaitPidVariable, nullptr, &rc)) {
        why = "cannot start " + path + ": " + std::strerror(rc);
        return false;
    }
    return true;
}
