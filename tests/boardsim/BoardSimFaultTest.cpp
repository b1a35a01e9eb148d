// Every injected fault of the simulated board, over the in-memory pair.
#include "SimHarness.h"

#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"

#include <gtest/gtest.h>

namespace {

// Each test puts one kind of fault into a FaultPlan, gives it to the board with SetFaults, sends a
// command through the harness, then checks both the frames Take returns and the board's own state.
// The two are checked apart because a fault can hide the answer while the command still runs.
// Tests move the clock by setting h.now and then stepping or sending.
constexpr uint16_t kPrintReturn = NetPacketHeader::kTypePrintReturn;

// The word travels in FrameCount and comes back through DriveWord(), so a distinct word shows
// which send was carried out.
void SendDriveWord(SimHarness& h, uint32_t word, uint32_t sequence)
{
    h.SendMessage("打印指令", {{"type", 1}, {"BandIndex", 259}, {"FrameCount", double(word)}}, sequence);
}

TEST(BoardSimFaults, DropIncomingIgnoresTheFrameEntirely)
{
    SimHarness h;
    FaultPlan f;
    f.dropIncoming = 1;
    h.board->SetFaults(f);
    SendDriveWord(h, 1, 10);
    EXPECT_TRUE(h.Take().empty());
    EXPECT_EQ(h.board->DriveWord(), 0u);
    // Same sequence 10 with a new word: a frame already noted under 10 would make this one a
    // repeat, answered but not run. Reading back 2 proves the dropped frame left no trace.
    SendDriveWord(h, 2, 10); // the PC's resend
    EXPECT_EQ(SimHarness::OfType(h.Take(), kPrintReturn).size(), 1u);
    EXPECT_EQ(h.board->DriveWord(), 2u);
}

TEST(BoardSimFaults, LostReplyIsResentButTheCommandRunsOnce)
{
    SimHarness h;
    FaultPlan f;
    f.dropReplies = 1;
    h.board->SetFaults(f);
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 1}, {"moven", 100}}, 20);
    EXPECT_TRUE(h.Take().empty());
    // Sequence 20 again marks this as a resend, so the board answers it without starting a second
    // move.
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 1}, {"moven", 100}}, 20);
    const auto replies = SimHarness::OfType(h.Take(), kPrintReturn);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(uint32_t(h.Field("打印返回", replies[0], "AckSequence")), 20u);
    // Enough time for the move to end; a second run would have left the motor at 200.
    h.now = 100;
    h.Step();
    EXPECT_EQ(h.board->MotorPosition(1), 100.0) << "moved once, not twice";
}

TEST(BoardSimFaults, DelayedReplyLeavesLater)
{
    SimHarness h;
    FaultPlan f;
    f.replyDelaySeconds = 0.5;
    h.board->SetFaults(f);
    SendDriveWord(h, 1, 1);
    EXPECT_TRUE(h.Take().empty());
    // Just short of the 0.5 s delay nothing may leave; at exactly 0.5 the reply is due.
    h.now = 0.49;
    h.Step();
    EXPECT_TRUE(h.Take().empty());
    h.now = 0.5;
    h.Step();
    EXPECT_EQ(SimHarness::OfType(h.Take(), kPrintReturn).size(), 1u);
}

TEST(BoardSimFaults, CorruptedReplyFailsTheChecksum)
{
    SimHarness h;
    FaultPlan f;
    f.corruptReplies = 1;
    h.board->SetFaults(f);
    SendDriveWord(h, 1, 1);
    auto frames = h.Take();
    // The damaged reply still arrives, so the fault differs from a lost one. The count of 1 is
    // then used up and the second reply passes its checksum.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(NetPacketHeader::ChecksumOk(frames[0].data(), frames[0].size()));
    SendDriveWord(h, 1, 2);
    frames = h.Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(NetPacketHeader::ChecksumOk(frames[0].data(), frames[0].size()));
}

TEST(BoardSimFaults, DuplicatedReplyArrivesTwice)
{
    SimHarness h;
    FaultPlan f;
    f.duplicateReplies = 1;
    h.board->SetFaults(f);
    SendDriveWord(h, 1, 5);
    const auto frames = SimHarness::OfType(h.Take(), kPrintReturn);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], frames[1]);
}

TEST(BoardSimFaults, SilentBoardSendsNothingAtAll)
{
    BoardSimConfig c;
    // Shorter than the 0.02 steps below, so a status frame falls due at each step and an empty
    // Take covers status frames as well as replies.
    c.statusInterval = 0.01;
    SimHarness h(c);
    FaultPlan f;
    f.silent = true;
    h.board->SetFaults(f);
    for (int i = 0; i < 5; ++i) {
        h.now += 0.02;
        // A new sequence on each turn keeps the sends from counting as repeats; the last word is
        // 4.
        SendDriveWord(h, uint32_t(i), uint32_t(i));
    }
    EXPECT_TRUE(h.Take().empty());
    EXPECT_EQ(h.board->DriveWord(), 4u) << "it still listens";
    h.board->SetFaults(FaultPlan{});
    h.now += 0.02;
    h.Step();
    EXPECT_FALSE(h.Take().empty());
}

TEST(BoardSimFaults, NeverAcknowledgeStillPerformsAndReportsStatus)
{
    BoardSimConfig c;
    c.statusInterval = 0.01;
    SimHarness h(c);
    FaultPlan f;
    f.neverAcknowledge = true;
    h.board->SetFaults(f);
    // Past the 0.01 interval, so a status frame is due along with the command.
    h.now = 0.02;
    SendDriveWord(h, 9, 1);
    const auto frames = h.Take();
    EXPECT_TRUE(SimHarness::OfType(frames, kPrintReturn).empty());
    EXPECT_FALSE(SimHarness::OfType(frames, NetPacketHeader::kTypeStatus).empty());
    EXPECT_EQ(h.board->DriveWord(), 9u);
}

TEST(BoardSimFaults, WrongStartAddressForTheNextReads)
{
    SimHarness h;
    FaultPlan f;
    f.wrongStartAddress = 128;
    f.wrongStartCount = 1;
    h.board->SetFaults(f);
    auto startOfReply = [&h](uint32_t address, uint32_t seq) {
        h.SendMessage("连续读取", {{"type", 1}, {"command", double(0x06800000u + address)}}, seq);
        const auto blocks = SimHarness::OfType(h.Take(), NetPacketHeader::kTypeBlockRead);
        // 0xFFFFFFFF cannot come from the 16-bit field at offset 24, so a missing or extra block
        // never passes for an address.
        return blocks.size() == 1 ? uint32_t(wire::GetBe16(blocks[0].data() + 24)) : 0xFFFFFFFFu;
    };
    // 10112 + 128 = 10240; the count of 1 is then spent and the next read reports 10112.
    EXPECT_EQ(startOfReply(10112, 1), 10240u);
    EXPECT_EQ(startOfReply(10112, 2), 10112u);
}

TEST(BoardSimFaults, StuckBitsKeepTheirLevel)
{
    SimHarness h;
    FaultPlan f;
    f.stuckBits.push_back({400, 0x81, 0x01}); // bit 0 stuck at 1, bit 7 stuck at 0
    h.board->SetFaults(f);
    h.SendMessage("运动控制", {{"type", 1}, {"command", 13}, {"eepromaddr", 400}, {"eepromdata", 0xF0}}, 1);
    // The mask 0x81 clears bits 0 and 7 and the value sets bit 0: 0xF0 becomes 0x70, then 0x71.
    EXPECT_EQ(h.board->EepromByte(400), 0x71);
    h.board->SeedEeprom(std::vector<uint8_t>(1, 0xFE), 400);
    // Seeded content goes through the same stuck bits: 0xFE becomes 0x7E, then 0x7F.
    EXPECT_EQ(h.board->EepromByte(400), 0x7F);
    h.SendMessage("运动控制", {{"type", 1}, {"command", 13}, {"eepromaddr", 401}, {"eepromdata", 0xF0}}, 2);
    EXPECT_EQ(h.board->EepromByte(401), 0xF0) << "neighbours are fine";
}

TEST(BoardSimFaults, CountedFaultsThatAlwaysApply)
{
    SimHarness h;
    FaultPlan f;
    // A negative count is not used up, so it still reads -1 after five lost replies.
    f.dropReplies = -1;
    h.board->SetFaults(f);
    for (uint32_t i = 0; i < 5; ++i)
        SendDriveWord(h, i, i);
    EXPECT_TRUE(h.Take().empty());
    EXPECT_EQ(h.board->Faults().dropReplies, -1);
}

} // namespace
