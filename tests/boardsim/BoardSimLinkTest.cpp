// The board link of the program against the simulated board: the link comes up on its status
// frames, decodes them with the shared definitions, and its sends are acknowledged and performed.
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/net/MemoryNetwork.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tests/boardlink/support/BoardSimLink.h"

#include <gtest/gtest.h>

namespace {

using simlink::Eventually;

// Runs the program's link against the simulated board over one in-memory network, with status
// frames every 10 ms. SetUp starts the board before connecting the link and waits for the
// connection, so each test begins with a live link. Tests send messages by name through Send and
// poll with Eventually, because results reach the link in later status frames. TearDown stops the
// link's receive thread before the board.
class LinkToSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Host and board each load their own codec, so neither works on the other's message
        // objects.
        hostCodec_ = LoadBoardDefinitions();
        simCodec_ = LoadBoardDefinitions();
        ASSERT_NE(hostCodec_, nullptr);
        ASSERT_NE(simCodec_, nullptr);
        boardPort_ = net_.Attach("mem0");
        config_.statusInterval = 0.01;
        board_ = std::make_unique<BoardSim>(*boardPort_, *simCodec_, config_);
        board_->Start();
        simlink::ConnectLink(link_, net_, hostCodec_.get());
        ASSERT_TRUE(Eventually([this] { return link_.IsConnected() != 0; }));
    }
    void TearDown() override
    {
        link_.StopReceiveThread();
        board_->Stop();
    }

    int32_t Send(const std::string& name, const std::vector<std::pair<std::string, double>>& values)
    {
        // An unknown name gives -2; otherwise the caller gets the result of SendMsg, which the
        // tests expect to be 0 for an acknowledged send.
        _Message* m = link_.GetMessage(name);
        if (!m)
            return -2;
        hostCodec_->InitMessage(m);
        for (const auto& [key, value] : values)
            hostCodec_->setValue(m, key, value);
        // Packs the values into rawbuf, so it has to follow the last setValue and come before
        // SendMsg.
        hostCodec_->recode_msg(m, m->rawbuf);
        return link_.SendMsg(m);
    }

    // Members are destroyed in reverse order, so link_ and board_ go before the port, codecs and
    // network they use. Keep them last.
    BoardSimConfig config_;
    MemoryNetwork net_;
    std::unique_ptr<Decode> hostCodec_;
    std::unique_ptr<Decode> simCodec_;
    std::unique_ptr<RawPort> boardPort_;
    std::unique_ptr<BoardSim> board_;
    Cwinpcap link_;
};

TEST_F(LinkToSim, StatusFramesDecodeIntoTheBoardsMessages)
{
    EXPECT_TRUE(Eventually([this] { return link_.GetParamValue("板卡状态", "InitStatus") == 1.0; }));
    EXPECT_EQ(link_.GetParamValue("板卡状态", "ConnectStatus"), 1.0);
    EXPECT_EQ(link_.GetLearnedBoardByte(), 0);
    // Head-board data arrives in a sub-message with its own turn, so it is polled for separately.
    EXPECT_TRUE(Eventually([this] { return link_.GetParamValue("头板信息", "HeaderType") == double(0x1008); }));
}

// A board whose head board is not heard: the head-board slot of its status frames stays blank, so
// the host keeps no head-board version, until the head board comes up.
class LinkToSimWithoutHeadBoard : public LinkToSim {
protected:
    // The constructor runs before SetUp builds the board, so this setting reaches it.
    LinkToSimWithoutHeadBoard() { config_.headBoardAfter = -1; }
};

TEST_F(LinkToSimWithoutHeadBoard, HeadBoardIsReportedOnlyOnceItIsHeard)
{
    // Two and a half rounds of the sub-messages.
    ASSERT_TRUE(Eventually([this] { return board_->Counters().statusFrames >= 20; }));
    // After 20 frames the head-board slot has had its turn, so 0 means it was blank and not merely
    // late.
    EXPECT_EQ(link_.GetParamValue("头板信息", "HeaderVer"), 0.0);
    EXPECT_EQ(link_.GetParamValue("头板信息", "HeaderType"), 0.0);
    board_->HearHeadBoardAfter(0.05);
    EXPECT_TRUE(Eventually([this] { return link_.GetParamValue("头板信息", "HeaderVer") == double(0x9100); }));
    // Read without polling, because the version and type belong to the same message.
    EXPECT_EQ(link_.GetParamValue("头板信息", "HeaderType"), double(0x1008));
}

TEST_F(LinkToSim, MotionCommandsAreAcknowledgedAndPerformed)
{
    ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("板卡状态", "InitStatus") == 1.0; }));
    EXPECT_EQ(Send("参数设置", {{"maxspeed", 100000}, {"minspeed", 50}, {"acctime", 0.4}, {"motorid", 3}}), 0);
    EXPECT_EQ(Send("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 3}, {"moven", 400}}), 0);
    // A result of 0 from Send shows only the acknowledgement; the position in a later status frame
    // shows that the move was performed.
    EXPECT_TRUE(Eventually([this] { return link_.GetParamValue("板卡状态", "Z_QEP1_Position") == 400.0; }));
    EXPECT_TRUE(Eventually([this] { return link_.GetParamValue("板卡状态", "Sensor0") == 1.0; }));
}

TEST_F(LinkToSim, TheLinksBusyFlagFollowsTheBoardsOwnMotion)
{
    ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("板卡状态", "InitStatus") == 1.0; }));
    EXPECT_EQ(link_.GetBusyFlag(), 0);
    // This command carries no moven, and the flag is expected to stay set until command 5 stops
    // the motor.
    EXPECT_EQ(Send("运动控制", {{"command", 4}, {"movedirection", 1}, {"motorid", 1}}), 0);
    EXPECT_TRUE(Eventually([this] { return link_.GetBusyFlag() == 1; }));
    EXPECT_EQ(Send("运动控制", {{"command", 5}, {"motorid", 1}}), 0);
    EXPECT_TRUE(Eventually([this] { return link_.GetBusyFlag() == 0; }));
    EXPECT_FALSE(board_->MotorMoving(1));
}

TEST_F(LinkToSim, LostRepliesAreResentAndTheBoardActsOnce)
{
    FaultPlan faults;
    faults.dropReplies = 2;
    board_->SetFaults(faults);
    // Must exceed the time a slow board needs to answer, or extra resends would break the exact
    // counts below.
    link_.SetReplyWait(1.0);  // only the dropped replies cost resends, not a slow machine
    EXPECT_EQ(Send("打印指令", {{"type", 1}, {"BandIndex", 259}, {"FrameCount", 0x55}}), 0);
    EXPECT_EQ(board_->DriveWord(), 0x55u);
    // Three sends in all: two replies are lost and the third arrives. The board counts 3
    // acknowledgements, lost ones included, but performs the command once.
    EXPECT_EQ(link_.GetNoReplyCount(), 2);
    const BoardSimCounters c = board_->Counters();
    EXPECT_EQ(c.commandsPerformed, 1u);
    EXPECT_EQ(c.acknowledgements, 3u);
}

} // namespace
