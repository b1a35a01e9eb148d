// The window's side of the job run over a simulated board: the pass command and the stop command
// reach the board with their fields, through the job-run services and through the supervision's
// sender.
#include <gtest/gtest.h>

#include "QuenloFixture.h"
#include "mainwindow/CQuenloJobRun.h"
#include "platform/os/TextCodec.h"
#include "printjob/JobRunServices.h"
#include "printjob/PassCommand.h"

namespace quenlotest {
namespace {

class QuenloJobRun : public QuenloTest {};

std::string Shown(const platform::ui::ScriptedPrompts& script)
{
    std::string text;
    for (const auto& s : script.Shown()) text += platform::Utf16ToUtf8(s.box.text) + "\n";
    return text;
}

TEST_F(QuenloJobRun, PassAndStopCommandsReachTheBoard)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    auto run = MakeQuenloJobRun(*window_);

    // Board 0, direction 1, 1 head, x frequency 2, start 1234, 40 columns, fire frequency 100,
    // 500 pulses of feed, band 0.
    EXPECT_EQ(run->SendPassCommand(0, 1, 1, 2, 1234, 40, 100, 500, 1, 0), kPassCommandSent) << Shown(script_);
    BandBufferState board = sims_[0]->PrintData();
    ASSERT_EQ(board.commands.size(), 1u);
    const auto& fields = board.commands[0].fields;
    EXPECT_EQ(fields.at("FireNO_1_pass"), 40);
    EXPECT_EQ(fields.at("startpose"), 1234);
    EXPECT_EQ(fields.at("ystep"), 500);
    EXPECT_EQ(board.commands[0].byte31 & 1, 1);

    const PRINTCMDINFO stop(0, 2, 255, 0, kFireStop, 0, 0, 1, 0, -1, 0, 0, 0);
    EXPECT_EQ(SendQuenloPassCommand(*window_, window_->Links().Board(0), stop, 0), kPassCommandSent);
    board = sims_[0]->PrintData();
    ASSERT_EQ(board.commands.size(), 2u);
    EXPECT_EQ(board.commands[1].fields.at("FireNO_1_pass"), kFireStop);
    EXPECT_EQ(board.commands[1].byte31 & 1, 0);
}

}  // namespace
}  // namespace quenlotest
