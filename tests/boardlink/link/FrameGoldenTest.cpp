// Golden bytes of every frame kind, written out by hand from the frame layout.
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/DataPacket.h"
#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Copies the half-open range from..to, so 84, 88 gives the last four bytes of a command packet. A
// vector lets a failed comparison print both sides.
std::vector<uint8_t> Bytes(const uint8_t* p, size_t from, size_t to)
{
    return std::vector<uint8_t>(p + from, p + to);
}

// Bytes 12 and 13 hold the length, high byte first: 00 58 is 88. Beyond the 16 header bytes a
// fresh packet must be zero.
TEST(CommandPacketGolden, FreshPacketCarriesBasePatternLengthAndType)
{
    CommandPacket p;
    EXPECT_EQ(Bytes(p.bytes, 0, 16),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC, 0x98, 0x10,
                                    0x99, 0x00, 0x58, 0x00, 0x01}));
    for (size_t i = 16; i < CommandPacket::kSize; ++i)
        EXPECT_EQ(p.bytes[i], 0) << "byte " << i;
    EXPECT_EQ(NetPacketHeader::GetLength(p.bytes), 88);
}

// 0x01 and 0x20 make 0x0120 = 288, so here the length needs the low bits of byte 12, the byte that
// also carries the flag tested further down.
TEST(DataPacketGolden, FreshPacketHasLength288)
{
    DataPacket p;
    EXPECT_EQ(p.bytes[12], 0x01);
    EXPECT_EQ(p.bytes[13], 0x20);
    EXPECT_EQ(p.bytes[15], 0x01);
    EXPECT_EQ(NetPacketHeader::GetLength(p.bytes), 288);
}

// Checks how an operation byte and a 24-bit address are packed into one command word, and that two
// of the packets carry it at bytes 24 to 27.
TEST(CommandWordGolden, FlashAndEepromCommandWords)
{
    struct Case {
        const char* what;
        uint32_t word;
        std::array<uint8_t, 4> expected;
    };
    CommandPacket read0;
    read0.SetFlashReadCommand(2, CommandPacket::kParamFlashBase + 0, 0);
    DataPacket write7168;
    write7168.SetFlashWriteCommand(2, DataPacket::kParamFlashBase + 7168, 0);
    CommandPacket upper;
    upper.SetFlashReadCommand(2, 0x890000 + 256, 0);
    DataPacket region1;
    region1.SetFlashWriteCommand(1, 0x123456, 1);
    DataPacket eeprom;
    eeprom.SetEepromWriteCommand(10240);
    // The low three bytes are the address: 7168 is 0x1C00, so the parameter base 0x090000 plus
    // 7168 ends in 09 1C 00. For the EEPROM write, 10240 is 0x2800 and follows the bytes 04 80.
    const Case cases[] = {
        {"param flash read 0", read0.GetCommandWord(), {0x09, 0x09, 0x00, 0x00}},
        {"param flash write 7168", write7168.GetCommandWord(), {0x07, 0x09, 0x1C, 0x00}},
        {"upper bank read 256", upper.GetCommandWord(), {0x09, 0x89, 0x01, 0x00}},
        {"region 1 sub 1 write", region1.GetCommandWord(), {0x05, 0x12, 0x34, 0x56}},
        {"eeprom write end 10240", eeprom.GetCommandWord(), {0x04, 0x80, 0x28, 0x00}},
    };
    for (const Case& c : cases) {
        const uint32_t w = c.word;
        // Splits the word from the highest byte down, so the expected bytes read in the order they
        // have in the frame.
        EXPECT_EQ((std::array<uint8_t, 4>{uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)}),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(Bytes(read0.bytes, 24, 28), (std::vector<uint8_t>{0x09, 0x09, 0x00, 0x00}));
    EXPECT_EQ(Bytes(write7168.bytes, 24, 28), (std::vector<uint8_t>{0x07, 0x09, 0x1C, 0x00}));
}

// Each data byte travels in a word of its own together with its EEPROM address, so 64 bytes fill
// 256 bytes of the packet.
TEST(DataPacketGolden, EepromBlockAt10176CarriesAddressedBytes)
{
    uint8_t data[64];
    for (int i = 0; i < 64; ++i)
        data[i] = uint8_t(0xA0 + i);
    DataPacket p;
    p.SetEepromBlock(10176, data);
    // The command word carries the end of the block and not its start: 10176 + 64 = 10240 =
    // 0x2800.
    EXPECT_EQ(Bytes(p.bytes, 24, 28), (std::vector<uint8_t>{0x04, 0x80, 0x28, 0x00}));
    // 10176 = 0x27C0: word 0 is 00 27 C0 A0, word 63 is 00 27 FF DF.
    EXPECT_EQ(Bytes(p.bytes, 28, 32), (std::vector<uint8_t>{0x00, 0x27, 0xC0, 0xA0}));
    // Words start at byte 28, so word 63 lies at 28 + 63 x 4 = 280.
    EXPECT_EQ(Bytes(p.bytes, 280, 284), (std::vector<uint8_t>{0x00, 0x27, 0xFF, 0xDF}));
}

// Stamping a bound board replaces only the first byte of the base pattern, 0x12 by 0x02; the other
// eleven stay as they were.
TEST(StampGolden, DefaultPcWordAndBoundBoard)
{
    CommandPacket p;
    NetPacketHeader::StampAddresses(p.bytes, 0x02, NetPacketHeader::kDefaultPcWord);
    EXPECT_EQ(Bytes(p.bytes, 0, 12), (std::vector<uint8_t>{0x02, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC,
                                                           0x98, 0x10, 0x99}));
    EXPECT_EQ(p.bytes[12], 0x00);
}

// Without a bound board the first four bytes all become 0xFF, while the PC word after them is
// stamped as usual.
TEST(StampGolden, UnboundLinkSendsToBroadcastPattern)
{
    CommandPacket p;
    NetPacketHeader::StampAddresses(p.bytes, NetPacketHeader::kUnboundBoard, NetPacketHeader::kDefaultPcWord);
    EXPECT_EQ(Bytes(p.bytes, 0, 6), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x9A, 0xBC}));
}

// A PC byte of 0x7A also sets the top bit of byte 12, which shares that byte with the length.
// GetLength() must mask it out.
TEST(StampGolden, PcByte7ASetsLengthFlagAndKeepsLength)
{
    CommandPacket p;
    const uint32_t pcWord = 0x2300BC9Au | (0x7Au << 16);
    NetPacketHeader::StampAddresses(p.bytes, 1, pcWord);
    // The PC word goes out low byte first, unlike the length and the sequence: 0x237ABC9A becomes
    // 9A BC 7A 23.
    EXPECT_EQ(Bytes(p.bytes, 4, 8), (std::vector<uint8_t>{0x9A, 0xBC, 0x7A, 0x23}));
    EXPECT_EQ(p.bytes[12], 0x80);
    EXPECT_EQ(NetPacketHeader::GetLength(p.bytes), 88);
    DataPacket d;
    NetPacketHeader::StampAddresses(d.bytes, 1, pcWord);
    // 0x81 is the flag 0x80 together with 0x01, the high part of 288.
    EXPECT_EQ(d.bytes[12], 0x81);
    EXPECT_EQ(NetPacketHeader::GetLength(d.bytes), 288);
}

TEST(SequenceGolden, SequenceIsBigEndianAtBytes16To19)
{
    CommandPacket p;
    NetPacketHeader::SetSequence(p.bytes, 0x01020304);
    EXPECT_EQ(Bytes(p.bytes, 16, 24), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0}));
    EXPECT_EQ(NetPacketHeader::GetSequence(p.bytes), 0x01020304u);
}

TEST(ChecksumGolden, FreshCommandPacketChecksum)
{
    // Words: 12345678 9ABC7B23 FC981099 00580001, rest zero.
    // Sum = 0x12345678 + 0x9ABC7B23 + 0xFC981099 + 0x00580001 = 0xA9E0E235 (mod 2^32).
    CommandPacket p;
    // The stored value is the two's complement of that sum, 0x100000000 - 0xA9E0E235 = 0x561F1DCB,
    // which brings the total over the frame to zero.
    NetPacketHeader::SetChecksum(p.bytes, 88);
    EXPECT_EQ(Bytes(p.bytes, 84, 88), (std::vector<uint8_t>{0x56, 0x1F, 0x1D, 0xCB}));
}

// A lock frame is an ordinary 88-byte command frame with a fixed word 7, a mode and a code.
// Build() derives the mode from the code: code 1 gets mode 10, while 5 and 10 get mode 0.
// Keep-alive frames use mode 255.
TEST(LockFrameGolden, CodesAndModes)
{
    struct Case {
        const char* what;
        std::array<uint8_t, LockFrame::kSize> frame;
        uint8_t mode;
        uint8_t code;
    };
    const Case cases[] = {
        {"code 5", LockFrame::Build(5), 0, 5},
        {"code 10", LockFrame::Build(10), 0, 10},
        {"code 1", LockFrame::Build(1), 10, 1},
        {"keep-alive 10", LockFrame::BuildKeepAlive(10), 255, 10},
    };
    for (const Case& c : cases) {
        const uint8_t* f = c.frame.data();
        EXPECT_EQ(Bytes(f, 0, 16), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC, 0x98,
                                                         0x10, 0x99, 0x00, 0x58, 0x00, 0x01}))
            << c.what;
        // From byte 24 the words are 7, mode and code, each high byte first, so the mode shows up
        // at byte 31 and the code at byte 35.
        EXPECT_EQ(Bytes(f, 16, 36), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x07, 0, 0, 0,
                                                          c.mode, 0, 0, 0, c.code}))
            << c.what;
        // Stops at 84 because the last four bytes hold the checksum, which the sum below covers.
        for (size_t i = 36; i < 84; ++i)
            EXPECT_EQ(f[i], 0) << c.what << " byte " << i;
        EXPECT_EQ(NetPacketHeader::SumWords(f, 88), 0u) << c.what;
        EXPECT_TRUE(LockFrame::IsLockFrame(f, 88));
    }
}

// Feeds each code back in, so 5 and 10 must take turns. A start value of 0, which is neither of
// them, begins with 5.
TEST(LockFrameGolden, KeepAliveAlternates)
{
    uint8_t code = 5;
    std::vector<uint8_t> seen;
    for (int i = 0; i < 4; ++i) {
        code = LockFrame::NextKeepAliveCode(code);
        seen.push_back(code);
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{10, 5, 10, 5}));
    EXPECT_EQ(LockFrame::NextKeepAliveCode(0), 5);
}

TEST(MakeCommandGolden, PanelTextFrame)
{
    // The buffer is deliberately not cleared here, so the zeros expected below have to be written
    // by MakeCommand() itself.
    uint8_t f[88];
    NetPacketHeader::MakeCommand(f, 0x12080, 0x64616552, 0x20202079, 0x20202020, 0x20202020);
    EXPECT_EQ(Bytes(f, 0, 16), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC, 0x98,
                                                    0x10, 0x99, 0x00, 0x58, 0x00, 0x01}));
    // Words are stored high byte first, so 0x64616552 appears as d, a, e, R: the text runs
    // backwards within each word.
    EXPECT_EQ(Bytes(f, 24, 40), (std::vector<uint8_t>{0, 0, 0, 16, 0, 0, 0x20, 0x80, 'd', 'a', 'e', 'R', ' ', ' ',
                                                     ' ', 'y'}));
    // The range includes bytes 84 to 87, so MakeCommand() leaves the checksum at zero and a caller
    // has to stamp it separately.
    for (size_t i = 48; i < 88; ++i)
        EXPECT_EQ(f[i], 0) << i;
}

} // namespace
