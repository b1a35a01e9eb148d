// The key-board panel over veth: the boardsim program presses keys on its script and the link's
// key states follow; the display frames the link sends arrive in the board's capture byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PcapFile.h"
#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/TextConvert.h"
#include "tests/BuildPaths.h"

#ifdef BOARDSIM_PROGRAM

namespace {

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, not an
// error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PanelVeth, ScriptedKeysReachTheLinkAndDisplayFramesTheBoard)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string defs = std::string(ZORVIK_SOURCE_DIR) + "/resources/codec/";
    // Declared outside the inner block because the link is given only a raw pointer to the codec,
    // which must outlive it.
    auto codec = Decode::FromText(Slurp(defs + "servercfg.xml"), Slurp(defs + "sheets.csv"));
    ASSERT_NE(codec, nullptr);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("zorvik-panel-veth-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string pcap = (dir / "board.pcap").string();
    {
        VethNetwork net(1);
        ASSERT_TRUE(net.ok()) << net.error();
        const pid_t board = net.SpawnInBoardNamespace({BOARDSIM_PROGRAM, "--adapter", net.BoardAdapter(0),
                                                       "--status-ms", "20", "--pcap", pcap, "--keys",
                                                       "quality@3+0.5"});
        ASSERT_GT(board, 0);
        Cwinpcap link;
        link.SetBoardIndex(-1);
        link.SetCodec(codec.get());
        link.SetTimeout(5.0);
        link.SetConfiguredAdapters({net.PcAdapter(0)});
        link.StartReceiveThread();
        ASSERT_TRUE(WaitFor([&] { return link.IsConnected() != 0; }, 30));
        // State 1 has to be seen before state 2 is waited for, so the test follows the key through
        // both steps of its script and not just to its end.
        ASSERT_TRUE(WaitFor([&] { return link.Keys().State(PanelKey::quality) == 1; }, 30));
        ASSERT_TRUE(WaitFor([&] { return link.Keys().State(PanelKey::quality) == 2; }, 30));
        link.SendPanelText(0, 0x80, "缺纸!");
        link.SendPanelText(0, 0x90, "Ready");
        link.StopReceiveThread();
        net.Kill(board);  // flushes its capture
    }
    const std::string gbk = Utf8ToGbk("缺纸!");
    ASSERT_EQ(gbk.size(), 5u);
    std::vector<std::vector<uint8_t>> display;
    // Keeps only frames of type 1 whose bytes 24 to 27, read high byte first, hold 16, the length
    // of the text compared below. The size test comes first so that the indexing stays inside
    // short frames.
    for (const auto& f : ReadPcapFrames(pcap))
        if (f.size() >= 88 && f[15] == 1 && f[27] == 16 && f[24] == 0 && f[25] == 0 && f[26] == 0)
            display.push_back(f);
    ASSERT_GE(display.size(), 2u);
    const auto& line1 = display[0];
    EXPECT_EQ(line1[31], 0x80);
    // The 16 text bytes travel in groups of four, each group reversed, with spaces as padding. The
    // five GBK bytes g0 to g4 therefore arrive as g3 g2 g1 g0, then three spaces and g4, then
    // eight spaces.
    const std::vector<uint8_t> want = {uint8_t(gbk[3]), uint8_t(gbk[2]), uint8_t(gbk[1]), uint8_t(gbk[0]),
                                       ' ', ' ', ' ', uint8_t(gbk[4]), ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(std::vector<uint8_t>(line1.begin() + 32, line1.begin() + 48), want);
    EXPECT_EQ(display.back()[31], 0x90);
    // With an error code passed in, a folder that cannot be removed does not throw and so does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

#endif  // BOARDSIM_PROGRAM
