// The main window's watchdog over all board links, and the board set-up.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/boardlink/support/LinkTestFrames.h"
#include "boardlink/link/BoardLinkSet.h"

using linktest::AsRaw;
using linktest::BoardFrame;

namespace {
// Drives a set of board links without a network: frames are handed straight to the links and the
// alive check is stepped by hand, so the counters can be compared exactly. A frame marks its board
// as heard, and the next check uses that mark up. The last two tests start the real threads and
// poll for their effect with a deadline. A failed assertion in this helper ends the helper, not
// the calling test.
void Hear(BoardLinkSet& set, int board) {
    Cwinpcap* link = set.Board(board);
    ASSERT_NE(link, nullptr);
    // Multi-board links expect their own index as board byte (PC byte 0x7B).
    ASSERT_EQ(link->HandleReceivedFrame(AsRaw(BoardFrame(uint8_t(board)))), 1);
}
}  // namespace

TEST(BoardLinkSet, BoardSetUpGivesIndicesNumbersAndOneVoltageTable) {
    BoardLinkSet set;
    set.SetBoardCount(1);
    // A single board gets index -1, whereas boards of a larger set count from 0; the board number
    // starts at 1 either way.
    EXPECT_EQ(set.Board(0)->GetBoardIndex(), -1);
    EXPECT_EQ(set.Board(0)->GetBoardNumber(), 1);
    set.SetBoardCount(3);
    ASSERT_EQ(set.GetBoardCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set.Board(i)->GetBoardIndex(), i);
        EXPECT_EQ(set.Board(i)->GetBoardNumber(), i + 1);
        EXPECT_EQ(set.Board(i)->GetVoltageTable(), set.Board(0)->GetVoltageTable());
    }
    EXPECT_NE(set.Board(0)->GetVoltageTable(), nullptr);
    EXPECT_EQ(set.Board(3), nullptr);
    // A count above the maximum is cut down to it, not refused.
    set.SetBoardCount(20);
    EXPECT_EQ(set.GetBoardCount(), BoardLinkSet::kMaxBoards);
}

TEST(BoardLinkSet, LinkIsLostUntilEveryBoardWasHeardAndAfterTheLimit) {
    BoardLinkSet set;
    set.SetBoardCount(2);
    set.SetNetworkTimeout(5);
    // A timeout of 5 gives a limit of 50 cycles.
    EXPECT_EQ(set.GetMissedCycleLimit(), 50);
    EXPECT_TRUE(set.IsLinkLost());  // starts lost

    Hear(set, 0);
    set.LinkAliveStep();  // board 1 silent
    EXPECT_EQ(set.GetLastSilentBoard(), 1);
    // The counter starts at a value that already means lost, and one silent board is enough to
    // raise it.
    EXPECT_EQ(set.GetMissedCycles(), BoardLinkSet::kInitialMissedCycles + 1);
    EXPECT_EQ(set.GetSilentCycles(0), 0);
    EXPECT_EQ(set.GetSilentCycles(1), 1);

    Hear(set, 0);
    Hear(set, 1);
    set.LinkAliveStep();
    EXPECT_EQ(set.GetMissedCycles(), 0);
    EXPECT_EQ(set.GetGoodCycles(), 1);
    EXPECT_FALSE(set.IsLinkLost());

    // Flags were taken: 50 silent cycles are still within the limit, the 51st is not.
    for (int i = 0; i < 50; ++i) set.LinkAliveStep();
    EXPECT_FALSE(set.IsLinkLost());
    set.LinkAliveStep();
    EXPECT_TRUE(set.IsLinkLost());
    EXPECT_EQ(set.GetGoodCycles(), 0);
    // The good cycle had set board 1's own count back to 0, so its earlier silent cycle is not
    // part of the 51.
    EXPECT_EQ(set.GetSilentCycles(1), 51);
}

TEST(BoardLinkSet, LastSilentBoardIsTheLastInOrder) {
    BoardLinkSet set;
    set.SetBoardCount(3);
    Hear(set, 1);
    EXPECT_FALSE(set.CheckBoardsAlive());
    EXPECT_EQ(set.GetLastSilentBoard(), 2);
    Hear(set, 0);
    Hear(set, 2);
    // Board 1 was heard before the first check, which took its mark although it returned false. It
    // is therefore the silent one now.
    EXPECT_FALSE(set.CheckBoardsAlive());
    EXPECT_EQ(set.GetLastSilentBoard(), 1);
}

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/os/Paths.h"

TEST(BoardLinkSet, StartedLinksSearchOnlyTheAdaptersOfTheSetting) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zorvik-setting-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Log");
    std::ofstream(dir / "board_adapter.txt") << "eth7\r\n";
    platform::SetExeDirOverride(dir.string());
    {
        BoardLinkSet set;
        set.SetBoardCount(2);
        // The source does not offer eth7, so finding it in a link's list proves that the setting
        // replaces the source.
        set.SetAdapterSource([] { return std::vector<std::string>{"eth0", "eth1"}; });
        // The factory yields no port, so the started links never open a real adapter.
        set.SetPortFactory([] { return std::unique_ptr<RawPort>(); });
        set.LoadBoardAdapterSetting();
        EXPECT_EQ(set.GetBoardAdapters(), (std::vector<std::string>{"eth7"}));
        EXPECT_EQ(set.StartBoardLinks(), 2);
        // The list is filled after the start by the link's own work, hence the polling; the
        // deadline keeps a failure from hanging the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (set.Board(1)->GetAdapterList().empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(set.Board(1)->GetAdapterList(), (std::vector<std::string>{"eth7"}));
    }  // links stop with the set
    // The inner block has already destroyed the set, so no link is running when the folder setting
    // changes and the folder is deleted.
    platform::SetExeDirOverride("");
    fs::remove_all(dir);
}

TEST(BoardLinkSet, WatchdogThreadCountsCyclesUntilStopped) {
    BoardLinkSet set;
    set.SetBoardCount(1);
    set.StartLinkWatchdog();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (set.GetMissedCycles() < BoardLinkSet::kInitialMissedCycles + 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    set.StopLinkWatchdog();
    // Read after the stop, because the thread may count further between the end of the loop and
    // the stop.
    const int missed = set.GetMissedCycles();
    EXPECT_GE(missed, BoardLinkSet::kInitialMissedCycles + 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(set.GetMissedCycles(), missed);  // stopped for good
}
