// The simulated board's frame log in pcap form.
#include "SimHarness.h"

#include "boardlink/link/NetPacketHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the board's capture files back and compares the frame lengths, in order, with the traffic
// a test caused. The harness lives in an inner block in each test, so the board is gone and its
// file complete before ReadFile and RecordLengths look at it. TempDir gives each test its own
// folders, and PcapDirEnv sets the environment variable for one block and restores it.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A file that cannot be opened gives an empty vector, which RecordLengths then reports as
// malformed.
std::vector<uint8_t> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Frame lengths of every record; empty when the file is not a well-formed pcap file.
std::vector<uint32_t> RecordLengths(const std::vector<uint8_t>& file)
{
    // The size test comes first because Le32 does not check bounds. The file header is 24 bytes,
    // and link type 1 at offset 20 means Ethernet.
    if (file.size() < 24 || Le32(file, 0) != 0xA1B2C3D4u || Le32(file, 20) != 1)
        return {};
    std::vector<uint32_t> out;
    size_t at = 24;
    while (at + 16 <= file.size()) {
        const uint32_t incl = Le32(file, at + 8);
        // Stored and original length must agree, so a cut-off frame is refused, as is a length
        // running past the end of the file.
        if (incl != Le32(file, at + 12) || at + 16 + incl > file.size())
            return {};
        out.push_back(incl);
        at += 16 + incl;
    }
    // Leftover bytes make the whole file malformed. One 88-byte frame must end at exactly 24 + 16
    // + 88 = 128.
    return at == file.size() ? out : std::vector<uint32_t>{};
}

struct TempDir {
    fs::path path;
    TempDir()
    {
        // The process id separates parallel test runs; the object's address separates two folders
        // alive in one test.
        path = fs::temp_directory_path() / ("boardsim-pcap-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Points BOARDSIM_PCAP_DIR at a folder for one scope; the value it had comes back after.
struct PcapDirEnv {
    // Empty optional means the variable was unset, which differs from being set to an empty
    // string.
    std::optional<std::string> old;
    explicit PcapDirEnv(const fs::path& dir)
    {
        // Copied into a string at once, because setenv may invalidate the pointer from getenv.
        if (const char* v = std::getenv("BOARDSIM_PCAP_DIR"))
            old = v;
        ::setenv("BOARDSIM_PCAP_DIR", dir.c_str(), 1);
    }
    ~PcapDirEnv()
    {
        if (old)
            ::setenv("BOARDSIM_PCAP_DIR", old->c_str(), 1);
        else
            ::unsetenv("BOARDSIM_PCAP_DIR");
    }
};

TEST(BoardSimPcap, WritesEveryFrameInAndOut)
{
    TempDir dir;
    BoardSimConfig c = SimHarness::QuietConfig();
    c.pcapPath = (dir.path / "board.pcap").string();
    {
        SimHarness h(c);
        h.SendMessage("连续读取", {{"type", 1}, {"command", double(0x06800000u)}}, 1);
        h.board->SendStatusNow();
        h.Take();
    }
    const std::vector<uint32_t> lengths = RecordLengths(ReadFile(dir.path / "board.pcap"));
    // The read command yields two frames, an acknowledgement of 88 bytes and then the block of
    // 284.
    EXPECT_EQ(lengths, (std::vector<uint32_t>{88, 88, 284, 256})) << "request, reply, block, status";
}

TEST(BoardSimPcap, EnvironmentFolderNamesAFilePerInstance)
{
    TempDir dir;
    ::setenv("BOARDSIM_PCAP_DIR", dir.path.c_str(), 1);
    {
        // Both boards live at the same time in one process, so their file names must differ by
        // more than the process id.
        SimHarness a;
        SimHarness b;
        a.board->SendStatusNow();
        b.board->SendStatusNow();
    }
    ::unsetenv("BOARDSIM_PCAP_DIR");
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".pcap");
        EXPECT_EQ(RecordLengths(ReadFile(e.path())), (std::vector<uint32_t>{256}));
    }
    EXPECT_EQ(files, 2);
}

TEST(BoardSimPcap, AnAskedCaptureIsAlsoCollectedInTheEnvironmentFolder)
{
    TempDir own;
    TempDir collected;
    BoardSimConfig c = SimHarness::QuietConfig();
    c.pcapPath = (own.path / "board.pcap").string();
    {
        // Declared before the harness and so destroyed after it: the variable stays set for the
        // board's whole life.
        PcapDirEnv env(collected.path);
        SimHarness h(c);
        EXPECT_TRUE(h.board->Logging());
        h.SendMessage("连续读取", {{"type", 1}, {"command", double(0x06800000u)}}, 1);
        h.board->SendStatusNow();
        h.Take();
    }
    const std::vector<uint32_t> expected{88, 88, 284, 256};
    EXPECT_EQ(RecordLengths(ReadFile(own.path / "board.pcap")), expected);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(collected.path))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // rfind with position 0 tests for a prefix, without searching the rest of the name.
    EXPECT_EQ(files[0].filename().string().rfind("boardsim-", 0), 0u) << files[0];
    EXPECT_EQ(RecordLengths(ReadFile(files[0])), expected);
}

} // namespace
