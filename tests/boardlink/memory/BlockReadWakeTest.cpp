// A block read waits once for its request's acknowledgement and reply together and is woken by the
// reply. Against a scripted board that answers wrongly: the acknowledgement rules, the reply's
// time-out, the request's log line and another sender on the same link stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/BlockReplyWait.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/net/MemoryNetwork.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using linktest::TestBoard;
using simlink::Eventually;

constexpr uint32_t kRead = 0x06800000u;
constexpr int32_t kBlock = 2304;

bool IsBlockRead(const std::vector<uint8_t>& command, int32_t address) {
    return command.size() >= 28 && NetPacketHeader::GetCommandWord(command.data()) == kRead + uint32_t(address);
}

class BlockReadWake : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        board_ = std::make_unique<TestBoard>(*codec_, net_.Attach("mem0"));
        simlink::ConnectLink(link_, net_, codec_.get());
        ASSERT_TRUE(Eventually([this] { return link_.IsConnected() != 0; }));
    }
    void TearDown() override {
        link_.StopReceiveThread();
        board_.reset();
        ProgramFolderTest::TearDown();
    }

    // True when the 128 bytes are the scripted board's block at `address`.
    static bool IsBlock(const uint8_t* bytes, int32_t address) {
        for (int i = 0; i < 128; ++i)
            if (bytes[i] != TestBoard::BlockByte(uint32_t(address + i))) return false;
        return true;
    }
    std::string DayLog() const { return ReadTextFile(GetDayLogPath()); }
    static size_t Occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    // What the scripted board saw; members, so they outlive the board's thread.
    std::atomic<int> requests_{0};
    std::atomic<int> commands_{0};
    MemoryNetwork net_;
    std::unique_ptr<Decode> codec_;
    std::unique_ptr<TestBoard> board_;
    Cwinpcap link_;
};

TEST_F(BlockReadWake, AReplyThatNeverComesIsAskedForAgainAfterItsTimeOutUntilTheReadFails) {
    link_.SetReplyWait(5.0);  // only the reply is missing: no resend of an acknowledged request
    board_->SetAnswer([this](const std::vector<uint8_t>& command) {
        if (IsBlockRead(command, kBlock)) ++requests_;
        return TestBoard::Answer{};  // acknowledged, never answered
    });
    uint8_t block[128] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_.ReadEepromBlock(kBlock, block), 0);
    // A lower bound, which load can only lengthen: every request waited out the reply's time-out.
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(Cwinpcap::kMaxBlockReadAttempts * blockreply::kReplyChecks));
    EXPECT_EQ(requests_.load(), Cwinpcap::kMaxBlockReadAttempts);
    EXPECT_EQ(link_.GetNoReplyCount(), 0);
    const std::string log = DayLog();
    EXPECT_EQ(Occurrences(log, ": 1606 " + std::to_string(kBlock)), size_t(Cwinpcap::kMaxBlockReadAttempts));
    EXPECT_GT(log.find(": 1632 EEPROM block " + std::to_string(kBlock) + " not read"),
              log.rfind(": 1606 " + std::to_string(kBlock)));
}

TEST_F(BlockReadWake, AReplyWithoutItsAcknowledgementStillResendsTheRequestOnce) {
    link_.SetReplyWait(2.0);
    board_->SetAnswer([this](const std::vector<uint8_t>& command) {
        TestBoard::Answer a;
        if (!IsBlockRead(command, kBlock)) return a;
        // The first attempt is answered but not acknowledged; the resend only acknowledged.
        a.acknowledge = requests_++ > 0;
        if (!a.acknowledge) a.after.push_back(board_->BlockReply(uint32_t(kBlock)));
        return a;
    });
    uint8_t block[128] = {};
    ASSERT_EQ(link_.ReadEepromBlock(kBlock, block), 1);
    EXPECT_TRUE(IsBlock(block, kBlock));
    EXPECT_EQ(requests_.load(), 2);
    EXPECT_EQ(link_.GetNoReplyCount(), 1);
    const std::vector<uint32_t> sequences = board_->Sequences();
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0], sequences[1]) << "a resend, not a new request";
    // The request's line once, ahead of the send's own line about the resend.
    const std::string log = DayLog();
    EXPECT_EQ(Occurrences(log, ": 1606 " + std::to_string(kBlock)), 1u);
    EXPECT_LT(log.find(": 1606 " + std::to_string(kBlock)), log.find(": 1580 "));
}

TEST_F(BlockReadWake, AReplyForAnotherBlockDoesNotAnswerTheRequest) {
    link_.SetReplyWait(5.0);
    board_->SetAnswer([this](const std::vector<uint8_t>& command) {
        TestBoard::Answer a;
        if (!IsBlockRead(command, kBlock)) return a;
        const int n = requests_++;
        a.after.push_back(board_->BlockReply(uint32_t(n == 0 ? kBlock + 128 : kBlock)));
        return a;
    });
    uint8_t block[128] = {};
    ASSERT_EQ(link_.ReadEepromBlock(kBlock, block), 1);
    EXPECT_TRUE(IsBlock(block, kBlock));
    EXPECT_EQ(requests_.load(), 2);
    EXPECT_NE(DayLog().find(": 1631 " + std::to_string(kBlock + 128)), std::string::npos);
}

// The board holds the reply until another thread's command on the same link is acknowledged: each
// wait gets its own answer, and nothing is resent.
TEST_F(BlockReadWake, AnotherSendersAcknowledgedCommandMeanwhileIsNeitherStolenNorTaken) {
    link_.SetReplyWait(5.0);
    board_->SetAnswer([this](const std::vector<uint8_t>& command) {
        TestBoard::Answer a;
        if (IsBlockRead(command, kBlock)) {
            ++requests_;
        } else {
            ++commands_;
            a.after.push_back(board_->BlockReply(uint32_t(kBlock)));
        }
        return a;
    });
    uint8_t block[128] = {};
    std::atomic<int> read{-1};
    std::thread reader([&] { read = link_.ReadEepromBlock(kBlock, block); });
    const bool seen = Eventually([this] { return requests_.load() > 0; });
    CommandPacket other;
    const int32_t sent = link_.SendPacketWithRetry(other.bytes, CommandPacket::kSize);
    reader.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(sent, 0);
    ASSERT_EQ(read.load(), 1);
    EXPECT_TRUE(IsBlock(block, kBlock));
    EXPECT_EQ(link_.GetNoReplyCount(), 0);
    EXPECT_GE(commands_.load(), 1);
    EXPECT_EQ(DayLog().find(": 1580 "), std::string::npos);
}

}  // namespace
