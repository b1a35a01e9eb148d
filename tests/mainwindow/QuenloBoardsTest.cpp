// The board links the main window binds from "board.txt", and the shortcuts and per-board state
// it keeps for each of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LogFile.h"

namespace quenlotest {
namespace {

using QuenloBoards = QuenloTest;

TEST_F(QuenloBoards, BoardFileGivesTheLinksTheirIndicesNumbersAndVoltageTable)
{
    struct Case {
        const char* file;  // nullptr: no "board.txt"
        int links;
        int mac;
    };
    const Case cases[] = {{nullptr, 1, -1}, {"0", 1, -1}, {"1", 1, -1}, {"3", 3, 0}, {"9", 9, 0}, {"12", 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "missing");
        std::remove(Exe("board.txt").c_str());
        if (c.file) WriteExeFile("board.txt", c.file);
        window_ = MakeWindow();
        const std::vector<Cwinpcap*> links = window_->Links().Boards();
        ASSERT_EQ(int(links.size()), c.links);
        EXPECT_EQ(window_->GetMacValue(), c.mac);
        for (size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i]->GetBoardIndex(), c.links == 1 ? -1 : int(i));
            EXPECT_EQ(links[i]->GetBoardNumber(), int(i) + 1);
            EXPECT_NE(links[i]->GetVoltageTable(), nullptr);
            EXPECT_EQ(links[i]->GetVoltageTable(), links[0]->GetVoltageTable());  // one shared table
            EXPECT_EQ(window_->Shortcuts().boardInfo[i], links[i]->GetMessage("板卡信息"));
        }
        for (size_t i = links.size(); i < window_->Shortcuts().boardInfo.size(); ++i)
            EXPECT_EQ(window_->Shortcuts().boardInfo[i], nullptr);
        // The window's status lookups read board 0's live status.
        EXPECT_EQ(window_->Messages().GetMessage("板卡状态"), links[0]->GetMessage("板卡状态"));
        window_.reset();
    }
    // Only the count above nine is reported.
    const std::string log = ReadTextFile(GetDayLogPath());
    EXPECT_NE(log.find("board.txt板卡数:12"), std::string::npos);
    EXPECT_EQ(log.find("board.txt板卡数:9"), std::string::npos);
}

TEST_F(QuenloBoards, NineBoardsAllWork)
{
    WriteExeFile("board.txt", "9");
    StartBoards(9);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    ASSERT_EQ(window_->Links().GetBoardCount(), 9);

    // The ninth board's sensors are debounced and its busy flag has a place of its own.
    sims_[8]->SetSensor(4, 1);
    EXPECT_TRUE(Eventually([&] { return window_->Sensors().GetSensorState(8, 4) == 1; }));
    EXPECT_EQ(window_->Sensors().GetSensorState(7, 4), 0);
    window_->State().boardBusy[8] = 1;
    EXPECT_EQ(window_->State().boardBusy[7].load(), 0);

    // A drive word reaches the ninth board.
    ASSERT_TRUE(window_->SetPeripheralDriveValue(0x100, false, 8, false));
    EXPECT_TRUE(Eventually([&] { return sims_[8]->DriveWord() == 0x100; }));
    EXPECT_EQ(sims_[7]->DriveWord(), 0u);
}

}  // namespace
}  // namespace quenlotest
