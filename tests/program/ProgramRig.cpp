/*
 * Lays a temporary machine around a program: two folders with configuration files, a free loopback
 * port, and one simulated board process per network namespace, each joined to this side by a veth
 * pair. The constructor clears leftovers, writes the files, starts the boards one by one and then
 * waits for traffic from them. The first set-up step that fails leaves its text in error_, which
 * turns ok() false and stops the steps after it. After that the boards are separate processes
 * reached through files under root_ and signals: reports and panel output are read afresh on each
 * call, keys are handed over as a file. TearDown undoes what was recorded along the way, so it
 * also fits a set-up that stopped halfway.
 */
#include "ProgramRig.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/Paths.h"
#include "tests/common/SpawnProgram.h"
#include "tests/BuildPaths.h"

namespace progtest {
namespace {

namespace fs = std::filesystem;

constexpr char kPrinterType[] = "Sim_S1_1H_1G_Y_M_C_K";

// Binary, because Language.ini holds zero bytes. The stream is a temporary that closes at the end
// of the statement, so the file is flushed before the function returns; PressPanelKeys counts on
// that when it renames.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Gives the exit code, or -1 for a pid that never started, a failed wait or a death by signal.
// Comparing with 0 therefore covers every kind of failure.
int Wait(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A port nobody listens on now (the kernel's choice).
int FreeTcpPort()
{
    // The address keeps port 0, which makes bind pick a free port; getsockname then tells which.
    // Closing the socket releases the port for the real listener. The result is 0 if a step fails.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

// A missing adapter reads as 0, the same as one that has received nothing yet.
long ReadPackets(const std::string& adapter)
{
    std::ifstream in("/sys/class/net/" + adapter + "/statistics/rx_packets");
    long n = 0;
    in >> n;
    return n;
}

// Ends the processes left in a network namespace (boards of a run that was killed).
void KillNamespaceProcesses(const std::string& ns)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Both paths lead to a namespace object; the same inode on the same device means the
        // process lives in that namespace. A process that has gone meanwhile fails its stat and is
        // passed over.
        struct stat a {}, b {};
        if (stat((entry.path() / "ns" / "net").c_str(), &a) == 0 && stat(("/var/run/netns/" + ns).c_str(), &b) == 0 &&
            a.st_ino == b.st_ino && a.st_dev == b.st_dev)
            kill(pid_t(std::stol(name)), SIGKILL);
    }
}

// Starts argv with its standard output in `out` (its errors are dropped).
pid_t SpawnWithOutput(const std::vector<std::string>& args, const std::string& out)
{
    // The pointers borrow the strings of args, which outlive the spawn call.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns its error instead of setting errno, and pid is not to be relied on
    // after a failure, hence the reset to -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

const char* ProgramRig::PrinterType() { return kPrinterType; }

std::string ProgramRig::Unavailable()
{
    if (geteuid() != 0) return "needs root for network namespaces";
    // Printing the version changes nothing on the machine, yet shows that the tool can be started.
    if (Wait(testproc::Spawn({"ip", "-V"})) != 0) return "needs iproute2 (ip)";
    if (!fs::exists(BOARDSIM_PROGRAM) || !fs::exists(RIPSEND_PROGRAM)) return "boardsim or ripsend is not built";
    return {};
}

bool ProgramRig::Run(const std::vector<std::string>& argv)
{
    if (Wait(testproc::Spawn(argv)) == 0) return true;
    // Only the first failure is kept, so a later one cannot hide the cause.
    if (error_.empty()) {
        error_ = "failed:";
        for (const auto& a : argv) error_ += " " + a;
    }
    return false;
}

void ProgramRig::RemoveStale()
{
    // Namespaces of earlier runs that died before their clean-up (the pid is in the name).
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/var/run/netns", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zpg", 0) != 0) continue;
        // strtol stops at the letter after the digits: "zpg4242n0" gives 4242.
        const long pid = std::strtol(name.c_str() + 3, nullptr, 10);
        // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; with any
        // other answer the namespace stays, since a run going on beside this one may own it.
        if (pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        // Its boards outlived it: end them first.
        KillNamespaceProcesses(name);
        Wait(testproc::Spawn({"ip", "netns", "del", name}));
    }
    // Links are looked at after the namespaces, because a veth end disappears with its peer; what
    // still shows here has to be deleted by name.
    for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zpg", 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + 3, nullptr, 10);
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) Wait(testproc::Spawn({"ip", "link", "del", name}));
    }
}

ProgramRig::ProgramRig(RigOptions options) : options_(options)
{
    RemoveStale();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/zorvik-program-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    root_ = tmpl;
    // The trailing slash matters: file names are appended to exeDir_ directly.
    exeDir_ = root_ + "/exe/";
    dataDir_ = root_ + "/data";
    fs::create_directories(exeDir_);
    fs::create_directories(dataDir_);
    fs::create_directories(root_ + "/runtime");
    // The program folder and the data root of this run; the single-copy lock apart from any other
    // Zorvik on the machine.
    platform::SetExeDirOverride(exeDir_);
    setenv("ZORVIK_SYSTEM_ROOT", dataDir_.c_str(), 1);
    setenv("ZORVIK_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);

    // The machine's own set-up: its printer type, its language, its boards, the RIP port.
    WriteFile(exeDir_ + "printerdef.txt", (options_.printerType.empty() ? kPrinterType : options_.printerType) + "\n");
    // The length 4 is given because the bytes contain zeros; without it the string would end at
    // the first one.
    WriteFile(exeDir_ + "Language.ini", options_.english ? std::string("\x09\x04\x00\x00", 4)
                                                         : std::string("\x04\x08\x00\x00", 4));
    if (options_.networkTimeout > 0)
        WriteFile(exeDir_ + "NetWorkTimeOut(s).txt", std::to_string(options_.networkTimeout) + "\n");
    ripPort_ = FreeTcpPort();
    WriteFile(exeDir_ + "rip_ip_config.txt", "127.0.0.1," + std::to_string(ripPort_) + "\n");
    // The pid in the tag keeps parallel runs apart and lets RemoveStale recognise dead ones. It
    // has to stay short, as Linux allows 15 characters for an interface name: "zpg", seven digits,
    // one letter and the board number make 12 for a one-digit board.
    tag_ = "zpg" + std::to_string(getpid());
    std::string adapters;
    for (int k = 0; k < options_.boards && ok(); ++k) {
        StartBoard(k);
        // StartBoard may have failed before adding its adapter, so back() is read only when ok()
        // holds. Line k of the file thus names the adapter of board k.
        if (ok()) adapters += pcEnds_.back() + "\n";
    }
    if (!ok()) return;
    WriteFile(exeDir_ + "board.txt", std::to_string(options_.boards));
    WriteFile(exeDir_ + "board_adapter.txt", adapters);
    // Each board is up once its status frames reach the PC end.
    for (const std::string& pc : pcEnds_) {
        // Each board gets its own 20 seconds, on a clock that changes of the system time do not
        // move.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReadPackets(pc) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Read once more, so that a packet arriving right at the deadline still counts.
        if (ReadPackets(pc) == 0) error_ = "board on " + pc + " sent nothing";
    }
}

void ProgramRig::StartBoard(int k)
{
    const std::string ns = tag_ + "n" + std::to_string(k);
    const std::string pc = tag_ + "p" + std::to_string(k);
    const std::string board = tag_ + "b" + std::to_string(k);
    if (!Run({"ip", "netns", "add", ns})) return;
    // Recorded as soon as it exists, so TearDown removes it even if the next step fails. The
    // adapter and the process below are recorded the same way.
    namespaces_.push_back(ns);
    if (!Run({"ip", "link", "add", pc, "type", "veth", "peer", "name", board, "netns", ns})) return;
    pcEnds_.push_back(pc);
    // Comes before the link goes up, since IPv6 starts sending on its own at that moment. The exit
    // code is ignored: a kernel without this setting can still run the board.
    Wait(testproc::Spawn({"sysctl", "-q", "-w", "net.ipv6.conf." + pc + ".disable_ipv6=1"}));
    if (!Run({"ip", "link", "set", pc, "up"}) || !Run({"ip", "-n", ns, "link", "set", board, "up"})) return;
    // The simulated machine as scripts/run sets it up: a print origin past the carriage's speed-up
    // distance, a real step distance (a blank field refuses every job), the ink order, the first speed
    // level (an erased byte names no speed), and no ink bars, check bars or colour strip.
    std::vector<std::string> argv = {"ip", "netns", "exec", ns, BOARDSIM_PROGRAM, "--adapter", board,
                                     "--board-byte", std::to_string(k), "--report",
                                     root_ + "/board" + std::to_string(k) + ".report"};
    for (const char* setting : {"x_orgin=100", "m_x_deviation=0", "acc_distance=50", "m_step_distance=20", "m_ink_bar_mode=0",
                                "m_check_bar_mode=0", "m_color_strip_length=0", "m_color_strip_step=0", "m_print_speed=0"}) {
        argv.push_back("--setting");
        argv.push_back(setting);
    }
    // The machine's language lives on the board; "Language.ini" only carries it to the next start.
    argv.push_back("--setting");
    argv.push_back(options_.english ? "language=0" : "language=1");
    for (int c = 0; c < 16; ++c) {
        argv.push_back("--setting");
        // The order repeats every four entries: entry 5 gets 5 % 4 = 1.
        argv.push_back("m_ink_sequence" + std::to_string(c) + "=" + std::to_string(c % 4));
    }
    // The panel: keys pressed through a file the board takes, the lines it shows on its output.
    argv.push_back("--keys-file");
    argv.push_back(root_ + "/board" + std::to_string(k) + ".keys");
    argv.insert(argv.end(), options_.boardArgs.begin(), options_.boardArgs.end());
    const pid_t pid = SpawnWithOutput(argv, root_ + "/board" + std::to_string(k) + ".out");
    // A valid pid says only that the process was started; the constructor's wait for packets shows
    // that the board is alive.
    if (pid <= 0) {
        error_ = "boardsim did not start";
        return;
    }
    boards_.push_back(pid);
}

void ProgramRig::TearDown()
{
    // The destructor calls this again after an explicit call; the flag keeps the second call from
    // signalling pids that may belong to other processes by then.
    if (tornDown_) return;
    tornDown_ = true;
    // All boards are signalled before the first wait, so they shut down side by side. They must be
    // gone before the namespaces are deleted, as a running process keeps its namespace alive.
    for (pid_t pid : boards_)
        if (pid > 0) kill(pid, SIGTERM);
    for (pid_t pid : boards_)
        if (pid > 0) waitpid(pid, nullptr, 0);
    for (const std::string& ns : namespaces_) Wait(testproc::Spawn({"ip", "netns", "del", ns}));
    // The link has often gone with its namespace already, so a failure here is ignored.
    for (const std::string& pc : pcEnds_) Wait(testproc::Spawn({"ip", "link", "del", pc}));
    // Setting the variable to any value, even an empty one, keeps the folder for a look
    // afterwards.
    if (!root_.empty() && std::getenv("ZORVIK_PROGRAM_KEEP") == nullptr) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

ProgramRig::~ProgramRig() { TearDown(); }

// Reads "name value" pairs up to the first match. A missing report, a missing key and a real zero
// all give 0.
long ProgramRig::BoardFigure(int board, const std::string& key) const
{
    std::ifstream in(root_ + "/board" + std::to_string(board) + ".report");
    std::string name;
    long value = 0;
    while (in >> name >> value)
        if (name == key) return value;
    return 0;
}

std::vector<int> ProgramRig::BoardEeprom(int board, int from, int count) const
{
    std::vector<int> bytes(size_t(std::max(count, 0)), -1);
    std::ifstream in(root_ + "/board" + std::to_string(board) + ".report");
    std::string name;
    long value = 0;
    while (in >> name >> value) {
        if (name.rfind("eeprom", 0) != 0) continue;
        // The number after "eeprom" is the address: with from = 128, "eeprom130 7" puts 7 at index
        // 2. Addresses outside the range are skipped, and a negative count gives an empty list.
        const long at = std::strtol(name.c_str() + 6, nullptr, 10) - from;
        if (at >= 0 && at < count) bytes[size_t(at)] = int(value);
    }
    return bytes;
}

bool ProgramRig::SignalBoard(int board, int number) const
{
    // The board runs under "ip netns exec", which execs it: the spawned pid is boardsim's.
    return board >= 0 && size_t(board) < boards_.size() && kill(boards_[size_t(board)], number) == 0;
}

bool ProgramRig::PressPanelKeys(int board, const std::string& script) const
{
    // Written beside and renamed, so the board never takes half a script.
    const std::string path = root_ + "/board" + std::to_string(board) + ".keys";
    WriteFile(path + ".new", script + "\n");
    // The rename replaces a script still lying there. True means the file is in place, not that
    // the keys have been pressed.
    return std::rename((path + ".new").c_str(), path.c_str()) == 0;
}

// Counts lines, not occurrences, in the files whose names start with an underscore. The count
// covers the whole run, so to wait for a new event take it beforehand and wait for a larger one,
// as the nine-board test does with the job's end.
int ProgramRig::DayLogLines(const std::string& text) const
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(exeDir_ + "Log", ec)) {
        if (entry.path().filename().string().rfind('_', 0) != 0) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    }
    return count;
}

bool ProgramRig::KeepLogs(const std::string& folder) const
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    bool copied = false;
    // Existing files are not overwritten here: one in the target makes this copy report an error.
    // The boards' output is copied regardless, and one success of either kind is enough for true.
    fs::copy(exeDir_ + "Log", fs::path(folder) / "Log", fs::copy_options::recursive, ec);
    copied = !ec;
    for (const auto& entry : fs::directory_iterator(root_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("board", 0) != 0 || entry.path().extension() != ".out") continue;
        std::error_code one;
        fs::copy_file(entry.path(), fs::path(folder) / name, fs::copy_options::overwrite_existing, one);
        copied = copied || !one;
    }
    return copied;
}

std::vector<std::string> ProgramRig::PanelLines(int board) const
{
    std::vector<std::string> lines;
    std::ifstream in(root_ + "/board" + std::to_string(board) + ".out");
    const std::string prefix = "panel ";
    // The prefix is cut off: "panel 0x80: 暂停" becomes "0x80: 暂停".
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// A board without a report adds 0, so a total alone does not show that every board worked.
long ProgramRig::TotalFigure(const std::string& key) const
{
    long total = 0;
    for (int k = 0; k < options_.boards; ++k) total += BoardFigure(k, key);
    return total;
}

// Blocks until ripsend ends. The output file is truncated on each call, so `output` holds this
// job's text only, and it is filled on failure too.
bool ProgramRig::SendJob(int width, int height, std::string& output) const
{
    const std::string out = root_ + "/ripsend.txt";
    const std::string program = RIPSEND_PROGRAM;
    std::vector<std::string> args = {program, "--width", std::to_string(width), "--height", std::to_string(height),
                                     "--channels", "4",
                                     // The program reads a job only as fast as its queue drains into
                                     // the passes: on a loaded machine the last rows, and the close
                                     // after them, come long after ripsend's default 10 s.
                                     "--timeout", "300000", "127.0.0.1", std::to_string(ripPort_)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1: errors then go to the same file, where the caller
    // can show them.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn passes -1 here, which comes back as -1 and makes the result false.
    const int status = Wait(pid);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    output = text.str();
    return status == 0;
}

}  // namespace progtest
