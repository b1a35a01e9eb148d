// The simulated board over the in-memory pair: acknowledgements, block reads and writes, byte
// access, flash, lock frames and status frames.
#include "SimHarness.h"

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/DataPacket.h"
#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSimReport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Each test plays the PC against a simulated board: it sends a command frame, takes back what the
// board put on the wire, and compares raw bytes, decoded fields or the board's own state. Most go
// through SimHarness, whose clock is the plain number h.now, so a test reaches the middle or end
// of a move by setting it, without waiting. Taking the frames also empties the queue, which is why
// many tests take and drop an acknowledgement before the exchange they look at. The last test runs
// the board on its own thread instead.
constexpr uint16_t kPrintReturn = NetPacketHeader::kTypePrintReturn;
constexpr uint16_t kStatus = NetPacketHeader::kTypeStatus;
constexpr uint16_t kBlock = NetPacketHeader::kTypeBlockRead;

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run and a failure can be repeated.
std::vector<uint8_t> RandomImage(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

// Start address and the 128 bytes of a grouped block-read reply; empty when inconsistent.
std::pair<uint32_t, std::vector<uint8_t>> ParseGrouped(const std::vector<uint8_t>& f)
{
    // The groups start at offset 24 and take 64 * 4 = 256 bytes, so the frame must hold at least
    // 280 bytes; nothing here checks its length. The address is 16 bits wide, so a start is
    // reported modulo 65536.
    const uint32_t start = wire::GetBe16(f.data() + 24);
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < 64; ++k) {
        const uint8_t* g = f.data() + 24 + 4 * k;
        // Each group is a big-endian address followed by two data bytes, so group k must carry
        // start + 2k: with start 128 the last group, k = 63, carries 254. One wrong address
        // discards the whole block.
        if (wire::GetBe16(g) != uint16_t(start + 2 * k))
            return {start, {}};
        bytes.push_back(g[2]);
        bytes.push_back(g[3]);
    }
    return {start, bytes};
}

// Sends the same command under different sequence numbers and checks size, checksum, echoed values
// and address bytes of the single reply.
TEST(BoardSimAck, AcknowledgesEveryCommandWithItsSequenceNumber)
{
    SimHarness h;
    // The extremes show that zero is acknowledged like any other number and that all 32 bits come
    // back; a double holds each of these values exactly.
    const uint32_t sequences[] = {0, 1, 0x12345678, 0xFFFFFFFF};
    for (uint32_t seq : sequences) {
        h.SendMessage("运动控制", {{"command", 5}, {"motorid", 1}}, seq);
        const auto replies = SimHarness::OfType(h.Take(), kPrintReturn);
        ASSERT_EQ(replies.size(), 1u) << seq;
        const auto& r = replies[0];
        EXPECT_EQ(r.size(), 88u);
        EXPECT_TRUE(NetPacketHeader::ChecksumOk(r.data(), r.size()));
        EXPECT_EQ(NetPacketHeader::GetLength(r.data()), 88);
        EXPECT_EQ(h.Field("打印返回", r, "ReturnFlag"), 1.0);
        EXPECT_EQ(uint32_t(h.Field("打印返回", r, "AckSequence")), seq);
        EXPECT_EQ(uint32_t(h.Field("打印返回", r, "AckCommand")), 5u);
        // To the PC: PC byte then 23 FC 98 10 99; from the board: board byte, any, 56 78 9A BC.
        EXPECT_EQ((std::vector<uint8_t>(r.begin(), r.begin() + 6)),
                  (std::vector<uint8_t>{0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99}));
        // Byte 7 is left out of the comparison because it may hold anything.
        EXPECT_EQ(r[6], h.boardByte);
        EXPECT_EQ((std::vector<uint8_t>(r.begin() + 8, r.begin() + 12)),
                  (std::vector<uint8_t>{0x56, 0x78, 0x9A, 0xBC}));
    }
}

// The reply must go to the PC byte found in the incoming frame, and a frame with another board's
// address or a broken checksum must bring no reply at all.
TEST(BoardSimAck, RepliesToTheLearnedPcByteAndIgnoresOtherBoards)
{
    BoardSimConfig c = SimHarness::QuietConfig();
    c.boardByte = 2;
    SimHarness h(c);
    // The PC byte sits in bits 16 to 23, so the word becomes 0x237ABC9A and the reply has to begin
    // with 0x7A instead of 0x7B.
    h.pcWord = 0x2300BC9Au | (0x7Au << 16);
    h.SendMessage("开始打印", {{"command", 258}}, 7);
    auto replies = SimHarness::OfType(h.Take(), kPrintReturn);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0][0], 0x7A);
    EXPECT_EQ(replies[0][6], 2);

    h.boardByte = 3; // a frame for another board
    h.SendMessage("开始打印", {{"command", 258}}, 8);
    EXPECT_TRUE(h.Take().empty());

    // The address is right again, so only the checksum can be the reason for the silence that
    // follows.
    h.boardByte = 2;
    std::vector<uint8_t> bad(88, 0);
    NetPacketHeader::InitPacket(bad.data(), 88);
    NetPacketHeader::StampAddresses(bad.data(), 2, h.pcWord);
    // The checksum is set while the frame is still intact, so the flipped bit afterwards makes the
    // two disagree.
    NetPacketHeader::SetChecksum(bad.data(), 88);
    bad[40] ^= 1; // corrupted on the way
    h.pc->Send(bad.data(), bad.size());
    h.Step();
    EXPECT_TRUE(h.Take().empty());
}

// A frame stamped with the unbound address instead of the board's own byte must still be
// acknowledged.
TEST(BoardSimAck, UnboundBroadcastPatternIsAccepted)
{
    SimHarness h;
    CommandPacket p;
    std::vector<uint8_t> f(p.bytes, p.bytes + 88);
    h.boardByte = uint8_t(0xFF);
    NetPacketHeader::SetSequence(f.data(), 3);
    NetPacketHeader::StampAddresses(f.data(), NetPacketHeader::kUnboundBoard, h.pcWord);
    // The checksum goes in last, once the sequence and the addresses are in place, so it fits the
    // bytes that are sent.
    NetPacketHeader::SetChecksum(f.data(), 88);
    h.pc->Send(f.data(), f.size());
    h.Step();
    EXPECT_EQ(SimHarness::OfType(h.Take(), kPrintReturn).size(), 1u);
}

// Each read must bring exactly two frames, the acknowledgement and then the block, whose 128 bytes
// match the seeded image.
TEST(BoardSimEeprom, AnswersBlockReadsOfASeededImage)
{
    SimHarness h;
    const std::vector<uint8_t> image = RandomImage(65536, 42);
    h.board->SeedEeprom(image);
    // The highest address, 12672, ends at 12800, well inside the 65536-byte image, so the slices
    // compared below stay in range.
    for (uint32_t address : {0u, 128u, 1024u, 9600u, 10112u, 12672u}) {
        // The command value is the base 0x06800000 plus the address, while the reply names the
        // address alone. Using address + 1 as the sequence keeps the numbers distinct and above
        // zero.
        h.SendMessage("连续读取", {{"type", 1}, {"command", double(0x06800000u + address)}}, address + 1);
        const auto frames = h.Take();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(NetPacketHeader::GetType(frames[0].data()), kPrintReturn) << "acknowledged first";
        const auto& reply = frames[1];
        ASSERT_EQ(reply.size(), 284u);
        // The first two bytes, 01 1C, are 284 in big-endian order, the size of the whole frame.
        EXPECT_EQ((std::vector<uint8_t>(reply.begin() + 12, reply.begin() + 16)),
                  (std::vector<uint8_t>{0x01, 0x1C, 0x00, 0x05}));
        EXPECT_TRUE(NetPacketHeader::ChecksumOk(reply.data(), reply.size()));
        const auto [start, bytes] = ParseGrouped(reply);
        EXPECT_EQ(start, address);
        EXPECT_EQ(bytes, std::vector<uint8_t>(image.begin() + address, image.begin() + address + 128));
    }
}

// One data packet must fill addresses 10176 to 10239 and nothing beside them.
TEST(BoardSimEeprom, SixtyFourByteWritesLandAtTheirAddresses)
{
    SimHarness h;
    const std::vector<uint8_t> data = RandomImage(64, 7);
    DataPacket p;
    p.SetEepromBlock(10176, data.data());
    h.SendRaw(std::vector<uint8_t>(p.bytes, p.bytes + DataPacket::kSize), 11);
    EXPECT_EQ(SimHarness::OfType(h.Take(), kPrintReturn).size(), 1u);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(h.board->EepromByte(10176 + i), data[i]) << i;
    // The neighbours on both sides still read 0xFF, the value of a byte not yet written, so the
    // write was neither shifted nor too long.
    EXPECT_EQ(h.board->EepromByte(10175), 0xFF);
    EXPECT_EQ(h.board->EepromByte(10240), 0xFF);
}

// Command 13 writes one byte and command 15 asks for it; the answer to the read travels in a
// status frame sent after the acknowledgement.
TEST(BoardSimEeprom, SingleByteWriteAndReadThroughMotionControl)
{
    SimHarness h;
    h.SendMessage("运动控制", {{"type", 1}, {"command", 13}, {"eepromaddr", 300}, {"eepromdata", 0x5A}}, 1);
    // The byte is already stored when SendMessage returns, so the board has handled the frame by
    // then and no separate Step is needed.
    EXPECT_EQ(h.board->EepromByte(300), 0x5A);
    // Drops the write's acknowledgement, so that the frames counted after the read belong to the
    // read alone.
    h.Take();
    h.SendMessage("运动控制", {{"type", 1}, {"command", 15}, {"eepromaddr", 300}}, 2);
    const auto frames = h.Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(NetPacketHeader::GetType(frames[0].data()), kPrintReturn);
    ASSERT_EQ(NetPacketHeader::GetType(frames[1].data()), kStatus);
    EXPECT_EQ(h.Field("板卡状态", frames[1], "eepromaddr"), 300.0);
    EXPECT_EQ(h.Field("板卡状态", frames[1], "eepromdata"), 0x5A);
}

// Writes 64 bytes and reads them back through a 128-byte block reply, so the second half shows
// flash that was not written.
TEST(BoardSimFlash, ParameterFlashWriteThenRead)
{
    SimHarness h;
    const std::vector<uint8_t> data = RandomImage(64, 9);
    DataPacket w;
    w.SetFlashWriteCommand(2, DataPacket::kParamFlashBase + 7168, 0);
    // Every byte carries its own address, given without the flash base that the write command
    // includes.
    for (size_t i = 0; i < 64; ++i)
        w.SetAddressedByte(i, 7168 + uint32_t(i), data[i]);
    h.SendRaw(std::vector<uint8_t>(w.bytes, w.bytes + DataPacket::kSize), 1);
    h.Take();
    CommandPacket r;
    r.SetFlashReadCommand(2, CommandPacket::kParamFlashBase + 7168, 0);
    h.SendRaw(std::vector<uint8_t>(r.bytes, r.bytes + CommandPacket::kSize), 2);
    const auto blocks = SimHarness::OfType(h.Take(), kBlock);
    ASSERT_EQ(blocks.size(), 1u);
    const auto [start, bytes] = ParseGrouped(blocks[0]);
    // The reply also names the address without the base, as 7168.
    EXPECT_EQ(start, 7168u);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64), data);
    // Index 64 is address 7232, the first one after the written range, and still reads 0xFF.
    EXPECT_EQ(bytes[64], 0xFF);
}

// Sends the same write before and after the region code, then a different one after the code is
// withdrawn, and tells from the stored byte which of them took effect.
TEST(BoardSimLock, ProtectedWaveformAreaOpensWithTheRegionCode)
{
    BoardSimConfig c = SimHarness::QuietConfig();
    c.waveformProtection = true;
    SimHarness h(c);
    const std::vector<uint8_t> data(64, 0x11);
    DataPacket p;
    p.SetEepromBlock(10240, data.data());
    // The packet's bytes are kept so that the refused and the accepted write carry the same
    // content, with the lock state making the difference.
    const std::vector<uint8_t> frame(p.bytes, p.bytes + DataPacket::kSize);
    h.SendRaw(frame, 1);
    EXPECT_EQ(h.board->EepromByte(10240), 0xFF) << "locked";
    // An acknowledgement means only that the frame arrived; it is no proof that the data was
    // stored.
    EXPECT_EQ(SimHarness::OfType(h.Take(), kPrintReturn).size(), 1u) << "still acknowledged";

    const auto lock = LockFrame::BuildKeepAlive(LockFrame::kCodeRegionA);
    h.SendRaw(std::vector<uint8_t>(lock.begin(), lock.end()), 2);
    h.SendRaw(frame, 3);
    EXPECT_EQ(h.board->EepromByte(10240), 0x11);
    // Parameters below the waveform area never need the lock.
    h.SendMessage("运动控制", {{"type", 1}, {"command", 13}, {"eepromaddr", 5}, {"eepromdata", 9}}, 4);
    EXPECT_EQ(h.board->EepromByte(5), 9);
    // Lock code 0 closes everything again.
    const auto relock = LockFrame::Build(0);
    h.SendRaw(std::vector<uint8_t>(relock.begin(), relock.end()), 5);
    // The new pattern differs from the stored 0x11, so a write that slipped past the closed lock
    // would show up as 0x22.
    std::vector<uint8_t> again(64, 0x22);
    DataPacket q;
    q.SetEepromBlock(10240, again.data());
    h.SendRaw(std::vector<uint8_t>(q.bytes, q.bytes + DataPacket::kSize), 6);
    EXPECT_EQ(h.board->EepromByte(10240), 0x11);
}

// With an interval of 0.1 the first step sends a frame at once, the step at 0.05 sends none, and
// the one at 0.1 sends the next. That frame is then checked for the values of an idle board.
TEST(BoardSimStatus, StatusFramesFollowTheSetRate)
{
    BoardSimConfig c;
    c.statusInterval = 0.1;
    SimHarness h(c);
    h.Step();
    EXPECT_EQ(SimHarness::OfType(h.Take(), kStatus).size(), 1u);
    h.now = 0.05;
    h.Step();
    EXPECT_TRUE(h.Take().empty());
    h.now = 0.1;
    h.Step();
    const auto status = SimHarness::OfType(h.Take(), kStatus);
    ASSERT_EQ(status.size(), 1u);
    const auto& s = status[0];
    EXPECT_EQ(s.size(), 256u);
    EXPECT_TRUE(NetPacketHeader::ChecksumOk(s.data(), s.size()));
    EXPECT_EQ(h.Field("板卡状态", s, "InitStatus"), 1.0);
    EXPECT_EQ(h.Field("板卡状态", s, "PWMxx_Complete"), 0.0);
    EXPECT_EQ(h.Field("板卡状态", s, "Sensor0"), 0.0) << "ink stack at its origin";
    EXPECT_EQ(h.Field("板卡状态", s, "Sensor6"), 1.0) << "door shut";
    EXPECT_EQ(h.Field("板卡状态", s, "Sensor22"), 0.0) << "no paper-end alarm";
    EXPECT_EQ(h.Field("板卡状态", s, "ConnectStatus"), 1.0);
    EXPECT_EQ(wire::GetBe32(s.data() + 60), 0xFFFFFFFFu) << "idle panel: all keys released";
}

// Each status frame carries one sub-message, named by its ParmType, so a run of frames is needed
// to see them all. The five names listed at the end must turn up within 16 frames; others may
// appear as well.
TEST(BoardSimStatus, SubMessagesRotateThroughTheStatusFrames)
{
    SimHarness h;
    std::map<std::string, int> seen;
    for (int i = 0; i < 16; ++i)
        h.board->SendStatusNow();
    for (const auto& s : SimHarness::OfType(h.Take(), kStatus)) {
        _Message* m = h.codec->create_msg_by_Name("板卡状态");
        h.codec->decode_msg(m, s.data(), s.size());
        // The name is copied into a string of its own before the message it came from is released.
        const std::string text = h.codec->getParmentResult(m, h.codec->getIndex(m, "ParmType"));
        h.codec->ReleaseMessage(m);
        ++seen[text];
        if (text == "头板信息") {
            EXPECT_EQ(h.Field("头板信息", s, "HeaderType"), double(0x1008));
            EXPECT_NE(wire::GetBe32(s.data() + 36), 0u);
            EXPECT_TRUE(s[46] != 0 || s[47] != 0);
        }
        if (text == "闪喷参数") {
            // The host swaps the 16-bit values at 36-47 back before decoding.
            std::vector<uint8_t> copy = s;
            // Swaps the six byte pairs from 36/37 to 46/47 in a copy, which leaves the received
            // frame as it was.
            for (size_t k = 36; k < 48; k += 2)
                std::swap(copy[k], copy[k + 1]);
            EXPECT_EQ(h.Field("闪喷参数", copy, "printspanraw"), 0.0);
        }
    }
    for (const char* name : {"闪喷参数", "头板信息", "脉宽值", "温度实际值", "电压设置值"})
        EXPECT_GT(seen[name], 0) << name;
}

// The word sent with the spray command must be reported while the spray runs and turn to 0 once it
// is over.
TEST(BoardSimStatus, SprayWordIsReportedWhileSpraying)
{
    SimHarness h;
    h.SendMessage("闪喷设置", {{"m_print_span", 0x01020304}}, 1);
    h.Take();
    // Sends eight status frames, enough for the rotation to come round to ParmType 4, and returns
    // the spray word from the first frame that has it.
    auto sprayWord = [&h]() {
        for (int i = 0; i < 8; ++i)
            h.board->SendStatusNow();
        for (const auto& s : SimHarness::OfType(h.Take(), kStatus)) {
            if (h.Field("板卡状态", s, "ParmType") != 4)
                continue;
            std::vector<uint8_t> copy = s;
            for (size_t k = 36; k < 48; k += 2)
                std::swap(copy[k], copy[k + 1]);
            return uint32_t(h.Field("闪喷参数", copy, "printspanraw"));
        }
        // Matches neither expected value, so a missing sub-message fails the test and cannot pass
        // for a finished spray.
        return 0xDEADu;
    };
    EXPECT_EQ(sprayWord(), 0x01020304u);
    // The clock moves from 0 to 5 with no further command, so the spray has to end by itself.
    h.now = 5;
    EXPECT_EQ(sprayWord(), 0u);
}

// At 1000 pulses a second the move of 500 stands at 250 after 0.25 seconds, so the position grows
// evenly, with no ramp from minspeed or acctime. It is finished by 1.0 and stays at 500.
TEST(BoardSimMotion, RelativeMoveTakesTimeAndCountsAStop)
{
    SimHarness h;
    h.SendMessage("参数设置", {{"maxspeed", 1000}, {"minspeed", 50}, {"acctime", 0.4}, {"motorid", 1}}, 1);
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 1}, {"moven", 500}}, 2);
    h.Take();
    h.now = 0.25;
    h.board->SendStatusNow();
    auto s = SimHarness::OfType(h.Take(), kStatus);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(h.Field("板卡状态", s[0], "Pose"), 250.0);
    // PWMxx_Complete reads 1 while the motor is moving and 0 once it has stopped, the reverse of
    // what the name suggests.
    EXPECT_EQ(h.Field("板卡状态", s[0], "PWMxx_Complete"), 1.0);
    // The stop counter is compared with its earlier value, so the test does not depend on where it
    // starts.
    const double stopsBefore = h.Field("板卡状态", s[0], "mstop");
    h.now = 1.0;
    h.board->SendStatusNow();
    s = SimHarness::OfType(h.Take(), kStatus);
    EXPECT_EQ(h.Field("板卡状态", s[0], "Pose"), 500.0);
    EXPECT_EQ(h.Field("板卡状态", s[0], "PWMxx_Complete"), 0.0);
    EXPECT_EQ(h.Field("板卡状态", s[0], "mstop"), stopsBefore + 1);
}

// A motor that leaves or reaches its origin: the frames tell the sensor's new level at once and
// the arrival only after the host's debounce has seen that level, even when the whole move lies
// between two frames. A move that changes no origin sensor arrives in the next frame.
TEST(BoardSimMotion, AnArrivalThatMovesAnOriginSensorIsToldOnceTheSensorHasSettled)
{
    struct Case {
        const char* name;
        int motor;
        uint32_t command;  // 3 relative move, 260 ink-stack home
        int sensor;        // -1: none changes
        int waitFrames;    // frames that still report the motor moving
    };
    // The wait comes from the motion model's own constant, so the expectation follows if the
    // number of settling frames is changed.
    const Case cases[] = {{"ink stack up", 3, 3, 0, MotionModel::kOriginSettleFrames},
                          {"scraper up", 5, 3, 1, MotionModel::kOriginSettleFrames},
                          {"carriage", 1, 3, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        uint32_t sequence = 1;
        // Sends and returns exactly one status frame. The settling wait is counted in frames, so
        // each call uses up one of them and an extra call would shift the checks that follow.
        auto frame = [&] {
            h.board->SendStatusNow();
            const auto s = SimHarness::OfType(h.Take(), kStatus);
            EXPECT_EQ(s.size(), 1u);
            return s.empty() ? std::vector<uint8_t>{} : s[0];
        };
        const double stopsBefore = h.Field("板卡状态", frame(), "mstop");
        h.SendMessage("运动控制",
                      {{"command", double(c.command)}, {"movedirection", 1}, {"motorid", double(c.motor)}, {"moven", 300}},
                      sequence++);
        // The clock jumps past the whole move, so no frame is sent during it and the first one
        // afterwards is the first to show the new sensor level.
        h.now = 10;  // long arrived
        for (int k = 0; k < c.waitFrames; ++k) {
            SCOPED_TRACE(k);
            const auto s = frame();
            if (c.sensor >= 0) {
                EXPECT_EQ(h.Field("板卡状态", s, "Sensor" + std::to_string(c.sensor)), 1.0);
            }
            EXPECT_EQ(h.Field("板卡状态", s, "PWMxx_Complete"), 1.0);
            EXPECT_EQ(h.Field("板卡状态", s, "mstop"), stopsBefore);
        }
        // The next frame tells the arrival: the moving flag drops and the stop counter rises
        // together. For the carriage, with no frames to wait, this is the first frame after the
        // move.
        auto s = frame();
        EXPECT_EQ(h.Field("板卡状态", s, "PWMxx_Complete"), 0.0);
        EXPECT_EQ(h.Field("板卡状态", s, "mstop"), stopsBefore + 1);
        if (c.sensor < 0) continue;
        // And back home: the same wait before the stop is told.
        h.SendMessage("运动控制", {{"command", c.motor == 3 ? 260.0 : 261.0}, {"motorid", 3}}, sequence++);
        // On the way back the sensor reads 0 at once, while the counter stays at one more than at
        // the start until the waiting frames are used up, and then reads two more.
        h.now = 20;
        for (int k = 0; k < c.waitFrames; ++k) {
            s = frame();
            EXPECT_EQ(h.Field("板卡状态", s, "Sensor" + std::to_string(c.sensor)), 0.0);
            EXPECT_EQ(h.Field("板卡状态", s, "mstop"), stopsBefore + 1);
        }
        EXPECT_EQ(h.Field("板卡状态", frame(), "mstop"), stopsBefore + 2);
    }
}

// The status word as the link reads it: bytes 20-23, big-endian.
uint32_t StatusWord(SimHarness& h)
{
    // Asks for a fresh frame and reads the last one in the queue. Taking the queue also discards
    // any acknowledgement still waiting there.
    h.board->SendStatusNow();
    const auto s = SimHarness::OfType(h.Take(), kStatus);
    if (s.empty()) {
        ADD_FAILURE() << "no status frame";
        // All ones differs from every word the callers compare with, so a missing frame also fails
        // their checks.
        return 0xFFFFFFFFu;
    }
    return wire::GetBe32(s.back().data() + 20);
}

// The busy bit must be set during a move and clear before and after it, while another bit of the
// same word stays as it was set.
TEST(BoardSimMotion, StatusWordIsBusyWhileAMotorOfItsOwnMoves)
{
    using Values = std::vector<std::pair<std::string, double>>;
    struct Case {
        const char* what;
        Values start;  // "运动控制", at time 0
        // Chosen to fall inside the move: 4000 pulses at 20000 a second take 0.2 seconds, so 0.15
        // is still moving and 0.25 is done. The scraper's 2000 take 0.1, looked at after 0.05 and
        // 0.2.
        double during;
        Values end;    // sent to end it; empty: it ends on its own by `after`
        double after;
    };
    // Motors run at 20000 pulses a second unless "参数设置" says otherwise.
    const Case cases[] = {
        {"carriage move", {{"command", 3}, {"movedirection", 1}, {"motorid", 1}, {"moven", 4000}}, 0.15, {}, 0.25},
        {"media feed", {{"command", 3}, {"movedirection", 1}, {"motorid", 2}, {"moven", 4000}}, 0.15, {}, 0.25},
        {"scraper move", {{"command", 2}, {"movedirection", 1}, {"motorid", 5}, {"moven", 2000}}, 0.05, {}, 0.2},
        {"carriage jog until stopped", {{"command", 4}, {"movedirection", 1}, {"motorid", 1}}, 60,
         {{"command", 5}, {"motorid", 1}}, 60},
    };
    constexpr uint32_t kBusy = 1u << 2, kEdge = 1u << 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimHarness h;
        h.board->SetStatusWordBits(kEdge);  // reported beside the busy bit, untouched by it
        EXPECT_EQ(StatusWord(h), kEdge) << "idle";
        h.SendMessage("运动控制", c.start, 1);
        h.Take();
        h.now = c.during;
        EXPECT_EQ(StatusWord(h), kEdge | kBusy);
        // Only the jog has an end command, as it would otherwise run on. Its `during` and `after`
        // are both 60, so the busy bit must clear at the very moment of the stop.
        if (!c.end.empty()) {
            h.SendMessage("运动控制", c.end, 2);
            h.Take();
        }
        h.now = c.after;
        EXPECT_EQ(StatusWord(h), kEdge);
    }
}

// Sensor0 reads 1 with the ink stack 300 pulses up and 0 when it is back at its origin.
TEST(BoardSimMotion, InkStackLeavesAndReturnsToItsOrigin)
{
    SimHarness h;
    h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 3}, {"moven", 300}}, 1);
    h.now = 10;
    h.board->SendStatusNow();
    auto s = SimHarness::OfType(h.Take(), kStatus);
    EXPECT_EQ(h.Field("板卡状态", s.back(), "Z_QEP1_Position"), 300.0);
    EXPECT_EQ(h.Field("板卡状态", s.back(), "Sensor0"), 1.0);
    h.SendMessage("运动控制", {{"command", 260}, {"motorid", 3}}, 2);
    h.now = 20;
    h.board->SendStatusNow();
    s = SimHarness::OfType(h.Take(), kStatus);
    EXPECT_EQ(h.Field("板卡状态", s.back(), "Sensor0"), 0.0);
}

// Follows single settings into the board's state, then checks that the print command's reply
// echoes its band and frame numbers.
TEST(BoardSimCommands, DriveWordPointTypeAndVoltage)
{
    SimHarness h;
    h.SendMessage("打印指令", {{"type", 1}, {"BandIndex", 259}, {"FrameCount", double(0x0003FF01u)}}, 1);
    EXPECT_EQ(h.board->DriveWord(), 0x0003FF01u);
    h.SendMessage("点类型", {{"parmtype", 1}, {"pointtype", 3}}, 2);
    EXPECT_EQ(h.board->PointType(), 3);
    // The value sent with parmtype 2 is found at index 1, both in the board and in its report.
    h.SendMessage("电压设置", {{"parmtype", 2}, {"value1", 777}}, 3);
    EXPECT_EQ(h.board->HeadVoltage(1), 777u);
    EXPECT_EQ(MakeBoardSimReport(*h.board).voltages[1], 777u);
    h.SendMessage("打印指令", {{"type", 2}, {"checkn", 1}, {"BandIndex", 12}, {"FrameCount", 345}}, 4);
    const auto replies = SimHarness::OfType(h.Take(), kPrintReturn);
    // Nothing was taken before this point, so the queue holds one acknowledgement for each of the
    // four messages.
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(h.Field("打印返回", replies.back(), "bandIndex"), 12.0);
    EXPECT_EQ(h.Field("打印返回", replies.back(), "frameCount"), 345.0);
    EXPECT_EQ(h.Field("打印返回", replies.back(), "ErrorMarkWord"), 0.0);
    // A fault raised while it runs: every reply after it carries the bit.
    h.board->RaiseErrorMark(1u << 2);
    h.SendMessage("打印指令", {{"type", 2}, {"checkn", 1}, {"BandIndex", 12}, {"FrameCount", 345}}, 5);
    const auto raised = SimHarness::OfType(h.Take(), kPrintReturn);
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(h.Field("打印返回", raised.back(), "ErrorMarkWord"), 4.0);
}

// Text sent as four 32-bit words must come back as one line of 16 characters, with its trailing
// spaces kept.
TEST(BoardSimCommands, PanelTextFrameIsKept)
{
    SimHarness h;
    uint8_t f[88];
    // The words hold the characters lowest byte first: 0x64616552 is 52 65 61 64, "Read", and
    // 0x20202079 is "y" and three spaces. The other two words are spaces.
    NetPacketHeader::MakeCommand(f, 0x80, 0x64616552, 0x20202079, 0x20202020, 0x20202020);
    h.SendRaw(std::vector<uint8_t>(f, f + 88), 1);
    EXPECT_EQ(h.board->PanelLine(0x80), "Ready           ");
}

} // namespace

namespace {

// Here the board runs in real time on its own thread, with no harness to step it.
TEST(BoardSimThread, RunsOnItsOwnThreadUntilStopped)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    auto [pc, wire] = MemoryPort::CreatePair("sim1");
    BoardSimConfig c;
    c.statusInterval = 0; // only replies
    // The board works on the port and the codec by reference. Being declared after them it is
    // destroyed first, so both outlive it.
    BoardSim board(*wire, *codec, c);
    board.Start();
    CommandPacket p;
    NetPacketHeader::SetSequence(p.bytes, 77);
    NetPacketHeader::StampAddresses(p.bytes, 0, NetPacketHeader::kDefaultPcWord);
    NetPacketHeader::SetChecksum(p.bytes, 88);
    ASSERT_EQ(pc->Send(p.bytes, 88), 0);
    RawFrame reply;
    // The reply comes from another thread, so the test has to wait for it; the limit keeps a
    // silent board from hanging the run.
    ASSERT_EQ(pc->Receive(reply, 5000), 1);
    EXPECT_EQ(NetPacketHeader::GetType(reply.bytes.data()), NetPacketHeader::kTypePrintReturn);
    board.Stop();
    // Read after Stop, when the board's thread is no longer there to change the counters.
    EXPECT_EQ(board.Counters().acknowledgements, 1u);
}

} // namespace
