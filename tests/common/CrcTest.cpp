/*
 * Crc32 is compared with the standard check value and with zlib, in one piece and in two, and Crc8
 * with known values and a block that carries its own checksum. The first argument of Crc32 is the
 * result so far, 0 at the start.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "common/Crc.h"

TEST(Crc32, CheckValueAndEmptyInput) {
    EXPECT_EQ(0xCBF43926u, Crc32(0, "123456789", 9));
    EXPECT_EQ(0u, Crc32(0, "", 0));
    EXPECT_EQ(0x12345678u, Crc32(0x12345678u, "x", 0));
    // Null gives 0 whatever the seed, while length 0 returns the seed.
    EXPECT_EQ(0u, Crc32(0x12345678u, nullptr, 5));
}

TEST(Crc32, AgreesWithZlibAndChains) {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> data(rng() % 3000);
        for (auto& b : data) b = uint8_t(rng());
        const uLong expected = crc32(0L, data.data(), uInt(data.size()));
        EXPECT_EQ(expected, Crc32(0, data.data(), data.size()));
        const size_t cut = data.empty() ? 0 : rng() % data.size();
        const uint32_t first = Crc32(0, data.data(), cut);
        EXPECT_EQ(expected, Crc32(first, data.data() + cut, data.size() - cut));
        EXPECT_EQ(crc32(first, data.data() + cut, uInt(data.size() - cut)),
                  Crc32(first, data.data() + cut, data.size() - cut));
    }
}

TEST(Crc8, CheckValuesAndSelfCheckingBlock) {
    EXPECT_EQ(0xF4, Crc8("123456789", 9));
    EXPECT_EQ(0x00, Crc8("", 0));
    const uint8_t one = 0x01;
    EXPECT_EQ(0x07, Crc8(&one, 1));
    const uint8_t ff = 0xff;
    EXPECT_EQ(0xF3, Crc8(&ff, 1));

    // A 512-byte waveform block whose last byte is the CRC-8 of the others.
    std::vector<uint8_t> block(512);
    for (size_t i = 0; i < 511; ++i) block[i] = uint8_t(i * 31 + 5);
    block[511] = Crc8(block.data(), 511);
    // Running the CRC over data plus its own CRC leaves 0, so one pass checks a block; a single
    // flipped bit breaks that.
    EXPECT_EQ(0, Crc8(block.data(), 512));
    block[100] ^= 0x10;
    EXPECT_NE(0, Crc8(block.data(), 512));
}
