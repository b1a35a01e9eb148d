/*
 * Pins the byte layout of one band record and the checksum and clock rules that go with it. A
 * record is a 16-byte capture header with little-endian fields, followed by an 832-byte frame
 * whose counters and checksum are read big-endian. Each test fills a buffer, lets one of the
 * BandFrame functions write to it, and reads the bytes back through Be32, Le32 or FrameSum.
 */
#include "printdata/BandFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t FrameSum(const uint8_t* record)
{
    uint32_t sum = 0;
    // 208 big-endian words of 4 bytes are the 832 frame bytes from offset 16 on. The sum wraps
    // modulo 2^32, which is what lets a sealed frame add up to zero.
    for (int i = 0; i < 208; ++i)
        sum += Be32(record + 16 + 4 * i);
    return sum;
}

}  // namespace

TEST(BandFrame, ResetWritesTheHeaderBytes)
{
    // The 0xEE fill makes a byte that Reset fails to write show up, since the bytes from 40 on
    // must come back as zero.
    std::vector<uint8_t> rec(BandFrame::kRecordBytes, 0xEE);
    BandFrame::Reset(rec.data(), 0x05, 0x01020304, 7, BandFrame::kDefaultAddressWord);
    const std::array<uint8_t, 32> expected = {
        0, 0, 0, 0,  0, 0, 0, 0,  0x40, 0x03, 0, 0,  0x40, 0x03, 0, 0,         // record header
        0x05, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99,  // addresses
        0x03, 0x40, 0x00, 0x00};                                                // length, type
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rec[i], expected[i]) << "byte " << i;
    EXPECT_EQ(Be32(&rec[32]), 0x01020304u);
    EXPECT_EQ(Be32(&rec[36]), 7u);
    for (size_t i = 40; i < rec.size(); ++i)
        ASSERT_EQ(rec[i], 0) << "byte " << i;
}

TEST(BandFrame, InitKeepsDataAndChecksum)
{
    std::vector<uint8_t> rec(BandFrame::kRecordBytes, 0xAB);
    // Unlike Reset, Init must leave the capture time, the data from byte 40 and the checksum at
    // the end alone, so the 0xAB fill has to survive there.
    BandFrame::Init(rec.data(), 2, 9, 3, 0x11223344);
    EXPECT_EQ(rec[0], 0xAB);  // capture time stays
    EXPECT_EQ(Le32(&rec[8]), 832u);
    EXPECT_EQ(Le32(&rec[20]), 0x11223344u);
    EXPECT_EQ(rec[40], 0xAB);
    EXPECT_EQ(rec[847], 0xAB);
}

TEST(BandFrame, SealedFrameSumsToZeroAndResealsAfterAChange)
{
    std::vector<uint8_t> rec(BandFrame::kRecordBytes);
    BandFrame::Reset(rec.data(), 1, 5, 0, BandFrame::kDefaultAddressWord);
    for (int i = 0; i < 804; ++i)
        rec[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 11);
    SetBandFrameChecksum(rec.data(), 832);
    EXPECT_EQ(FrameSum(rec.data()), 0u);
    // Flipping one bit changes one word by a power of two, so the old checksum cannot still cancel
    // the sum.
    rec[100] ^= 0x40;
    EXPECT_NE(FrameSum(rec.data()), 0u);
    SetBandFrameChecksum(rec.data(), 832);
    EXPECT_EQ(FrameSum(rec.data()), 0u);
    // The capture header is outside the sum.
    rec[0] = 0x77;
    EXPECT_EQ(FrameSum(rec.data()), 0u);
}

TEST(BandFrame, TimestampsStepAndCarryIntoSeconds)
{
    struct Case {
        BandFrameClock clock;
        uint32_t step;
        BandFrameClock next;
    };
    // The record gets the time before the step and the out clock the time after it. From {3,
    // 999993} a step of 7 gives exactly 1000000 microseconds, which must become {4, 0} and not
    // stay in the micros field.
    const Case cases[] = {
        {{0, 0}, 7, {0, 7}},
        {{0, 14}, 15, {0, 29}},
        {{3, 999993}, 7, {4, 0}},
        {{3, 999990}, 15, {4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rec(BandFrame::kRecordBytes);
        BandFrameClock out{};
        StepBandFrameTimestamp(rec.data(), &out, c.clock, c.step);
        EXPECT_EQ(Le32(&rec[0]), c.clock.seconds);
        EXPECT_EQ(Le32(&rec[4]), c.clock.micros);
        EXPECT_EQ(out.seconds, c.next.seconds);
        EXPECT_EQ(out.micros, c.next.micros);
    }
}
