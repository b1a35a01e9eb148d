// The boardsim program: its command line, and a board on one end of a veth pair inside a private
// network namespace answering a block read from the other end (needs root and iproute2).
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"
#include "codec/Decode.h"
#include "platform/net/PcapPort.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tests/common/SpawnProgram.h"
#include "tests/BuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testproc::Spawn;

// Runs the built boardsim as a child process and judges it by its exit code and its frames on a
// real interface. RunProgram waits for short commands and gives their exit code, or -1 if one
// could not start or did not exit normally. VethBoard builds the namespace and cable, and later
// ends the board and removes them. The block-read test waits for a status frame, takes the board's
// address byte from it, sends a request and compares the answer with the image file.
int RunProgram(const std::vector<std::string>& argv)
{
    const pid_t pid = Spawn(argv);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(BoardSimProgram, RejectsBadCommandLines)
{
    // Exit code 2 stands for a refused command line, --help included; 1 is for a valid one whose
    // adapter cannot be opened.
    EXPECT_EQ(RunProgram({BOARDSIM_PROGRAM}), 2) << "no adapter";
    EXPECT_EQ(RunProgram({BOARDSIM_PROGRAM, "--help"}), 2);
    EXPECT_EQ(RunProgram({BOARDSIM_PROGRAM, "--adapter", "x", "--board-byte", "999"}), 2);
    EXPECT_EQ(RunProgram({BOARDSIM_PROGRAM, "--adapter", "no-such-adapter-zz", "--run-seconds", "1"}), 1);
}

// A namespace holding the board end of a veth pair whose PC end stays in this namespace.
struct VethBoard {
    // At most five digits, so names such as "zbsp12345" stay within the 15 characters Linux allows
    // for an interface.
    std::string tag = std::to_string(getpid() % 100000);
    std::string ns = "zbsn" + tag;
    std::string pcEnd = "zbsp" + tag;
    std::string boardEnd = "zbsb" + tag;
    bool ok = false;
    // -1 means no child to stop. The destructor must test for it, since kill(-1) would signal
    // every process it may reach.
    pid_t board = -1;

    VethBoard()
    {
        // The order matters: the namespace has to exist before the peer is placed in it, and both
        // ends must be up to carry frames. The chain stops at the first failure.
        ok = RunProgram({"ip", "netns", "add", ns}) == 0 &&
             RunProgram({"ip", "link", "add", pcEnd, "type", "veth", "peer", "name", boardEnd, "netns", ns}) == 0 &&
             RunProgram({"ip", "link", "set", pcEnd, "up"}) == 0 &&
             RunProgram({"ip", "-n", ns, "link", "set", boardEnd, "up"}) == 0;
    }
    ~VethBoard()
    {
        if (board > 0) {
            kill(board, SIGTERM);
            int status = 0;
            waitpid(board, &status, 0);
        }
        // Deleting one end of a veth pair removes the other too. Both commands also run after a
        // partial set-up, and their results are ignored.
        RunProgram({"ip", "link", "del", pcEnd});
        RunProgram({"ip", "netns", "del", ns});
    }
};

TEST(BoardSimProgram, AnswersABlockReadOverAVethPair)
{
    if (geteuid() != 0 || RunProgram({"ip", "-V"}) != 0)
        GTEST_SKIP() << "needs root and iproute2";
    VethBoard veth;
    if (!veth.ok)
        GTEST_SKIP() << "cannot create a network namespace with a veth pair here";

    const fs::path dir = fs::temp_directory_path() / ("boardsim-veth-" + veth.tag);
    fs::create_directories(dir);
    std::vector<uint8_t> image(1024);
    // A fixed seed gives the same image on each run, and varied bytes make a shifted address show
    // up in the comparison.
    std::mt19937 rng(3);
    for (auto& b : image)
        b = uint8_t(rng());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // board starts.
    std::ofstream(dir / "eeprom.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                              std::streamsize(image.size()));
    // The capture asked for on the command line is also collected in BOARDSIM_PCAP_DIR.
    fs::create_directories(dir / "collected");
    const char* outerPcapDir = std::getenv("BOARDSIM_PCAP_DIR");
    // Kept as a copy, because the setenv call may invalidate the pointer; afterwards the pointer
    // only tells whether the variable was set.
    const std::string keptPcapDir = outerPcapDir ? outerPcapDir : "";
    ::setenv("BOARDSIM_PCAP_DIR", (dir / "collected").c_str(), 1);
    // The child inherits the environment as it is now, so the variable can be restored right
    // after. "ip netns exec" replaces itself with the program, so this pid is the board's own. The
    // run limit ends a board left behind.
    veth.board = Spawn({"ip", "netns", "exec", veth.ns, BOARDSIM_PROGRAM, "--adapter", veth.boardEnd, "--status-ms",
                        "20", "--eeprom", (dir / "eeprom.bin").string(), "--pcap", (dir / "frames.pcap").string(),
                        "--run-seconds", "120"});
    if (outerPcapDir)
        ::setenv("BOARDSIM_PCAP_DIR", keptPcapDir.c_str(), 1);
    else
        ::unsetenv("BOARDSIM_PCAP_DIR");
    ASSERT_GT(veth.board, 0);

    PcapPort pc;
    ASSERT_EQ(pc.Open(veth.pcEnd), 0) << pc.LastError();
    // Discards frames of other types while waiting, so calls must follow the order in which the
    // board sends. After 30 seconds it returns an empty vector, which fails the size checks.
    auto nextOfType = [&pc](uint16_t type) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        RawFrame f;
        while (std::chrono::steady_clock::now() < end)
            if (pc.Receive(f, 50) == 1 && f.bytes.size() >= 16 && NetPacketHeader::GetType(f.bytes.data()) == type)
                return f.bytes;
        return std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> status = nextOfType(NetPacketHeader::kTypeStatus);
    ASSERT_EQ(status.size(), 256u) << "the board speaks";
    EXPECT_TRUE(NetPacketHeader::ChecksumOk(status.data(), status.size()));

    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    _Message* read = codec->create_msg_by_Name("连续读取");
    codec->setValue(read, "type", 1);
    codec->setValue(read, "command", double(0x06800000u + 384));
    std::vector<uint8_t> frame(88, 0);
    codec->recode_msg(read, frame.data());
    codec->ReleaseMessage(read);
    NetPacketHeader::SetSequence(frame.data(), 9);
    // Byte 6 begins the Ethernet source address, so the request is stamped with the byte the board
    // itself uses.
    NetPacketHeader::StampAddresses(frame.data(), status[6], NetPacketHeader::kDefaultPcWord);
    // Comes last, once the sequence and addresses are in the frame.
    NetPacketHeader::SetChecksum(frame.data(), 88);
    ASSERT_EQ(pc.Send(frame.data(), frame.size()), 0);

    const std::vector<uint8_t> ack = nextOfType(NetPacketHeader::kTypePrintReturn);
    ASSERT_EQ(ack.size(), 88u);
    const std::vector<uint8_t> block = nextOfType(NetPacketHeader::kTypeBlockRead);
    ASSERT_EQ(block.size(), 284u);
    EXPECT_EQ(wire::GetBe16(block.data() + 24), 384);
    // Each group of four bytes carries two image bytes, so 64 groups cover 128. For k = 1,
    // block[30] and block[31] hold image[386] and image[387].
    for (size_t k = 0; k < 64; ++k) {
        EXPECT_EQ(block[26 + 4 * k], image[384 + 2 * k]) << k;
        EXPECT_EQ(block[27 + 4 * k], image[385 + 2 * k]) << k;
    }
    pc.Close();
    kill(veth.board, SIGTERM);
    int exitStatus = 0;
    // Waiting for the exit also means both capture files are finished before their sizes are read.
    ASSERT_EQ(waitpid(veth.board, &exitStatus, 0), veth.board);
    // Tells the destructor the child is already reaped; its pid could by now belong to another
    // process.
    veth.board = -1;
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
    // File header, one record header and one 88-byte frame make 128, so the capture must hold more
    // than the request alone.
    EXPECT_GT(fs::file_size(dir / "frames.pcap"), 24u + 16u + 88u);
    std::vector<fs::path> collected;
    for (const auto& e : fs::directory_iterator(dir / "collected"))
        collected.push_back(e.path());
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(fs::file_size(collected[0]), fs::file_size(dir / "frames.pcap")) << "the same frames";
    fs::remove_all(dir);
}

} // namespace
