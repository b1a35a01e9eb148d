/*
 * Checks how a PRN header becomes the normalised geometry that the rest of the program works with,
 * and where the line data starts and ends. Tables of synthetic headers cover the accepted layouts
 * and the refused ones, each refusal with its reason. Further tests follow the other ways in: an
 * enciphered header, one delivered by the queue, and a file opened for reading. Eight and six
 * channel jobs are folded into four channels with more rows, so many expected heights and
 * resolutions differ from those written in the header.
 */
#include "printdata/PrnGeometry.h"
#include "printdata/PrnReader.h"

#include "SyntheticPrn.h"
#include "TempDir.h"
#include "common/AES.h"
#include "common/CipherKeys.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct HeaderCase {
    const char* name;
    synthprn::JobShape shape;
    // Matters for the height of six channel jobs: 1002 rows become 1503 with four heads but 1500
    // with six, while 1001 rows become 1500 with either.
    uint32_t headCount;
    // expected
    uint32_t width, height, channels, yDpi, eight, six;
    // Line data starts at byte 84, or at byte 48 for the legacy header layout.
    uint32_t dataStart;
};

// Zero bytes per line leaves the row size to be worked out from the width, so 40 pixels of 2 bits
// take 10 bytes. The horizontal resolution is fixed at 720, which the geometry test relies on.
synthprn::JobShape Make(uint32_t magic, uint32_t width, uint32_t height, uint32_t channels, uint32_t yDpi,
                    uint32_t bytesPerLine = 0, bool legacy = false)
{
    synthprn::JobShape s;
    s.magic = magic;
    s.width = width;
    s.height = height;
    s.channels = channels;
    s.yDpi = yDpi;
    s.xDpi = 720;
    s.bytesPerLine = bytesPerLine;
    s.legacy = legacy;
    return s;
}

class PrnHeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PrnHeaderCases, NormalisedGeometry)
{
    const HeaderCase& c = GetParam();
    std::vector<uint8_t> bytes = synthprn::HeaderBytes(c.shape);
    // The parser receives a pointer without a length, so the buffer is padded to the full header
    // size.
    bytes.resize(kPrnHeaderSize, 0);
    PrnGeometry g;
    uint32_t dataStart = 0;
    ASSERT_EQ(PrnError::None, ParsePrnHeader(bytes.data(), c.headCount, g, dataStart));
    EXPECT_EQ(c.width, g.width);
    // The source width follows the clamped width too. In the clamp case 2400 bytes hold 9600
    // pixels of 2 bits, so a stated width of 10000 becomes 9600.
    EXPECT_EQ(c.width, g.sourceWidth);
    EXPECT_EQ(c.height, g.height);
    EXPECT_EQ(c.channels, g.channels);
    EXPECT_EQ(c.yDpi, g.yDpi);
    EXPECT_EQ(720u, g.xDpi);
    EXPECT_EQ(2u, g.bitsPerPixel);
    EXPECT_EQ(synthprn::BytesPerLine(c.shape), g.bytesPerLine);
    EXPECT_EQ(c.eight, g.wasEightChannel);
    EXPECT_EQ(c.six, g.wasSixChannel);
    EXPECT_EQ(c.dataStart, dataStart);
    EXPECT_EQ(PrnLoadLe32(bytes.data()), g.magic);
}

// Heights before the final rounding enter dataEnd; checked separately below.
INSTANTIATE_TEST_SUITE_P(
    Table, PrnHeaderCases,
    ::testing::Values(
        HeaderCase{"vkdr", Make(kPrnMagicVKDR, 1000, 100, 4, 600), 4, 1000, 100, 4, 600, 0, 0, 84},
        HeaderCase{"duzi", Make(kPrnMagicDUZI, 1000, 100, 4, 600), 4, 1000, 100, 4, 600, 0, 0, 84},
        HeaderCase{"fyft", Make(kPrnMagicFyft, 1000, 100, 4, 600, 0, true), 4, 1000, 100, 4, 600, 0, 0, 48},
        HeaderCase{"x5555", Make(kPrnMagic5555, 1000, 100, 4, 600, 0, true), 4, 1000, 100, 4, 600, 0, 0, 48},
        HeaderCase{"widthClamp", Make(kPrnMagicVKDR, 10000, 10, 4, 600, 2400), 4, 9600, 10, 4, 600, 0, 0, 84},
        HeaderCase{"eightChannel", Make(kPrnMagicVKDR, 100, 1000, 8, 600), 4, 100, 2000, 4, 1200, 1, 0, 84},
        HeaderCase{"sixOdd", Make(kPrnMagicVKDR, 100, 1001, 6, 600), 4, 100, 1500, 4, 900, 0, 1, 84},
        HeaderCase{"sixOddSixHeads", Make(kPrnMagicVKDR, 100, 1001, 6, 600), 6, 100, 1500, 4, 900, 0, 1, 84},
        HeaderCase{"sixEvenSixHeads", Make(kPrnMagicVKDR, 100, 1002, 6, 600), 6, 100, 1500, 4, 900, 0, 1, 84},
        HeaderCase{"sixEven", Make(kPrnMagicVKDR, 100, 1002, 6, 600), 4, 100, 1503, 4, 900, 0, 1, 84},
        HeaderCase{"odd1200", Make(kPrnMagicVKDR, 100, 1001, 4, 1200), 4, 100, 1000, 4, 1200, 0, 0, 84},
        HeaderCase{"legacyEight", Make(kPrnMagicFyft, 100, 11, 8, 600, 0, true), 4, 100, 22, 4, 1200, 1, 0, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of data must cover every byte in the file, so it is computed from the height before
// rounding; the rounded one would cut off the last rows.
TEST(PrnHeader, DataEndUsesNormalisedValuesBeforeRounding)
{
    PrnGeometry g;
    uint32_t start = 0;
    auto b = synthprn::HeaderBytes(Make(kPrnMagicVKDR, 1000, 77, 4, 600, 250));
    ASSERT_EQ(PrnError::None, ParsePrnHeader(b.data(), 4, g, start));
    EXPECT_EQ(84u + 4u * 250u * 77u, g.dataEnd);

    // 1,200 dpi: dataEnd keeps the 1,001 lines of the file, the height is rounded to 1,000.
    PrnGeometry g2;
    b = synthprn::HeaderBytes(Make(kPrnMagicVKDR, 100, 1001, 4, 1200, 25));
    ASSERT_EQ(PrnError::None, ParsePrnHeader(b.data(), 4, g2, start));
    EXPECT_EQ(84u + 4u * 25u * 1001u, g2.dataEnd);
    EXPECT_EQ(1000u, g2.height);

    PrnGeometry g3;
    b = synthprn::HeaderBytes(Make(kPrnMagicVKDR, 100, 1000, 8, 600, 25));
    ASSERT_EQ(PrnError::None, ParsePrnHeader(b.data(), 4, g3, start));
    // Four channels of 2000 rows span the same bytes as the eight channels of 1000 rows in the
    // file, so folding does not move the end.
    EXPECT_EQ(84u + 4u * 25u * 2000u, g3.dataEnd);
}

struct BadCase {
    const char* name;
    // Each pair is a byte offset and the little-endian word stored there. The table patches height
    // at 12, channels at 16, bits per pixel at 20, vertical resolution at 28 and bytes per line at
    // 36.
    std::vector<std::pair<size_t, uint32_t>> words; // patches of a valid VKDR header
    PrnError expected;
};

class PrnBadHeaders : public ::testing::TestWithParam<BadCase> {};

TEST_P(PrnBadHeaders, AreRefusedWithAReason)
{
    auto b = synthprn::HeaderBytes(Make(kPrnMagicVKDR, 100, 10, 4, 600));
    for (auto [offset, value] : GetParam().words)
        PrnStoreLe32(&b[offset], value);
    PrnGeometry g;
    uint32_t start = 0;
    const PrnError e = ParsePrnHeader(b.data(), 4, g, start);
    EXPECT_EQ(GetParam().expected, e);
    EXPECT_STRNE("", PrnErrorText(e));
}

// The overflow rows pick values whose result no longer fits in 32 bits. Doubling 0x90000000 for
// eight channels gives 0x120000000, five channels of 0x40000000 bytes give 0x140000000, and one
// and a half times 0xF0000000 gives 0x168000000. Wrapped results would look like small, plausible
// sizes, so they have to be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PrnBadHeaders,
    ::testing::Values(
        BadCase{"zeroBitsPerPixel", {{20, 0}}, PrnError::ZeroBitsPerPixel},
        BadCase{"zeroBytesPerLine", {{36, 0}}, PrnError::ZeroBytesPerLine},
        BadCase{"zeroChannels", {{16, 0}}, PrnError::ZeroChannels},
        BadCase{"lowResolution", {{28, 300}}, PrnError::LowResolution},
        BadCase{"zeroResolution", {{28, 0}}, PrnError::LowResolution},
        BadCase{"eightChannelHeightOverflow", {{16, 8}, {12, 0x90000000u}}, PrnError::SizeOverflow},
        BadCase{"eightChannelDpiOverflow", {{16, 8}, {28, 0x90000000u}}, PrnError::SizeOverflow},
        BadCase{"rowBytesOverflow", {{16, 5}, {36, 0x40000000u}}, PrnError::SizeOverflow},
        BadCase{"sixChannelHeightOverflow", {{16, 6}, {12, 0xF0000000u}}, PrnError::SizeOverflow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrnHeader, UnknownMagicIsRefused)
{
    // Any unknown first word is taken as enciphered; deciphered it still names no layout.
    auto b = synthprn::HeaderBytes(Make(PrnMagicWord('A', 'B', 'C', 'D'), 100, 10, 4, 600));
    PrnGeometry g;
    uint32_t start = 0;
    EXPECT_EQ(PrnError::UnknownMagic, ParsePrnHeader(b.data(), 4, g, start));
}

// Enciphers the first 80 bytes in place as five independent 16-byte blocks; bytes from 80 on stay
// plain. The buffer must hold at least 80 bytes.
void EncipherHeader(uint8_t* header)
{
    uint8_t key[16];
    GetPrnHeaderKey(key);
    AES aes(key);
    for (int off = 0; off < 80; off += 16)
        aes.EncryptBlock(header + off);
}

TEST(PrnHeader, EncipheredHeaderIsReadAfterDeciphering)
{
    auto b = synthprn::HeaderBytes(Make(kPrnMagicDUZI, 321, 12, 4, 600));
    EncipherHeader(b.data());
    // Proves that the first word really changed; otherwise the parser would take the plain path
    // and the test would pass without deciphering anything.
    ASSERT_NE(kPrnMagicDUZI, PrnLoadLe32(b.data()));
    PrnGeometry g;
    uint32_t start = 0;
    ASSERT_EQ(PrnError::None, ParsePrnHeader(b.data(), 4, g, start));
    EXPECT_EQ(kPrnMagicDUZI, g.magic);
    EXPECT_EQ(321u, g.width);
    EXPECT_EQ(12u, g.height);
}

TEST(PrnHeader, KnownMagicWords)
{
    // Zero counts as a known word.
    for (uint32_t w : {kPrnMagicVKDR, kPrnMagicDUZI, kPrnMagicFyft, kPrnMagic5555, 0u})
        EXPECT_TRUE(IsKnownPrnMagic(&w)) << std::hex << w;
    // Matching is exact, so the lower-case letters are not accepted.
    for (uint32_t w : {PrnMagicWord('v', 'k', 'd', 'r'), 0x5556u, 1u})
        EXPECT_FALSE(IsKnownPrnMagic(&w)) << std::hex << w;
    // The check reads raw bytes through the pointer, so text in file order works as well as a
    // stored word.
    const char bytes[] = "VKDR";
    EXPECT_TRUE(IsKnownPrnMagic(bytes));
}

// The same 2400 bytes per line would clamp a file header to 9600 pixels, but here the width stays
// 10000. The end of data is a file position, so the caller's value must survive while the eight
// channel folding still applies.
TEST(PrnHeader, QueueHeaderSkipsTheClampAndKeepsDataEnd)
{
    PrnGeometry g;
    g.dataEnd = 12345;
    PRN_HEADER h = synthprn::Header(Make(kPrnMagicVKDR, 10000, 1000, 8, 600, 2400));
    ASSERT_EQ(PrnError::None, ApplyQueueHeader(h, 4, g));
    EXPECT_EQ(10000u, g.width);
    EXPECT_EQ(10000u, g.sourceWidth);
    EXPECT_EQ(2000u, g.height);
    EXPECT_EQ(1200u, g.yDpi);
    EXPECT_EQ(1u, g.wasEightChannel);
    EXPECT_EQ(12345u, g.dataEnd);

    h.bitsPerPixel = 0;
    EXPECT_EQ(PrnError::ZeroBitsPerPixel, ApplyQueueHeader(h, 4, g));
}

TEST(PrnReader, FileStreamStartsAtTheFirstChannelLine)
{
    TempDir dir;
    for (bool legacy : {false, true}) {
        synthprn::JobShape s = Make(legacy ? kPrnMagicFyft : kPrnMagicVKDR, 40, 3, 4, 600, 0, legacy);
        const std::string path = dir.File(legacy ? "legacy.prn" : "plain.prn");
        ASSERT_TRUE(synthprn::WriteFile(path, synthprn::File(s)));
        PrnGeometry g;
        // Starts as a failure, so the check for None below proves that a successful open writes
        // the result.
        PrnError err = PrnError::OpenFailed;
        auto file = OpenPrnForReading(path, g, 4, &err);
        ASSERT_TRUE(file) << PrnErrorText(err);
        EXPECT_EQ(PrnError::None, err);
        EXPECT_EQ(legacy ? 48u : 84u, file->Tell());
        std::vector<uint8_t> line(g.bytesPerLine), expected(g.bytesPerLine);
        ASSERT_EQ(line.size(), file->Read(line.data(), line.size()));
        synthprn::FillLine(s, 0, 0, expected.data());
        EXPECT_EQ(expected, line);
        // Four channels of three rows at 10 bytes make 120 bytes, so the data ends at 204, or at
        // 168 for the legacy layout.
        EXPECT_EQ((legacy ? 48u : 84u) + 4u * 10u * 3u, g.dataEnd);
    }
}

TEST(PrnReader, MissingOrShortFilesGiveNoStream)
{
    TempDir dir;
    PrnGeometry g;
    PrnError err = PrnError::None;
    EXPECT_FALSE(OpenPrnForReading(dir.File("none.prn"), g, 4, &err));
    EXPECT_EQ(PrnError::OpenFailed, err);
    EXPECT_FALSE(OpenPrnForReading("", g, 4, &err));

    auto bytes = synthprn::HeaderBytes(Make(kPrnMagicVKDR, 40, 3, 4, 600));
    // Sixty bytes reach past the legacy data start at 48 but not the 84 this layout needs, so the
    // header is short. The 20 bytes tried next are too few for either layout.
    bytes.resize(60);
    ASSERT_TRUE(synthprn::WriteFile(dir.File("short.prn"), bytes));
    EXPECT_FALSE(OpenPrnForReading(dir.File("short.prn"), g, 4, &err));
    EXPECT_EQ(PrnError::ShortHeader, err);

    bytes.resize(20);
    ASSERT_TRUE(synthprn::WriteFile(dir.File("tiny.prn"), bytes));
    EXPECT_FALSE(OpenPrnForReading(dir.File("tiny.prn"), g, 4, &err));
    EXPECT_EQ(PrnError::ShortHeader, err);
}

} // namespace
