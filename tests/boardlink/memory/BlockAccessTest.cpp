// EEPROM and parameter-flash block access of a board link against the simulated board: whole
// image reads, wrong start addresses, verified writes, page verification with bad cells, the flash
// trigger, and that every repetition ends.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "boardlink/memory/CReadMIF.h"
#include "boardlink/link/LockFrame.h"
#include "common/Crc.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// Base of an EEPROM read command; the low bits take the start address of the 128-byte block.
constexpr uint32_t kRead = 0x06800000u;
// Base of an EEPROM write command. Its low bits take the address just after the 64-byte page, so a
// write to 10176 is counted as kWrite | 10240.
constexpr uint32_t kWrite = 0x04800000u;

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::vector<uint8_t> RandomImage(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> image(size);
    for (uint8_t& b : image) b = uint8_t(random());
    return image;
}

class BlockAccess : public BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
    }
};

TEST_F(BlockAccess, ReadingEveryBlockGivesTheSeededImageBack) {
    const std::vector<uint8_t> image = RandomImage(9728, 1);
    board_->SeedEeprom(image);
    std::vector<uint8_t> read(image.size(), 0);
    // 9728 bytes are 76 blocks of 128. The assertion stops at the first block that fails and
    // prints its address.
    for (int32_t a = 0; a < 9728; a += 128) ASSERT_EQ(link_.ReadEepromBlock(a, read.data() + a), 1) << a;
    EXPECT_EQ(read, image);
    // One request per block: no repetitions against a board that answers.
    EXPECT_EQ(TakeSent().CountCommand(kRead + 4096), 1u);
}

TEST_F(BlockAccess, AWrongStartAddressIsLoggedAndTheRequestRepeated) {
    const std::vector<uint8_t> image = RandomImage(12800, 2);
    board_->SeedEeprom(image);
    FaultPlan faults;
    faults.wrongStartAddress = 128;  // answers 10240 to a request for 10112
    faults.wrongStartCount = 2;
    board_->SetFaults(faults);
    uint8_t block[128] = {};
    ASSERT_EQ(link_.ReadEepromBlock(10112, block), 1);
    EXPECT_TRUE(std::equal(block, block + 128, image.begin() + 10112));
    // Two wrong answers and then the right one make three requests. The log line carries the
    // address the board answered with, 10240, not the one asked for.
    EXPECT_EQ(TakeSent().CountCommand(kRead + 10112), 3u);
    EXPECT_NE(DayLog().find(": 1631 10240"), std::string::npos);
}

TEST_F(BlockAccess, ABoardThatAlwaysAnswersAnotherBlockEndsInFailure) {
    FaultPlan faults;
    faults.wrongStartAddress = 2;
    // A negative count keeps the fault on for every answer, so only the attempt limit can end the
    // read.
    faults.wrongStartCount = -1;
    board_->SetFaults(faults);
    uint8_t block[128] = {};
    EXPECT_EQ(link_.ReadEepromBlock(256, block), 0);
    // The listener may hear the last request a moment after the read has given up.
    size_t reads = 0;
    Eventually([&] {
        // TakeSent hands over just the frames heard since the last call, so the counts have to be
        // summed over the polls.
        reads += TakeSent().CountCommand(kRead + 256);
        return reads >= size_t(Cwinpcap::kMaxBlockReadAttempts);
    }, 5);
    EXPECT_EQ(reads, size_t(Cwinpcap::kMaxBlockReadAttempts));
}

TEST_F(BlockAccess, ABoardThatDropsTheReplyIsWokenAndAskedAgain) {
    board_->SeedEeprom(RandomImage(256, 3));
    FaultPlan faults;
    faults.dropReplies = 2;  // the acknowledgement (resent) and then the block reply itself
    board_->SetFaults(faults);
    uint8_t block[128] = {};
    ASSERT_EQ(link_.ReadEepromBlock(128, block), 1);
    // The first and last byte of the block at 128, that is addresses 128 and 255, show that the
    // retry filled the whole buffer.
    EXPECT_EQ(block[0], board_->EepromByte(128));
    EXPECT_EQ(block[127], board_->EepromByte(255));
}

TEST_F(BlockAccess, AVerifiedWriteReadsTheWholePageBack) {
    std::vector<uint8_t> data = RandomImage(64, 4);
    TakeSent();
    // The 1 after the data says that the buffer starts with the page itself; the final 1 asks for
    // the read-back.
    ASSERT_EQ(link_.WriteEepromPage64(10176, data.data(), 1, nullptr, 1), 1);
    const simlink::HeardFrames sent = TakeSent();
    EXPECT_EQ(sent.CountCommand(kWrite | 10240), 1u);
    // Reads work on whole 128-byte blocks. Page 10176 is the second half of the block at 10112, so
    // that block is what gets read.
    EXPECT_EQ(sent.CountCommand(kRead + 10112), 1u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(board_->EepromByte(10176 + i), data[i]) << i;
}

TEST_F(BlockAccess, AWriteWhoseReadBackDiffersIsWrittenOnceMore) {
    FaultPlan faults;
    // Bit 0 of byte 700 always reads 0. The byte lies in the page 640 to 703 and should be 0xFF,
    // so the read-back must differ.
    faults.stuckBits = {{700, 0x01, 0x00}};
    board_->SetFaults(faults);
    std::vector<uint8_t> image(1024, 0xFF);  // address-indexed data
    // Receives the share of the whole job done by this write. The page is sent twice here but may
    // add its 64 bytes only once: 64 / 8448, about 0.0076.
    double progress = 0;
    TakeSent();
    // With 0 after the data, the buffer is indexed by EEPROM address and the page is taken from
    // image + 640. The result is 1 although the bit is still stuck: the second write is not read
    // back, hence two writes and one read below.
    EXPECT_EQ(link_.WriteEepromPage64(640, image.data(), 0, &progress, 1), 1);
    const simlink::HeardFrames sent = TakeSent();
    EXPECT_EQ(sent.CountCommand(kWrite | 704), 2u);
    EXPECT_EQ(sent.CountCommand(kRead + 640), 1u);
    // Progress counts the block once.
    EXPECT_DOUBLE_EQ(progress, double(64.0f / float(8 * 512 * 2 + 256)));
}

TEST_F(BlockAccess, PageVerifyRewritesFromTheHalfWithTheFirstBadByte) {
    const std::vector<uint8_t> data = RandomImage(128, 5);
    struct Case {
        int badByte;
        size_t firstHalfWrites;
        size_t secondHalfWrites;
    };
    // Byte 100 is in the second half, so only that half is rewritten. Byte 3 is in the first half,
    // and rewriting from there covers both. With -1 the page already matches and nothing is
    // written.
    for (const Case& c : {Case{100, 0, 1}, Case{3, 1, 1}, Case{-1, 0, 0}}) {
        SCOPED_TRACE(c.badByte);
        std::vector<uint8_t> onBoard = data;
        // Flipping a bit makes the byte differ whatever the random data holds there.
        if (c.badByte >= 0) onBoard[size_t(c.badByte)] ^= 0x10;
        board_->SeedEeprom(onBoard, 2048);
        TakeSent();
        ASSERT_EQ(link_.VerifyEepromPage(2048, data.data(), 1), 1);
        const simlink::HeardFrames sent = TakeSent();
        EXPECT_EQ(sent.CountCommand(kWrite | (2048 + 64)), c.firstHalfWrites);
        EXPECT_EQ(sent.CountCommand(kWrite | (2048 + 128)), c.secondHalfWrites);
        for (int i = 0; i < 128; ++i) ASSERT_EQ(board_->EepromByte(2048 + i), data[i]) << i;
    }
}

TEST_F(BlockAccess, ATransientWriteErrorIsHealedByTheUnverifiedRewrite) {
    FaultPlan faults;
    // One write is stored with byte 10 wrong. The read-back finds it and the second write goes
    // through, which makes the two commands counted below.
    faults.flipWriteBits = 1;
    faults.flipWriteOffset = 10;
    board_->SetFaults(faults);
    const std::vector<uint8_t> data = RandomImage(64, 9);
    TakeSent();
    ASSERT_EQ(link_.WriteEepromPage64(1024, data.data(), 1, nullptr, 1), 1);
    EXPECT_EQ(TakeSent().CountCommand(kWrite | 1088), 2u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(board_->EepromByte(1024 + i), data[i]) << i;
}

TEST_F(BlockAccess, PageVerifyWithWriteErrorsRewritesOnlyTheBadHalf) {
    const std::vector<uint8_t> data = RandomImage(128, 10);
    std::vector<uint8_t> onBoard = data;
    // Byte 70 lies in the second half, bytes 64 to 127, so the first half must never be written.
    onBoard[70] ^= 0xFF;
    board_->SeedEeprom(onBoard, 6144);
    FaultPlan faults;
    faults.flipWriteBits = 2;  // the first two rewrites of the bad half store byte 20 wrong
    faults.flipWriteOffset = 20;
    board_->SetFaults(faults);
    TakeSent();
    ASSERT_EQ(link_.VerifyEepromPage(6144, data.data(), 1), 1);
    const simlink::HeardFrames sent = TakeSent();
    EXPECT_EQ(sent.CountCommand(kWrite | (6144 + 64)), 0u);
    // The first read finds byte 70 bad. Two rewrites then go wrong at byte 20 of the half, which
    // is byte 84 of the page, and the third is good. With a read after each rewrite that is three
    // writes and four reads.
    EXPECT_EQ(sent.CountCommand(kWrite | (6144 + 128)), 3u);
    EXPECT_EQ(sent.CountCommand(kRead + 6144), 4u);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(board_->EepromByte(6144 + i), data[i]) << i;
}

TEST_F(BlockAccess, FlashPageVerifyHealsAWriteError) {
    WaitForBoardReports();
    FaultPlan faults;
    faults.flipWriteBits = 1;
    // The last byte of a 64-byte write, so a comparison that stopped one byte short would miss the
    // error.
    faults.flipWriteOffset = 63;
    board_->SetFaults(faults);
    const std::vector<uint8_t> data = RandomImage(128, 11);
    ASSERT_EQ(link_.VerifyFlashPage(1024, data.data(), 1), 1);
    // Parameter-flash offsets given to the link are relative; the simulated board is addressed
    // with 0x90000 added.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(board_->FlashByte(0x90000 + 1024 + i), data[i]) << i;
}

TEST_F(BlockAccess, AStuckBitEndsPageVerifyInAReportedFailure) {
    FaultPlan faults;
    faults.stuckBits = {{4000, 0x80, 0x00}};
    board_->SetFaults(faults);
    // 0xF0 needs bit 7, which byte 4000 cannot hold, so no rewrite can succeed. Unlike the single
    // page write, the page verification reads back after its rewrites and returns 0.
    std::vector<uint8_t> data(128, 0xF0);
    TakeSent();
    EXPECT_EQ(link_.VerifyEepromPage(3968, data.data(), 1), 0);
    const simlink::HeardFrames sent = TakeSent();
    // Byte 32 of the page is bad: both halves are rewritten each round, a bounded number of times.
    EXPECT_EQ(sent.CountCommand(kRead + 3968), size_t(Cwinpcap::kMaxVerifyRounds + 1));
    EXPECT_EQ(sent.CountCommand(kWrite | 4032), size_t(Cwinpcap::kMaxVerifyRounds));
    EXPECT_EQ(sent.CountCommand(kWrite | 4096), size_t(Cwinpcap::kMaxVerifyRounds));
}

TEST_F(BlockAccess, ParameterFlashWriteAndVerifiedReadBack) {
    WaitForBoardReports();
    const std::vector<uint8_t> data = RandomImage(128, 6);
    ASSERT_EQ(link_.VerifyFlashPage(7168, data.data(), 1), 1);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(board_->FlashByte(0x90000 + 7168 + i), data[i]) << i;
    uint8_t block[128] = {};
    ASSERT_EQ(link_.ReadFlashBlock(7168, block), 1);
    EXPECT_TRUE(std::equal(block, block + 128, data.begin()));
    const simlink::HeardFrames sent = TakeSent();
    EXPECT_GE(sent.CountCommand(0x09000000u | (0x90000 + 7168)), 2u);
    // Flash writes carry the start address of each half, 7168 and 7232, where EEPROM writes carry
    // the address after it.
    EXPECT_EQ(sent.CountCommand(0x07000000u | (0x90000 + 7168)), 1u);
    EXPECT_EQ(sent.CountCommand(0x07000000u | (0x90000 + 7232)), 1u);
}

TEST_F(BlockAccess, FlashOffset4096IsATriggerThatWaitsForNoData) {
    WaitForBoardReports();
    uint8_t block[128];
    // A known filling, to show that a result of 1 at this offset does not mean that the buffer was
    // filled.
    std::fill(block, block + 128, 0x5A);
    ASSERT_EQ(link_.ReadFlashBlock(4096, block), 1);
    // The buffer is untouched and the board's reply, when it comes, is left where it landed.
    EXPECT_EQ(block[0], 0x5A);
    // The reply comes after the call has returned, so it has to be polled for.
    EXPECT_TRUE(Eventually([this] { return link_.GetBlockReadReply().eepromBytes.size() == 128; }));
}

TEST_F(BlockAccess, WaveHeaderFromEepromLandsInTheWaveImage) {
    const std::vector<uint8_t> page = RandomImage(128, 7);
    board_->SeedEeprom(page, 10112);
    link_.ReadWaveHeaderFromEeprom();
    // The header sits in the wave image at the same offset as in the EEPROM, 10112.
    EXPECT_TRUE(std::equal(page.begin(), page.end(), link_.WaveImage() + 10112));
}

TEST_F(BlockAccess, WaveHeaderFromFlashComesFromTheBlockAfterTheBoardsWaveforms) {
    WaitForBoardReports();
    // Board number 1 with eight heads: block 5 + 8 of the waveform flash area.
    const int32_t offset = int32_t(link_.GetWaveFlashOffset()) + (5 + 8) * 512;
    const std::vector<uint8_t> page = RandomImage(128, 8);
    // Serves as the way to put the page into flash: the verification writes whatever differs.
    ASSERT_EQ(link_.VerifyFlashPage(offset, page.data(), 1), 1);
    link_.ReadWaveHeaderFromFlash();
    // The flash offset does not carry over: the header goes to 10112 in the wave image, as it does
    // when read from the EEPROM.
    EXPECT_TRUE(std::equal(page.begin(), page.end(), link_.WaveImage() + 10112));
}

TEST_F(BlockAccess, LockFramesCarryTheirModeAndCode) {
    TakeSent();
    EXPECT_EQ(link_.SendLockFrame(85), 0);
    EXPECT_EQ(link_.SendLockFrame(5), 0);
    const auto frames = TakeSent().LockFrames();
    // Must stop the test if it fails, since the lines below index both frames.
    ASSERT_EQ(frames.size(), 2u);
    // The mode follows from the code: 85 is sent with mode 10, 5 with mode 0.
    EXPECT_EQ(LockFrame::GetMode(frames[0].data()), 10u);
    EXPECT_EQ(LockFrame::GetCode(frames[0].data()), 85);
    EXPECT_EQ(LockFrame::GetMode(frames[1].data()), 0u);
    EXPECT_EQ(LockFrame::GetCode(frames[1].data()), 5);
}

TEST_F(BlockAccess, ALinkThatIsDownReadsNothing) {
    board_->Stop();
    // A short timeout lets the silence after the stop count as a lost link quickly. The read has
    // to wait for that state, or it would test a link that still counts as connected.
    link_.SetTimeout(0.05);
    ASSERT_TRUE(Eventually([this] { return link_.IsConnected() == 0; }));
    uint8_t block[128];
    EXPECT_EQ(link_.ReadEepromBlock(0, block), 0);
}

// A board whose pulse width brings the lock keep-alive into play. The width has to be in the
// configuration before the board starts.
class WideBoard : public BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        BoardSimConfig config = DefaultConfig();
        config.pulseWidth = 60;  // wide pulse widths: the keep-alive applies
        StartBoard(config);
        WaitForBoardReports();
    }
};

TEST_F(WideBoard, KeepAliveAlternatesItsCodesOnlyWhileWaveformLossIsPrevented) {
    TakeSent();
    link_.SendLockKeepAlive();
    // Wide pulses alone are not enough: until SetPreventWaveLoss(1) the call sends nothing.
    EXPECT_TRUE(TakeSent().LockFrames().empty());
    link_.SetPreventWaveLoss(1);
    for (int i = 0; i < 3; ++i) link_.SendLockKeepAlive();
    const auto frames = TakeSent().LockFrames();
    ASSERT_EQ(frames.size(), 3u);
    // The link remembers the last code between calls, so three calls give 10, 5, 10. These frames
    // have mode 255, unlike those of SendLockFrame.
    const uint8_t codes[] = {10, 5, 10};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(LockFrame::GetMode(frames[i].data()), 255u);
        EXPECT_EQ(LockFrame::GetCode(frames[i].data()), codes[i]);
    }
    EXPECT_NE(DayLog().find(": 2778 5"), std::string::npos);
}

TEST_F(WideBoard, EepromPageWritesSendTheKeepAliveFirst) {
    link_.SetPreventWaveLoss(1);
    std::vector<uint8_t> data(64, 0x11);
    TakeSent();
    // The final 0 leaves out the read-back, so exactly two frames are expected: the keep-alive and
    // then the write, whose command holds 512 + 64 = 576.
    ASSERT_EQ(link_.WriteEepromPage64(512, data.data(), 1, nullptr, 0), 1);
    const simlink::HeardFrames sent = TakeSent();
    ASSERT_EQ(sent.frames.size(), 2u);
    EXPECT_TRUE(LockFrame::IsLockFrame(sent.frames[0].data(), sent.frames[0].size()));
    EXPECT_EQ(sent.CountCommand(kWrite | 576), 1u);
}

// A parameter-image block of 256 bytes whose last byte is the CRC-8 of the others.
std::vector<uint8_t> FlashBlock(unsigned seed, bool goodCrc) {
    std::vector<uint8_t> block = RandomImage(256, seed);
    // Flipping one bit of the right CRC makes the byte wrong for any seed.
    block[255] = uint8_t(Crc8(block.data(), 255) ^ (goodCrc ? 0 : 1));
    return block;
}

TEST_F(WideBoard, ParameterImageBlocksWithAGoodCrcLandInTheFirstImage) {
    const std::vector<uint8_t> block = FlashBlock(12, true);
    board_->SeedFlash(block, 0x90000 + 0x2000);
    CReadMIF reader;
    // The offset is relative to 0x90000 in flash and is used unchanged as the position in the
    // link's wave image.
    EXPECT_TRUE(reader.ReadFlashBlocks({&link_}, 0x2000));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), link_.WaveImage() + 0x2000));
}

TEST_F(WideBoard, ABlockThatNeverChecksOutLeavesTheImageAlone) {
    board_->SeedFlash(FlashBlock(13, false), 0x90000 + 0x2300);
    // Fills the 256 target bytes with a known value, so that a rejected block copied even in part
    // would show.
    std::fill(link_.WaveImage() + 0x2300, link_.WaveImage() + 0x2400, 0x42);
    TakeSent();
    CReadMIF reader;
    // The result is true even though no try passed the CRC, so a caller cannot take it as proof
    // that the image was updated.
    EXPECT_TRUE(reader.ReadFlashBlocks({&link_}, 0x2300));
    EXPECT_TRUE(std::all_of(link_.WaveImage() + 0x2300, link_.WaveImage() + 0x2400, [](uint8_t b) { return b == 0x42; }));
    // A failing CRC makes the reader ask again, up to the fixed number of tries.
    EXPECT_EQ(TakeSent().CountCommand(0x09000000u | (0x90000 + 0x2300)), size_t(CReadMIF::kFlashReadTries));
}

TEST_F(WideBoard, ParameterFlashBlockReadsAreNotNeeded) {
    uint8_t block[128];
    std::fill(block, block + 128, 0x33);
    TakeSent();
    // Returns 1 without sending a frame or touching the buffer, where the default board in
    // ParameterFlashWriteAndVerifiedReadBack does deliver its data. A result of 1 therefore does
    // not promise fresh bytes.
    EXPECT_EQ(link_.ReadFlashBlock(0, block), 1);
    EXPECT_EQ(block[0], 0x33);
    EXPECT_TRUE(TakeSent().frames.empty());
}

}  // namespace
