// Single-byte EEPROM reads and writes, named parameters written byte by byte, and the block read
// of the main window, against the simulated board.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>

#include "boardlink/memory/BoardEepromAccess.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// The block address is added to this base to form the command word, so a read of address 256 is
// counted as 0x06800100.
constexpr uint32_t kRead = 0x06800000u;

// The access object under test runs against one simulated board. Link loss, printing and
// single-EEPROM mode reach it through callbacks over atomics, so a test can change a condition
// between two calls without setting anything up again.
class ByteAccess : public BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
        motion_ = hostCodec_->create_msg_by_Name("运动控制");
        blockRead_ = hostCodec_->create_msg_by_Name("连续读取");
        ASSERT_NE(motion_, nullptr);
        ASSERT_NE(blockRead_, nullptr);
        access_.SetBoards({&link_});
        access_.SetCodec(hostCodec_.get());
        access_.SetSharedMessages(motion_, blockRead_);
        access_.SetLinkLostTest([this] { return linkLost_.load(); });
        access_.SetPrintingTest([this] { return printing_.load(); });
        access_.SetSingleEepromModeTest([this] { return singleEeprom_.load(); });
        access_.SetMessageBox([this](const std::string& zh, const std::string&, int) { boxes_.push_back(zh); });
    }

    // The single-byte commands ("运动控制" command 13 or 15) the PC sent.
    size_t CountByteCommands(int command) {
        size_t n = 0;
        // TakeSent() also empties the record, so a second count sees only frames sent after this
        // one.
        for (const auto& f : TakeSent().frames) {
            // A frame shorter than the motion message cannot be one, so it is passed over before
            // decoding.
            if (f.size() < size_t(hostCodec_->getMsgRawLength(motion_))) continue;
            _Message* m = hostCodec_->create_msg_by_Name("运动控制");
            hostCodec_->decode_msg(m, f.data(), f.size());
            if (hostCodec_->getParmentValue(m, "command") == command) ++n;
            hostCodec_->ReleaseMessage(m);
        }
        return n;
    }

    BoardEepromAccess access_;
    _Message* motion_ = nullptr;
    _Message* blockRead_ = nullptr;
    std::atomic<bool> linkLost_{false};
    std::atomic<bool> printing_{false};
    std::atomic<bool> singleEeprom_{false};
    std::vector<std::string> boxes_;
};

TEST_F(ByteAccess, FiveHundredRandomAddressesWriteAndReadBack) {
    // The fixed seed repeats the same addresses and values on every run, so a failing address can
    // be reproduced.
    std::mt19937 random(11);
    std::set<uint32_t> lowSkipped;
    for (int i = 0; i < 500; ++i) {
        // Every eighth address among the protected ones, so they are met often.
        const uint32_t address = i % 8 == 0 ? uint32_t(random() % 4) : uint32_t(random() % 9728);
        const uint8_t value = uint8_t(random());
        // The old byte is taken straight from the board's memory, so that a refused write can be
        // shown to have left it alone.
        const uint8_t before = board_->EepromByte(address);
        const uint8_t result = access_.WriteEepromByte(address, value, 0);
        // The fixture never permits low-address writes, so the refusal is expected here for every
        // protected address.
        if (address < BoardEepromAccess::kProtectedAddresses) {
            EXPECT_EQ(result, BoardEepromAccess::kSkipped) << address;
            EXPECT_EQ(board_->EepromByte(address), before) << address;
            lowSkipped.insert(address);
            continue;
        }
        ASSERT_EQ(result, BoardEepromAccess::kWritten) << address;
        // Looking into the board's memory as well as reading back catches a write and a read that
        // are wrong by the same offset, which would otherwise agree with each other.
        ASSERT_EQ(board_->EepromByte(address), value) << address;
        ASSERT_EQ(access_.ReadEepromByte(address, 0), int32_t(value)) << address;
    }
    EXPECT_FALSE(lowSkipped.empty());
    EXPECT_NE(DayLog().find(": 7671 addr:"), std::string::npos);
}

TEST_F(ByteAccess, TheLowestAddressesTakeWritesOnlyWhenPermittedAndNotWhilePrinting) {
    struct Case {
        bool permitted;
        bool printing;
        uint8_t result;
    };
    // Permission alone is not enough: with both flags true the write is still skipped, so printing
    // overrides the permission.
    const Case cases[] = {{false, false, BoardEepromAccess::kSkipped},
                          {true, true, BoardEepromAccess::kSkipped},
                          {true, false, BoardEepromAccess::kWritten}};
    uint8_t value = 0x40;
    for (const Case& c : cases) {
        access_.SetLowAddressWrites(c.permitted);
        printing_ = c.printing;
        // The cases write 0x41, 0x42 and 0x43 in turn. A fresh value each time keeps a skipped
        // write from passing as done because the byte already held it.
        ++value;
        EXPECT_EQ(access_.WriteEepromByte(2, value, 0), c.result);
        EXPECT_EQ(board_->EepromByte(2) == value, c.result == BoardEepromAccess::kWritten);
    }
    EXPECT_NE(DayLog().find(": 7676 addr:2"), std::string::npos);
}

TEST_F(ByteAccess, AZeroByteIsNotAFailure) {
    board_->SeedEeprom({0x00}, 300);
    // Zero is ordinary data, so callers must compare the result with kNoByte instead of testing it
    // for zero.
    EXPECT_EQ(access_.ReadEepromByte(300, 0), 0);
    linkLost_ = true;
    EXPECT_EQ(access_.ReadEepromByte(300, 0), BoardEepromAccess::kNoByte);
    EXPECT_EQ(access_.WriteEepromByte(300, 1, 0), BoardEepromAccess::kWriteFailed);
}

TEST_F(ByteAccess, AStuckBitEndsTheWriteInAFailureAfterBoundedRounds) {
    FaultPlan faults;
    // Bit 0x04 of byte 5000 stays set, so the 0x00 written below can never be confirmed by reading
    // it back.
    faults.stuckBits = {{5000, 0x04, 0x04}};
    board_->SetFaults(faults);
    TakeSent();
    EXPECT_EQ(access_.WriteEepromByte(5000, 0x00, 0), BoardEepromAccess::kWriteFailed);
    // One write command goes out per round, and the whole set of rounds is repeated per restart,
    // so the product is the exact number sent before the write gives up.
    EXPECT_EQ(CountByteCommands(13),
              size_t(BoardEepromAccess::kByteWriteRounds * BoardEepromAccess::kByteWriteRestarts));
}

TEST_F(ByteAccess, TheImageCacheAnswersWithoutAskingTheBoard) {
    // The value is put only into the PC's image of board 0 and not into the board, so reading 0x9C
    // shows that the image answered.
    access_.ParameterImage(0)[77] = 0x9C;
    access_.SetImageCache(true);
    TakeSent();
    EXPECT_EQ(access_.ReadEepromByte(77, 0), 0x9C);
    EXPECT_TRUE(TakeSent().frames.empty());
}

TEST_F(ByteAccess, NamedParameterIsWrittenByteByByteAtItsAddress) {
    _Message* settings = hostCodec_->create_msg_by_Name("EEPROM设置");
    ASSERT_NE(settings, nullptr);
    const int index = hostCodec_->getIndex(settings, "m_user_id");
    ASSERT_GE(index, 0);
    // The codec counts start bytes from 1, while EEPROM addresses and rawbuf count from 0: a start
    // byte of 101 would mean address 100.
    const int address = hostCodec_->getParmStartByte(settings, index) - 1;
    const int bytes = hostCodec_->getParmByteCount(settings, index);
    // The four bytes of this value all differ, so a swapped order or a shifted address shows up in
    // the comparison.
    hostCodec_->setValue(settings, "m_user_id", 0x01020304);
    EXPECT_EQ(access_.WriteParameterToBoard(settings, "m_user_id", 0), 0);
    std::vector<uint8_t> written;
    for (int i = 0; i < bytes; ++i) written.push_back(board_->EepromByte(uint32_t(address + i)));
    // Comparing with the message's raw buffer keeps the test independent of the byte order the
    // codec uses.
    EXPECT_EQ(written, std::vector<uint8_t>(settings->rawbuf + address, settings->rawbuf + address + bytes));
    EXPECT_EQ(access_.WriteParameter(settings, "no_such_key"), BoardEepromAccess::kNoSuchParameter);
    hostCodec_->ReleaseMessage(settings);
}

TEST_F(ByteAccess, SingleEepromModeSkipsTheOtherBoards) {
    Cwinpcap second;  // never connected: anything sent to it would fail
    second.SetCodec(hostCodec_.get());
    second.SetBoardNumber(2);
    hostCodec_->setValue(second.GetMessage("打印返回"), "PrinterTypeAndCount", 1);  // not small-core
    access_.SetBoards({&link_, &second});
    singleEeprom_ = true;
    _Message* settings = hostCodec_->create_msg_by_Name("EEPROM设置");
    // A skipped parameter write returns 0, the same as a successful one, whereas the byte calls
    // below report the skip with kSkipped and kNoByte.
    EXPECT_EQ(access_.WriteParameterToBoard(settings, "m_user_id", 1), 0);
    EXPECT_EQ(access_.WriteEepromByte(100, 1, 1), BoardEepromAccess::kSkipped);
    EXPECT_EQ(access_.ReadEepromByte(100, 1), BoardEepromAccess::kNoByte);
    // A small-core board keeps its own parameters: it is written (and fails here, being unreachable).
    hostCodec_->setValue(second.GetMessage("打印返回"), "PrinterTypeAndCount", 7);
    EXPECT_EQ(access_.WriteEepromByte(100, 1, 1), BoardEepromAccess::kWriteFailed);
    EXPECT_EQ(access_.WriteParameterToBoard(settings, "m_user_id", 1), BoardEepromAccess::kParameterWriteFailed);
    hostCodec_->ReleaseMessage(settings);
}

TEST_F(ByteAccess, MainWindowBlockReadStopsWhenTheLinkIsLost) {
    board_->SeedEeprom({1, 2, 3}, 256);
    uint8_t block[128] = {};
    ASSERT_EQ(access_.ReadBoardEepromBlock(256, block, 0, &link_), 1);
    EXPECT_EQ(block[2], 3);
    linkLost_ = true;
    // This drops the request of the successful read above, which used the same command word and
    // would spoil the zero count below.
    TakeSent();
    EXPECT_EQ(access_.ReadBoardEepromBlock(256, block, 0, &link_), 0);
    EXPECT_EQ(TakeSent().CountCommand(kRead + 256), 0u);
}

TEST_F(ByteAccess, MainWindowBlockReadLogsEachRequestAndAWrongStartAsAPlainLine) {
    std::vector<uint8_t> image(12800);
    // The pattern differs between neighbouring blocks: address 10112 holds 0x80 and address 10240
    // holds 0x00, so data taken from the wrong block would fail the comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
    board_->SeedEeprom(image);
    FaultPlan faults;
    faults.wrongStartAddress = 128;  // answers 10240 to a request for 10112
    // Two wrong answers followed by a right one give the three requests and two mismatch lines
    // expected below.
    faults.wrongStartCount = 2;
    board_->SetFaults(faults);
    uint8_t block[128] = {};
    ASSERT_EQ(access_.ReadBoardEepromBlock(10112, block, 0, &link_), 1);
    EXPECT_TRUE(std::equal(block, block + 128, image.begin() + 10112));
    EXPECT_EQ(TakeSent().CountCommand(kRead + 10112), 3u);
    const std::string log = DayLog();
    size_t requests = 0, mismatches = 0;
    // The newline in the search text ties the match to the end of the line, so a longer number
    // starting with 10112 is not counted.
    for (size_t at = log.find(": 1606 10112\n"); at != std::string::npos; at = log.find(": 1606 10112\n", at + 1))
        ++requests;
    for (size_t at = log.find(": 0 10240\n"); at != std::string::npos; at = log.find(": 0 10240\n", at + 1))
        ++mismatches;
    EXPECT_EQ(requests, 3u) << log;
    EXPECT_EQ(mismatches, 2u) << log;
    // The link's own ReadEepromBlock logs a wrong start address under 1631. This path must use the
    // plain line instead.
    EXPECT_EQ(log.find(": 1631 "), std::string::npos) << log;
}

}  // namespace
