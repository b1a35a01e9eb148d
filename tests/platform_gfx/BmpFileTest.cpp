/*
 * Checks that bitmaps survive being written to image files and read back, and that damaged BMP
 * data is turned down. Most of the BMP tests encode one small sample and then look at or alter
 * single header fields by byte offset, so they depend on the 14-byte file header, the 40-byte info
 * header and pixel data from byte 54. The image file tests at the end cover PNG, JPEG and the
 * choice of encoder by MIME type.
 */
#include "platform/gfx/BmpFile.h"
#include "platform/gfx/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace platform::gfx;

namespace {

// Six different pixels with mixed alpha, one of them fully transparent with its colour bytes set,
// so lost alpha, lost colour and swapped rows all become visible. Pixel i goes to column i % 3 and
// row i / 3.
Bitmap Sample()
{
    Bitmap b(3, 2);
    const Argb px[6] = {0xFF000000, 0xCCFFFF00, 0x00FFFFFF, 0x80123456, 0xEE00FFFF, 0xFF808080};
    for (int i = 0; i < 6; ++i)
        b.SetPixel(i % 3, i / 3, px[i]);
    return b;
}

uint32_t Le32(const std::vector<uint8_t>& v, size_t at)
{
    // The top byte is widened before the shift. As a plain int, a value of 0x80 or more moved up
    // by 24 would run into the sign bit.
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
}

std::string TempPath(const char* name)
{
    // The process id keeps test runs at the same time from sharing a file.
    return (std::filesystem::temp_directory_path() / (std::string("gfx_") + std::to_string(::getpid()) + name)).string();
}

} // namespace

TEST(BmpFile, WritesA32BitBottomUpFileWithAlpha)
{
    const std::vector<uint8_t> bytes = EncodeBmp(Sample());
    // Two rows of three 4-byte pixels make 24 bytes after the 54 of the headers. A row is 12 bytes
    // and needs no padding.
    ASSERT_EQ(bytes.size(), 54u + 24u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le32(bytes, 2), 78u);
    EXPECT_EQ(Le32(bytes, 10), 54u);
    EXPECT_EQ(Le32(bytes, 14), 40u);
    EXPECT_EQ(Le32(bytes, 18), 3u);
    EXPECT_EQ(Le32(bytes, 22), 2u);
    EXPECT_EQ(bytes[28], 32);
    EXPECT_EQ(Le32(bytes, 30), 0u);
    // First stored row is the bottom row; pixels are B, G, R, A.
    EXPECT_EQ(Le32(bytes, 54), 0x80123456u);
    EXPECT_EQ(bytes[54 + 12], 0x00); // B of 0xCCFFFF00 at (1, 0) in the second stored row
    // The second stored row is the top row of the picture. It starts at byte 66 with pixel (0, 0),
    // and pixel (1, 0) follows at byte 70.
    EXPECT_EQ(Le32(bytes, 54 + 12 + 4), 0xCCFFFF00u);
}

TEST(BmpFile, FileRoundTripIsByteForByte)
{
    const std::string path = TempPath("a.bmp");
    ASSERT_TRUE(SaveBmp(Sample(), path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto loaded = LoadBmp(path);
    ASSERT_TRUE(loaded);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(loaded->GetPixel(x, y), Sample().GetPixel(x, y));
    // Encoding the loaded picture again must reproduce the saved file, header included, which the
    // pixel comparison alone would not show.
    EXPECT_EQ(EncodeBmp(*loaded), first);
    std::remove(path.c_str());
}

TEST(BmpFile, ReadsTopDownAnd24BitFiles)
{
    std::vector<uint8_t> bytes = EncodeBmp(Sample());
    // Top-down: negative height, rows in picture order.
    std::vector<uint8_t> topDown = bytes;
    const int32_t minus2 = -2;
    std::memcpy(&topDown[22], &minus2, 4);
    // Swaps the two 12-byte rows. Both copies read from the untouched bytes, so the first does not
    // destroy what the second needs.
    std::copy(bytes.begin() + 54 + 12, bytes.end(), topDown.begin() + 54);
    std::copy(bytes.begin() + 54, bytes.begin() + 66, topDown.begin() + 66);
    auto td = DecodeBmp(topDown.data(), topDown.size());
    ASSERT_TRUE(td);
    EXPECT_EQ(td->GetPixel(1, 0), 0xCCFFFF00u);

    // 24-bit 1 x 1: B, G, R and one padding byte; alpha reads as opaque.
    std::vector<uint8_t> b24 = EncodeBmp(Bitmap(1, 1, 0));
    // A 24-bit row of one pixel takes 3 bytes and is padded to 4, so the length is 54 + 4 = 58,
    // the same as with 32 bits. Only the bit count at byte 28 has to change.
    b24.resize(58);
    b24[28] = 24;
    b24[54] = 0x30;
    b24[55] = 0x20;
    b24[56] = 0x10;
    auto one = DecodeBmp(b24.data(), b24.size());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetPixel(0, 0), 0xFF102030u);
}

TEST(BmpFile, RefusesBrokenFiles)
{
    const std::vector<uint8_t> good = EncodeBmp(Sample());
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {{"magic", 0, 'X'},          {"width 0", 18, 0},           {"huge", 18, 0x7FFFFFFF},
                 {"bit count 8", 28, 8},      {"rle", 30, 1},               {"offset past end", 10, 1000},
                 {"info size small", 14, 12}, {"height min", 22, 0x80000000}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // The magic letter and the bit count are changed by one byte. Four bytes at 28 would spill
        // into the compression field at 30 and spoil a second value, so the refusal would no
        // longer point at one cause.
        std::memcpy(&bad[c.at], &c.value, c.at == 0 || c.at == 28 ? 1 : 4);
        EXPECT_FALSE(DecodeBmp(bad.data(), bad.size())) << c.what;
    }
    // One byte short leaves the last stored row incomplete, and 20 bytes end inside the info
    // header.
    EXPECT_FALSE(DecodeBmp(good.data(), good.size() - 1)) << "truncated";
    EXPECT_FALSE(DecodeBmp(good.data(), 20)) << "short header";
    EXPECT_FALSE(LoadBmp(TempPath("missing.bmp")));
}

TEST(ImageFile, PngKeepsPixelsAndJpegIsReadable)
{
    const std::string png = TempPath("a.png"), jpg = TempPath("a.jpg");
    ASSERT_TRUE(SaveImageFile(Sample(), png, ImageEncoder::Png));
    auto p = LoadImageFile(png);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetPixel(1, 0), 0xCCFFFF00u);
    // PNG is lossless, so even a half transparent pixel must return with its exact colour bytes.
    EXPECT_EQ(p->GetPixel(0, 1), 0x80123456u);

    Bitmap grey(16, 8, 0xFF808080);
    ASSERT_TRUE(SaveImageFile(grey, jpg, ImageEncoder::Jpeg, 95));
    auto j = LoadImageFile(jpg);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->Width(), 16);
    EXPECT_EQ(j->Height(), 8);
    // JPEG is lossy, so the green byte of a plain grey may differ by up to 3.
    EXPECT_NEAR(int((j->GetPixel(3, 3) >> 8) & 0xFF), 0x80, 3);
    std::remove(png.c_str());
    std::remove(jpg.c_str());
}

TEST(ImageFile, EncodersAreFoundByMimeTypeIgnoringCase)
{
    EXPECT_EQ(FindImageEncoder("image/bmp"), ImageEncoder::Bmp);
    EXPECT_EQ(FindImageEncoder("IMAGE/BMP"), ImageEncoder::Bmp);
    EXPECT_EQ(FindImageEncoder("image/Jpeg"), ImageEncoder::Jpeg);
    EXPECT_EQ(FindImageEncoder("image/png"), ImageEncoder::Png);
    EXPECT_FALSE(FindImageEncoder("image/tiff"));
    EXPECT_FALSE(FindImageEncoder(""));
}
