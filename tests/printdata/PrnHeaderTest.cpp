/*
 * Serialises a default-constructed header and checks the whole result: the magic, the
 * little-endian words that have a non-zero default, and zeros in the other words and from byte 48
 * to the end.
 */
#include "printdata/PrnHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

TEST(PrnHeader, DefaultHeaderBytes)
{
    PRN_HEADER h;
    std::array<uint8_t, kPrnHeaderSize> b{};
    h.ToBytes(b.data());
    EXPECT_EQ(0, std::memcmp(b.data(), "VKDR", 4));
    EXPECT_EQ(1u, PrnLoadLe32(&b[4]));
    EXPECT_EQ(4u, PrnLoadLe32(&b[16]));
    EXPECT_EQ(2u, PrnLoadLe32(&b[20]));
    EXPECT_EQ(720u, PrnLoadLe32(&b[24]));
    EXPECT_EQ(600u, PrnLoadLe32(&b[28]));
    EXPECT_EQ(1u, PrnLoadLe32(&b[44]));
    for (size_t i : {8u, 12u, 32u, 36u, 40u})
        EXPECT_EQ(0u, PrnLoadLe32(&b[i])) << i;
    for (size_t i = 48; i < kPrnHeaderSize; ++i)
        EXPECT_EQ(0, b[i]) << i;
}
