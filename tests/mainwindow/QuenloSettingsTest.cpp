// The main window's settings operations over its own parts and simulated boards: changed
// settings reach every board, the start-up read logs the board table, and the head voltage file.
#include <gtest/gtest.h>

#include <string>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/Files.h"

namespace quenlotest {
namespace {

using QuenloSettings = QuenloTest;

TEST_F(QuenloSettings, ChangedSettingsBoardTableAndVoltageFile)
{
    WriteExeFile("board.txt", "2");
    StartBoards(2);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));

    Decode* codec = window_->Messages().GetCodec();
    _Message* settings = window_->Shortcuts().eepromSettings;
    codec->setValue(settings, "recv", 42);
    const int at = codec->getParmStartByte(settings, codec->getIndex(settings, "recv")) - 1;
    EXPECT_EQ(window_->ApplyChangedSettings({"recv"}), 0);
    EXPECT_TRUE(Eventually([&] { return sims_[0]->EepromByte(uint32_t(at)) == 42 && sims_[1]->EepromByte(uint32_t(at)) == 42; }));

    codec->setValue(window_->Shortcuts().boardInfo[0], "m_board_id", 321);
    // The head-board type comes with the boards' own reports.
    ASSERT_TRUE(Eventually([&] { return window_->Links().Board(0)->GetParamValue("头板信息", "HeaderType") == 0x1008; }));
    window_->Config().LogBoardInformation();  // the start-up read's step uses the window's table
    const std::string log = ReadTextFile(GetDayLogPath());
    EXPECT_NE(log.find("主板编号:321"), std::string::npos);
    EXPECT_NE(log.find("头板类型:1008"), std::string::npos);

    EXPECT_TRUE(window_->SaveHeadVoltageCode(3, 20));
    std::string bytes;
    ASSERT_TRUE(platform::ReadFile(Data("temp/Voltage/321"), bytes));
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes[6], 20);
    EXPECT_EQ(window_->ConvertVoltageCode(41), -89);
}

}  // namespace
}  // namespace quenlotest
