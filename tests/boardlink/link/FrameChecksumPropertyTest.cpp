// Random frames: every stamped frame sums to zero and any single bit flip is caught.
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/DataPacket.h"
#include "boardlink/link/NetPacketHeader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Builds a frame in sending order: header, random body, sequence, addresses, checksum. The
// checksum must come last because it covers what the other steps wrote.
std::vector<uint8_t> RandomStampedFrame(std::mt19937& rng, size_t length)
{
    std::vector<uint8_t> f(length);
    NetPacketHeader::InitPacket(f.data(), uint16_t(length));
    std::uniform_int_distribution<int> byte(0, 255);
    // Leaves the 16 header bytes and the last four, which hold the checksum, alone: an 88-byte
    // frame is filled from 16 to 83.
    for (size_t i = 16; i + 4 < length; ++i)
        f[i] = uint8_t(byte(rng));
    NetPacketHeader::SetSequence(f.data(), uint32_t(rng()));
    const int board = std::uniform_int_distribution<int>(-1, 255)(rng);
    // The random byte lands in bits 16 to 23, so 0x7A gives 0x237ABC9A.
    const uint32_t pcWord = 0x2300BC9Au | (uint32_t(byte(rng)) << 16);
    NetPacketHeader::StampAddresses(f.data(), board, pcWord);
    NetPacketHeader::SetChecksum(f.data(), int32_t(length));
    return f;
}

TEST(FrameChecksumProperty, RandomFramesSumToZero)
{
    // The fixed seed repeats the same frames on each run, so a reported frame number can be
    // reproduced.
    std::mt19937 rng(12345);
    for (int n = 0; n < 500; ++n) {
        const size_t length = (n % 2) ? CommandPacket::kSize : DataPacket::kSize;
        const std::vector<uint8_t> f = RandomStampedFrame(rng, length);
        ASSERT_EQ(NetPacketHeader::SumWords(f.data(), f.size()), 0u) << "frame " << n;
        ASSERT_TRUE(NetPacketHeader::ChecksumOk(f.data(), f.size()));
    }
}

TEST(FrameChecksumProperty, EverySingleBitFlipIsDetected)
{
    std::mt19937 rng(777);
    for (int n = 0; n < 20; ++n) {
        const size_t length = (n % 2) ? CommandPacket::kSize : DataPacket::kSize;
        const std::vector<uint8_t> f = RandomStampedFrame(rng, length);
        // A flip changes one 32-bit word by a power of two, so a zero sum cannot stay zero. The
        // checksum bytes are flipped as well.
        for (size_t bit = 0; bit < length * 8; ++bit) {
            std::vector<uint8_t> g = f;
            g[bit / 8] ^= uint8_t(1u << (bit % 8));
            ASSERT_FALSE(NetPacketHeader::ChecksumOk(g.data(), g.size())) << "frame " << n << " bit " << bit;
        }
    }
}

TEST(FrameChecksumProperty, ReceiverIgnoresShortTailAndShortFrames)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> f = RandomStampedFrame(rng, CommandPacket::kSize);
    // Two extra bytes do not make up a whole word and must not disturb the result.
    f.push_back(0x5A);
    f.push_back(0xA5);
    EXPECT_TRUE(NetPacketHeader::ChecksumOk(f.data(), f.size()));
    // Eight zeros do sum to zero, so they can only be refused for their length.
    const uint8_t zeros[8] = {};
    EXPECT_FALSE(NetPacketHeader::ChecksumOk(zeros, sizeof zeros));
}

TEST(FrameChecksumProperty, RestampingKeepsSequenceAndStaysValid)
{
    std::mt19937 rng(99);
    std::vector<uint8_t> f = RandomStampedFrame(rng, CommandPacket::kSize);
    const uint32_t seq = NetPacketHeader::GetSequence(f.data());
    NetPacketHeader::StampAddresses(f.data(), 3, 0x237ABC9Au);
    // New addresses change the summed words, so the old checksum no longer fits.
    NetPacketHeader::SetChecksum(f.data(), 88);
    EXPECT_EQ(NetPacketHeader::GetSequence(f.data()), seq);
    EXPECT_TRUE(NetPacketHeader::ChecksumOk(f.data(), f.size()));
    EXPECT_EQ(NetPacketHeader::GetLength(f.data()), 88);
}

} // namespace
