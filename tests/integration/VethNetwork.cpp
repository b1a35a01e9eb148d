/*
 * Builds the test wires by running the ip tool as child processes, one step at a time, and then
 * moves the constructing thread into the PC side with setns. A required command that fails puts
 * its text in error_ and ends the constructor with ok_ still false. The destructor runs after such
 * an early end too, so it copes with descriptors that were never opened. EnterBoard and EnterPc
 * switch the calling thread through the two descriptors opened here; other running threads stay
 * where they are.
 */
#include "VethNetwork.h"

#include "tests/common/SpawnProgram.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {
// Tells apart several networks built by one process; the pid in the tag tells processes apart.
std::atomic<int> g_counter{0};

using testproc::Spawn;
}  // namespace

std::string VethNetwork::Unavailable() {
    if (geteuid() != 0) return "needs root for network namespaces";
    pid_t pid = Spawn({"ip", "-V"}, true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "needs iproute2 (ip)";
    }
    return {};
}

// For steps that may fail. It still waits, so the next command cannot overtake this one and no
// zombie stays behind.
void VethNetwork::RunQuietly(const std::vector<std::string>& argv) {
    pid_t pid = Spawn(argv, true);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
}

bool VethNetwork::Run(const std::vector<std::string>& argv) {
    pid_t pid = Spawn(argv, true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string cmd;
        for (const auto& a : argv) cmd += a + " ";
        // Only the first failure is kept, since later ones tend to follow from it.
        if (error_.empty()) error_ = "failed: " + cmd;
        return false;
    }
    return true;
}

void VethNetwork::RemoveStale() {
    // Namespaces of test processes that died before their clean-up (the pid is in the name).
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/var/run/netns", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zvpc", 0) != 0 && name.rfind("zvbd", 0) != 0) continue;
        // Parsing stops at the "x": "zvpc1234x0" gives 1234. A name without digits there gives 0
        // and is left alone.
        const long pid = std::strtol(name.c_str() + 4, nullptr, 10);
        // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM, means
        // it may be alive, so its namespace stays.
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) RunQuietly({"ip", "netns", "del", name});
    }
}

VethNetwork::VethNetwork(int pairs) : pairs_(pairs) {
    static std::once_flag staleRemoved;
    std::call_once(staleRemoved, [this] { RemoveStale(); });
    // Pid 1234 gives "1234x0" for its first network. RemoveStale needs the pid right after the
    // four-letter prefix.
    tag_ = std::to_string(getpid()) + "x" + std::to_string(g_counter++);
    pcNs_ = "zvpc" + tag_;
    boardNs_ = "zvbd" + tag_;
    // A network namespace belongs to a thread, so this takes the calling thread's own, before
    // anything changes it.
    originalNs_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (!Run({"ip", "netns", "add", pcNs_}) || !Run({"ip", "netns", "add", boardNs_})) return;
    // No IPv6 chatter from the kernel on the test wires (best effort).
    for (const auto& ns : {pcNs_, boardNs_}) {
        RunQuietly({"ip", "netns", "exec", ns, "sysctl", "-q", "-w", "net.ipv6.conf.default.disable_ipv6=1"});
        RunQuietly({"ip", "netns", "exec", ns, "sysctl", "-q", "-w", "net.ipv6.conf.all.disable_ipv6=1"});
    }
    for (int i = 0; i < pairs; ++i) {
        if (!Run({"ip", "link", "add", PcAdapter(i), "netns", pcNs_, "type", "veth", "peer", "name",
                  BoardAdapter(i), "netns", boardNs_}) ||
            !Run({"ip", "-n", pcNs_, "link", "set", PcAdapter(i), "up"}) ||
            !Run({"ip", "-n", boardNs_, "link", "set", BoardAdapter(i), "up"})) {
            return;
        }
    }
    pcNsFd_ = open(("/var/run/netns/" + pcNs_).c_str(), O_RDONLY | O_CLOEXEC);
    boardNsFd_ = open(("/var/run/netns/" + boardNs_).c_str(), O_RDONLY | O_CLOEXEC);
    if (originalNs_ < 0 || pcNsFd_ < 0 || boardNsFd_ < 0) {
        error_ = "cannot open the namespaces";
        return;
    }
    // Entered last, so a failure above leaves the thread in its original namespace.
    if (setns(pcNsFd_, CLONE_NEWNET) != 0) {
        error_ = "cannot enter the PC namespace";
        return;
    }
    ok_ = true;
}

VethNetwork::~VethNetwork() {
    // Kill overwrites entries with -1 but never resizes the vector, so this loop stays valid.
    for (pid_t pid : children_) Kill(pid);
    if (originalNs_ >= 0) {
        setns(originalNs_, CLONE_NEWNET);
        close(originalNs_);
    }
    if (pcNsFd_ >= 0) close(pcNsFd_);
    if (boardNsFd_ >= 0) close(boardNsFd_);
    // Deleting the namespaces removes the veth pairs with them.
    Run({"ip", "netns", "del", pcNs_});
    Run({"ip", "netns", "del", boardNs_});
}

// Linux allows 15 characters in an interface name: "zp4194304x0_0" takes 13, so the prefix has to
// stay short.
std::string VethNetwork::PcAdapter(int pair) const { return "zp" + tag_ + "_" + std::to_string(pair); }
std::string VethNetwork::BoardAdapter(int pair) const { return "zb" + tag_ + "_" + std::to_string(pair); }

void VethNetwork::EnterBoard() { setns(boardNsFd_, CLONE_NEWNET); }
void VethNetwork::EnterPc() { setns(pcNsFd_, CLONE_NEWNET); }

pid_t VethNetwork::SpawnInBoardNamespace(const std::vector<std::string>& argv) {
    // ip replaces itself with the program, so the returned pid is the program's own and Kill
    // reaches it directly.
    std::vector<std::string> full = {"ip", "netns", "exec", boardNs_};
    full.insert(full.end(), argv.begin(), argv.end());
    pid_t pid = Spawn(full, false);
    if (pid > 0) children_.push_back(pid);
    return pid;
}

void VethNetwork::Kill(pid_t pid) {
    if (pid <= 0) return;
    if (kill(pid, SIGTERM) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // Forgets the pid, as the system may give it to another process before the destructor runs.
    for (auto& c : children_) {
        if (c == pid) c = -1;
    }
}
