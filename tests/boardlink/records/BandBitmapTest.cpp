/*
 * Checks how a small ARGB picture becomes the 2-bit planes of a PRN buffer, and how a PrnImage
 * record takes such a buffer over. RenderPatternToPlanes gets a Bitmap and two resolutions and
 * returns a header followed by the rows, four plane lines to a row. ValueAt reads single drop
 * values back out of that layout for the colour and turn checks. The last test passes rendered
 * buffers to AttachPrnBuffer and follows the record's data pointer.
 */
#include "boardlink/records/BandBitmap.h"
#include "boardlink/records/PrnImage.h"
#include "common/PrnHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

// The 2-bit value of pixel x of plane p in output row r of a PRN buffer.
int ValueAt(const std::vector<uint8_t>& buf, uint32_t lineBytes, uint32_t r, int p, uint32_t x)
{
    // Plane lines are interleaved by row: with 8-byte lines, row 2 of plane 1 starts 2 * 4 * 8 + 8
    // = 72 bytes after the header.
    const uint8_t* row = buf.data() + kPrnHeaderSize + r * 4 * lineBytes + p * lineBytes;
    // Four pixels share a byte, the leftmost in the top bits: x = 5 is in byte 1 and is shifted
    // down by 6 - 2 = 4.
    return (row[(2 * x) / 8] >> (6 - (2 * x) % 8)) & 3;
}

std::array<int, 4> Planes(Argb pixel)
{
    Bitmap b(1, 1, pixel);
    const auto buf = RenderPatternToPlanes(b, 360, 1200);
    return {ValueAt(buf, 8, 0, 0, 0), ValueAt(buf, 8, 0, 1, 0), ValueAt(buf, 8, 0, 2, 0), ValueAt(buf, 8, 0, 3, 0)};
}

} // namespace

TEST(BandBitmap, SetBufferBitCountsFromTheTopBit)
{
    uint8_t buf[2] = {0, 0};
    SetBufferBit(buf, 0, true);
    SetBufferBit(buf, 9, true);
    SetBufferBit(buf, 10, false);
    EXPECT_EQ(buf[0], 0x80);
    EXPECT_EQ(buf[1], 0x40);
}

TEST(BandBitmap, PlaneLineIsAMultipleOfEightBytes)
{
    EXPECT_EQ(PlaneLineBytes(1), 8u);
    // 32 pixels of 2 bits fill exactly 8 bytes; a 33rd needs 66 bits and moves the line up to 16
    // bytes.
    EXPECT_EQ(PlaneLineBytes(32), 8u);
    EXPECT_EQ(PlaneLineBytes(33), 16u);
    EXPECT_EQ(PlaneLineBytes(0), 0u);
}

struct ColourCase {
    Argb pixel;
    std::array<int, 4> planes;
};

class ColourLanguage : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourLanguage, PixelGivesPlanesAndDropSizes)
{
    EXPECT_EQ(Planes(GetParam().pixel), GetParam().planes) << std::hex << GetParam().pixel;
}

// Alpha picks the drop value: 0xFF, 0xEE and 0xDD give 3, 2 and 1 in the colour's own plane, while
// the 0xCC, 0xBB and 0xAA rows with a plane colour fill all four planes. Red and 0x123456 match no
// plane and print nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourLanguage,
    ::testing::Values(ColourCase{0xFFFFFFFF, {0, 0, 0, 0}}, ColourCase{0xFF808080, {3, 3, 3, 3}},
                      ColourCase{0xFFFFFF00, {3, 0, 0, 0}}, ColourCase{0xEEFF00FF, {0, 2, 0, 0}},
                      ColourCase{0xDD00FFFF, {0, 0, 1, 0}}, ColourCase{0xFF000000, {0, 0, 0, 3}},
                      ColourCase{0xCCFFFF00, {3, 3, 3, 3}}, ColourCase{0xBB000000, {3, 3, 3, 3}},
                      ColourCase{0xAA00FFFF, {1, 1, 1, 1}}, ColourCase{0x80FFFF00, {0, 0, 0, 0}},
                      ColourCase{0xCC123456, {0, 0, 0, 0}}, ColourCase{0xFFFF0000, {0, 0, 0, 0}},
                      ColourCase{0x00000000, {0, 0, 0, 0}}));

TEST(BandBitmap, OnePixelWidePictureHeader)
{
    Bitmap b(1, 3, 0xFFFFFFFF);
    const auto buf = RenderPatternToPlanes(b, 360, 1200);
    ASSERT_EQ(buf.size(), kPrnHeaderSize + 4 * 8 * 3);
    const PRN_HEADER h = PRN_HEADER::FromBytes(buf.data());
    EXPECT_EQ(std::memcmp(buf.data(), "VKDR", 4), 0);
    EXPECT_EQ(h.reserved4, 1u);
    // The header holds the padded width: 8 bytes a line make room for 32 pixels, though the
    // picture has one.
    EXPECT_EQ(h.width, 32u);
    EXPECT_EQ(h.height, 3u);
    EXPECT_EQ(h.channels, 4u);
    EXPECT_EQ(h.bitsPerPixel, 2u);
    EXPECT_EQ(h.xDpi, 360u);
    EXPECT_EQ(h.yDpi, 1200u);
    EXPECT_EQ(h.bytesPerLine, 8u);
    EXPECT_EQ(h.reserved44, 1u);
    for (size_t i = kPrnHeaderSize; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], 0) << "white gives empty planes";
}

TEST(BandBitmap, PictureIsTurnedByHalfATurn)
{
    Bitmap b(5, 4, 0xFFFFFFFF);
    b.SetPixel(0, 0, 0xFF000000); // top left
    b.SetPixel(4, 3, 0xEEFFFF00); // bottom right
    b.SetPixel(1, 3, 0xCCFFFF00); // bottom row, all planes
    const auto buf = RenderPatternToPlanes(b, 720, 600);
    const uint32_t L = 8;
    EXPECT_EQ(ValueAt(buf, L, 3, 3, 4), 3) << "top-left black lands at column W-1 of the last row";
    EXPECT_EQ(ValueAt(buf, L, 0, 0, 0), 2) << "bottom-right lands at column 0 of the first row";
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(ValueAt(buf, L, 0, p, 3), 3);
    int set = 0;
    for (size_t i = kPrnHeaderSize; i < buf.size(); ++i)
        set += __builtin_popcount(buf[i]);
    // One value 3 (2 bits), one value 2 (1 bit) and four values 3 (8 bits): a total of 11 shows
    // that no other pixel was set.
    EXPECT_EQ(set, 2 + 1 + 8);
}

TEST(PrnImage, AttachTakesTheBufferAndKeepsTheMirrorFlag)
{
    PrnImage record;
    record.mirror = 1;
    Bitmap b(40, 2, 0xFF000000);
    ASSERT_TRUE(AttachPrnBuffer(record, RenderPatternToPlanes(b, 360, 1200)));
    EXPECT_EQ(record.present, 1);
    EXPECT_EQ(record.mirror, 1);
    EXPECT_EQ(record.bytesPerLine, 16);
    EXPECT_EQ(record.width, 64);
    EXPECT_EQ(record.height, 2);
    EXPECT_EQ(record.data, record.buffer.data() + 84);
    // Three 16-byte lines on is plane 3 of the first row, where four black pixels of value 3 fill
    // the first byte.
    EXPECT_EQ(record.data[3 * 16], 0xFF);

    // A second buffer replaces the first one.
    Bitmap c(1, 5, 0xFFFFFFFF);
    ASSERT_TRUE(AttachPrnBuffer(record, RenderPatternToPlanes(c, 360, 1200)));
    EXPECT_EQ(record.height, 5);
    EXPECT_EQ(record.buffer.size(), 84u + 5 * 32);
    // data points into the record's own buffer, so it has to be set again whenever that buffer is
    // replaced.
    EXPECT_EQ(record.data, record.buffer.data() + 84);

    // Too short for a header: refused, the record stays.
    EXPECT_FALSE(AttachPrnBuffer(record, std::vector<uint8_t>(10)));
    EXPECT_EQ(record.height, 5);
}
