// Pictures to PRN data: the colour code, the half turn, the two header widths (memory form 4 x L,
// file form w), the BMP file conversion with its refusals, and the mark print's lines.
#include "printjob/convert/BitmapToPrn.h"
#include "printjob/convert/PrnConvertMarkLines.h"

#include "boardlink/records/BandBitmap.h"
#include "common/PrnHeader.h"
#include "platform/gfx/BmpFile.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

namespace {

using platform::gfx::Bitmap;

std::vector<uint8_t> Read(const std::string& path)
{
    std::string s;
    platform::ReadFile(path, s);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Plane p of output row r of a PRN buffer of lines of L bytes.
std::vector<uint8_t> Plane(const std::vector<uint8_t>& prn, uint32_t L, uint32_t r, uint32_t p)
{
    const size_t at = kPrnHeaderSize + (size_t(r) * 4 + p) * L;
    return std::vector<uint8_t>(prn.begin() + long(at), prn.begin() + long(at + L));
}

std::vector<uint8_t> Line8(uint8_t first) { return {first, 0, 0, 0, 0, 0, 0, 0}; }

// A 32-bit BMP as the program writes it, with fields open to change.
struct BmpBytes {
    int32_t width = 2, height = 2;
    uint16_t bits = 32;
    uint32_t infoSize = 40, compression = 0, pixelStart = 54;
    size_t rowsPresent = 2;

    std::vector<uint8_t> Make() const
    {
        const int32_t h = height < 0 ? -height : height;
        std::vector<uint8_t> b(54 + size_t(width) * 4 * std::min<size_t>(rowsPresent, size_t(h)), 0xEE);
        b[0] = 'B';
        b[1] = 'M';
        PrnStoreLe32(&b[2], uint32_t(b.size()));
        PrnStoreLe32(&b[10], pixelStart);
        PrnStoreLe32(&b[14], infoSize);
        PrnStoreLe32(&b[18], uint32_t(width));
        PrnStoreLe32(&b[22], uint32_t(height));
        b[26] = 1;
        b[27] = 0;
        b[28] = uint8_t(bits);
        b[29] = 0;
        PrnStoreLe32(&b[30], compression);
        for (size_t i = 34; i < 54; ++i)
            b[i] = 0;
        return b;
    }
};

TEST(BitmapToPrn, ThreePixelPictureInBothForms)
{
    Bitmap picture(3, 1);
    picture.SetPixel(0, 0, 0xFFFFFF00);  // opaque yellow
    picture.SetPixel(1, 0, 0x00000000);  // black with alpha 0
    picture.SetPixel(2, 0, 0xFF808080);  // opaque grey
    const std::vector<uint8_t> memory = BitmapToPrnBuffer(picture, 360, 1200);
    ASSERT_EQ(memory.size(), kPrnHeaderSize + 4 * 8);
    const PRN_HEADER h = PRN_HEADER::FromBytes(memory.data());
    EXPECT_EQ(h.width, 32u);  // the memory form: 4 x L
    EXPECT_EQ(h.bytesPerLine, 8u);
    EXPECT_EQ(h.height, 1u);
    EXPECT_EQ(h.xDpi, 360u);
    EXPECT_EQ(h.yDpi, 1200u);
    // Yellow (column 0) lands mirrored at column 2, grey (column 2) at column 0 in all planes.
    EXPECT_EQ(Plane(memory, 8, 0, 0), Line8(0xCC));
    for (uint32_t p = 1; p < 4; ++p)
        EXPECT_EQ(Plane(memory, 8, 0, p), Line8(0xC0));

    const std::vector<uint8_t> bmp = platform::gfx::EncodeBmp(picture);
    std::vector<uint8_t> file;
    ASSERT_TRUE(BmpToPrnBytes(bmp.data(), bmp.size(), 360, 600, file));
    EXPECT_EQ(PRN_HEADER::FromBytes(file.data()).width, 3u);  // the file form: the picture's width
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + kPrnHeaderSize, file.end()),
              std::vector<uint8_t>(memory.begin() + kPrnHeaderSize, memory.end()));
}

TEST(BitmapToPrn, ColourCodeTable)
{
    struct Case {
        uint32_t pixel;
        uint8_t planes[4];  // first byte of each plane: the pixel at output column 0
    } cases[] = {
        {0xEEFF00FF, {0x00, 0x80, 0x00, 0x00}},  // middle drop, magenta only
        {0xAA000000, {0x40, 0x40, 0x40, 0x40}},  // small drop in all four
        {0xCCFFFF00, {0xC0, 0xC0, 0xC0, 0xC0}},
        {0xBB00FFFF, {0xC0, 0xC0, 0xC0, 0xC0}},
        {0xDD00FFFF, {0x00, 0x00, 0x40, 0x00}},
        {0xFF000000, {0x00, 0x00, 0x00, 0xC0}},
        {0xCCFF0000, {0x00, 0x00, 0x00, 0x00}},  // red: nothing whatever the alpha
        {0x80FFFF00, {0x00, 0x00, 0x00, 0x00}},
        {0xFFFFFFFF, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        Bitmap picture(1, 1);
        picture.SetPixel(0, 0, c.pixel);
        const std::vector<uint8_t> prn = BitmapToPrnBuffer(picture, 360, 1200);
        for (uint32_t p = 0; p < 4; ++p)
            EXPECT_EQ(Plane(prn, 8, 0, p), Line8(c.planes[p])) << std::hex << c.pixel << " plane " << p;
    }
}

TEST(BitmapToPrn, LineLengthIsWholeEightBytes)
{
    for (auto [w, L] : {std::pair{1, 8u}, {32, 8u}, {33, 16u}, {64, 16u}, {65, 24u}}) {
        Bitmap picture(w, 1, 0xFFFFFFFF);
        EXPECT_EQ(PRN_HEADER::FromBytes(BitmapToPrnBuffer(picture, 360, 1200).data()).bytesPerLine, L) << w;
    }
}

// The same pixels through the memory form and the landed pattern conversion give the same buffer;
// through the file form the same rows under a header that keeps the picture's width.
TEST(BitmapToPrn, OneColourCodeForEveryForm)
{
    Bitmap picture(37, 5, 0xFFFFFFFF);
    const uint32_t colours[] = {0xFFFFFF00, 0xEEFF00FF, 0xDD00FFFF, 0xFF000000, 0xCC123456, 0xAAFFFF00, 0xFF808080};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; x += 2)
            picture.SetPixel(x, y, colours[size_t(x + y) % 7]);
    const std::vector<uint8_t> memory = BitmapToPrnBuffer(picture, 360, 1200);
    EXPECT_EQ(memory, RenderPatternToPlanes(picture, 360, 1200));
    const std::vector<uint8_t> bmp = platform::gfx::EncodeBmp(picture);
    std::vector<uint8_t> file;
    ASSERT_TRUE(BmpToPrnBytes(bmp.data(), bmp.size(), 360, 1200, file));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + kPrnHeaderSize, file.end()),
              std::vector<uint8_t>(memory.begin() + kPrnHeaderSize, memory.end()));
}

TEST(BitmapToPrn, OtherBmpFormsAreRefused)
{
    struct Case {
        const char* name;
        BmpBytes bmp;
    } cases[] = {{"24 bits", {2, 2, 24}},
                 {"top-down rows", {2, -2}},
                 {"a larger information header", {2, 2, 32, 108, 0, 122}},
                 {"bit fields", {2, 2, 32, 40, 3}},
                 {"pixels elsewhere", {2, 2, 32, 40, 0, 60}},
                 {"a row missing", {2, 2, 32, 40, 0, 54, 1}},
                 {"no width", {0, 2}}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = c.bmp.Make();
        std::vector<uint8_t> prn;
        EXPECT_FALSE(BmpToPrnBytes(b.data(), b.size(), 360, 600, prn)) << c.name;
    }
    const std::vector<uint8_t> ok = BmpBytes().Make();
    std::vector<uint8_t> prn;
    EXPECT_TRUE(BmpToPrnBytes(ok.data(), ok.size(), 360, 600, prn));
}

class BitmapFiles : public ProgramFolderTest {};

TEST_F(BitmapFiles, TestBmpBecomesTestBmpPrnAndTheBmpIsGone)
{
    Bitmap picture(5, 3, 0xFFFFFFFF);
    picture.SetPixel(0, 0, 0xFF000000);
    ASSERT_TRUE(platform::gfx::SaveBmp(picture, Exe("test.bmp")));
    ASSERT_TRUE(ConvertBmpToPrn("test.bmp", 360, 600));
    EXPECT_FALSE(platform::IsFile(Exe("test.bmp")));
    const std::vector<uint8_t> prn = Read(Exe("test.bmp.prn"));
    ASSERT_EQ(prn.size(), kPrnHeaderSize + 3 * 4 * 8);
    const PRN_HEADER h = PRN_HEADER::FromBytes(prn.data());
    EXPECT_EQ(h.magic, kPrnMagicVKDR);
    EXPECT_EQ(h.width, 5u);
    EXPECT_EQ(h.height, 3u);
    EXPECT_EQ(h.xDpi, 360u);
    EXPECT_EQ(h.yDpi, 600u);
    EXPECT_EQ(h.reserved44, 1u);
    // The top-left black pixel: last row, last column (4) of plane K.
    EXPECT_EQ(Plane(prn, 8, 2, 3), (std::vector<uint8_t>{0x00, 0xC0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(platform::IsFile(Exe("test.bmp.prn.part")));
}

TEST_F(BitmapFiles, ARefusedOrUnwritableConversionKeepsTheBmp)
{
    EXPECT_FALSE(ConvertBmpToPrn("missing.bmp", 360, 600));

    const std::vector<uint8_t> topDown = BmpBytes{2, -2}.Make();
    ASSERT_TRUE(platform::WriteFile(Exe("down.bmp"), topDown.data(), topDown.size()));
    EXPECT_FALSE(ConvertBmpToPrn("down.bmp", 360, 600));
    EXPECT_TRUE(platform::IsFile(Exe("down.bmp")));
    EXPECT_FALSE(platform::IsFile(Exe("down.bmp.prn")));

    const std::vector<uint8_t> good = BmpBytes().Make();
    ASSERT_TRUE(platform::WriteFile(Exe("test.bmp"), good.data(), good.size()));
    ASSERT_TRUE(platform::MakeDir(Exe("test.bmp.prn.part")));  // the PRN file cannot be written
    EXPECT_FALSE(ConvertBmpToPrn("test.bmp", 360, 600));
    EXPECT_TRUE(platform::IsFile(Exe("test.bmp")));
    EXPECT_FALSE(platform::IsFile(Exe("test.bmp.prn")));
}

TEST_F(BitmapFiles, LoadPrnLinesSizesItsLinesForEachFile)
{
    for (auto [w, h] : {std::pair{100, 7}, {10, 2}, {300, 3}}) {
        Bitmap picture(w, h, 0xFFFFFFFF);
        picture.SetPixel(w - 1, h - 1, 0xFFFFFF00);  // the first pixel of the first line
        const std::vector<uint8_t> prn = BitmapToPrnBuffer(picture, 360, 600);
        ASSERT_TRUE(platform::WriteFile(Exe("m.prn"), prn.data(), prn.size()));
        const MarkRowList lines = LoadPrnLines(Exe("m.prn"));
        const uint32_t L = PlaneLineBytes(uint32_t(w));
        ASSERT_EQ(lines.size(), size_t(h) * 4);
        for (const auto& line : lines)
            EXPECT_EQ(line.size(), L);
        EXPECT_EQ(lines[0][0], 0xC0);
    }
    const std::vector<uint8_t> whole = Read(Exe("m.prn"));
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 1);
    ASSERT_TRUE(platform::WriteFile(Exe("cut.prn"), cut.data(), cut.size()));
    EXPECT_TRUE(LoadPrnLines(Exe("cut.prn")).empty());
    EXPECT_TRUE(LoadPrnLines(Exe("none.prn")).empty());
}

TEST_F(BitmapFiles, GenerateMarkPrintMakesTheMarkLines)
{
    CDrawCanvas canvas;
    EXPECT_TRUE(GenerateMarkPrint(canvas, "").empty());  // no text and no "mark.txt"
    const MarkRowList lines = GenerateMarkPrint(canvas, "MARK");
    ASSERT_EQ(lines.size(), 800u * 4);
    EXPECT_EQ(lines[0].size(), PlaneLineBytes(150));
    EXPECT_FALSE(platform::IsFile(Exe("test.bmp")));
    EXPECT_TRUE(platform::IsFile(Exe("test.bmp.prn")));
    size_t inked = 0;
    for (size_t i = 3; i < lines.size(); i += 4)  // plane K: the text is black
        for (uint8_t b : lines[i])
            inked += b != 0;
    EXPECT_GT(inked, 0u);
}

} // namespace
