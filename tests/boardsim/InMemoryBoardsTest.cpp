// Simulated boards on the in-memory adapter as a program's board links see them: each link reaches
// its own board, every EEPROM holds the settings, and a stopped set can be started anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/Cwinpcap.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/InMemoryBoards.h"

namespace {

using simlink::Eventually;

class InMemoryBoardsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        hostCodec_ = LoadBoardDefinitions();
        ASSERT_NE(hostCodec_, nullptr);
    }
    void TearDown() override
    {
        links_.reset();
        boards_.Stop();
        ProgramFolderTest::TearDown();
    }

    // A program's links for n boards, set up by the helper; true once every link heard its board.
    bool Connect(int n)
    {
        links_.reset();
        links_ = std::make_unique<BoardLinkSet>();
        links_->SetBoardCount(n);
        links_->SetCodec(hostCodec_.get());
        boards_.ApplyTo(*links_);
        links_->StartBoardLinks();
        return Eventually([&] {
            for (Cwinpcap* link : links_->Boards())
                if (link->IsConnected() == 0) return false;
            return true;
        });
    }

    // A setting as the board's EEPROM holds it.
    double Setting(BoardSim& sim, const std::string& key)
    {
        _Message* m = hostCodec_->create_msg_by_Name("EEPROM设置");
        std::vector<uint8_t> raw(size_t(hostCodec_->getMsgRawLength(m)));
        for (size_t a = 0; a < raw.size(); ++a) raw[a] = sim.EepromByte(uint32_t(a));
        hostCodec_->decode_msg(m, raw.data(), raw.size());
        const double value = hostCodec_->getParmentValue(m, key);
        hostCodec_->ReleaseMessage(m);
        return value;
    }

    std::unique_ptr<Decode> hostCodec_;
    InMemoryBoards boards_;
    std::unique_ptr<BoardLinkSet> links_;
};

TEST_F(InMemoryBoardsTest, EachLinkReachesItsOwnConfiguredAndSeededBoard)
{
    const uint16_t types[] = {0x1008, 0x1004, 0x18};
    std::string error;
    ASSERT_TRUE(boards_.Start(
        3, {{"x_orgin", 100}, {"m_v5", 1}},
        [&](int i, BoardSimConfig& config) { config.headerType = types[i]; },
        [](int i, BoardSim& sim) { sim.SeedEeprom({uint8_t(0xA0 + i)}, 0xF000); }, &error))
        << error;
    ASSERT_TRUE(Connect(3));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The head-board report comes from the board the link addresses, not just any board.
        EXPECT_TRUE(Eventually([&] {
            return links_->Board(i)->GetParamValue("头板信息", "HeaderType") == types[i];
        }));
        EXPECT_EQ(Setting(boards_.Sim(i), "x_orgin"), 100);
        EXPECT_EQ(Setting(boards_.Sim(i), "m_v5"), 1);
        EXPECT_EQ(boards_.Sim(i).EepromByte(0xF000), 0xA0 + i);
    }
}

TEST_F(InMemoryBoardsTest, AnUnknownSettingStartsNoBoard)
{
    std::string error;
    EXPECT_FALSE(boards_.Start(2, {{"x_orgin", 100}, {"no_such_setting", 1}}, {}, {}, &error));
    EXPECT_NE(error.find("no_such_setting"), std::string::npos) << error;
    EXPECT_TRUE(boards_.Sims().empty());
}

TEST_F(InMemoryBoardsTest, StoppedBoardsCanBeStartedAnew)
{
    ASSERT_TRUE(boards_.Start(2));
    ASSERT_TRUE(Connect(2));
    links_.reset();
    boards_.Stop();
    EXPECT_TRUE(boards_.Sims().empty());

    ASSERT_TRUE(boards_.Start(2));
    ASSERT_EQ(boards_.Sims().size(), 2u);
    EXPECT_TRUE(Connect(2));
}

}  // namespace
