/*
 * Runs whole conversions on synthetic job files and checks the bytes written: every two input
 * lines become three output lines. The shared fixture writes a source file, converts it and holds
 * the result in memory, so a test body only compares pixels, sizes and the reported state.
 * Expected pixels are generated again from the same job shape instead of being read back from the
 * source file. The last two tests call the conversion directly, because they need a source or a
 * threshold table that fails.
 */
#include "printdata/OneAndHalfConversion.h"
#include "printdata/PrnHeader.h"

#include "SyntheticPrn.h"
#include "TempDir.h"
#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four 2-bit pixels share a byte, the leftmost in the top bits: x = 5 is in byte 1, shifted right
// by 4.
unsigned PixelOf(const uint8_t* line, uint32_t x) { return (line[x / 4] >> (6 - 2 * (x % 4))) & 3; }

struct Converted {
    synthprn::JobShape shape;
    TempDir dir;
    std::vector<uint8_t> out;
    std::atomic<uint32_t> progress{0};
    // Starts as a failure, so a check for None passes only if the conversion stored its result.
    OneAndHalfError error = OneAndHalfError::TableNotLoaded;

    // The conversion has returned before the output is read, so tests see the finished file. The
    // checks here are EXPECT because ASSERT returns from the function, which a constructor does
    // not allow.
    explicit Converted(synthprn::JobShape s, std::atomic<bool>* stop = nullptr) : shape(s)
    {
        testutil::UseRepoTable(2, synthprn::BytesPerLine(shape), shape.width);
        const std::string src = dir.File("in.prn"), dst = dir.File("out.prn");
        EXPECT_TRUE(synthprn::WriteFile(src, synthprn::File(shape)));
        ConvertPrnOneAndHalf(src, dst, 600, "", stop, &progress, &error);
        out = ReadAll(dst);
    }
    size_t HeaderBytes() const { return shape.legacy ? kPrnLegacyHeaderSize : kPrnHeaderSize; }
    const uint8_t* OutLine(uint64_t line, uint32_t channel) const
    {
        const uint32_t bpl = synthprn::BytesPerLine(shape);
        return out.data() + HeaderBytes() + (line * shape.channels + channel) * bpl;
    }
};

}  // namespace

TEST(OneAndHalf, HeaderAndLineCountOfA1001LineFile)
{
    synthprn::JobShape s;
    s.width = 64;
    // 1001 lines make 500 whole pairs, so 1500 output lines; the odd last line adds none.
    s.height = 1001;
    s.yDpi = 1200;
    Converted c(s);
    ASSERT_GE(c.out.size(), kPrnHeaderSize);
    const PRN_HEADER h = PRN_HEADER::FromBytes(c.out.data());
    EXPECT_EQ(1500u, h.height);
    EXPECT_EQ(1800u, h.yDpi);
    EXPECT_EQ(s.width, h.width);
    EXPECT_EQ(kPrnHeaderSize + 1500u * 4 * synthprn::BytesPerLine(s), c.out.size());
    EXPECT_EQ(kConvertProgressDone, c.progress.load());
    EXPECT_EQ(OneAndHalfError::None, c.error);
}

// Per pixel, the non-zero values of the three output lines are exactly those of the two input
// lines: no dot lost or doubled, and never two input dots in one output line.
TEST(OneAndHalf, KeepsEveryDotAndNeverStacksTwo)
{
    for (bool legacy : {false, true}) {
        synthprn::JobShape s;
        s.width = 600;  // wider than the threshold period
        s.height = 40;
        s.yDpi = 1200;
        s.legacy = legacy;
        s.seed = 7;
        Converted c(s);
        // 40 lines are 20 groups of three output lines. A short file ends the test here, before
        // rows past its end are read.
        ASSERT_EQ(c.HeaderBytes() + 60u * 4 * synthprn::BytesPerLine(s), c.out.size()) << legacy;
        int usedThirdLine = 0;
        for (uint64_t g = 0; g < 20; ++g)
            for (uint32_t ch = 0; ch < 4; ++ch)
                for (uint32_t x = 0; x < s.width; ++x) {
                    std::vector<unsigned> in, out;
                    for (uint64_t r = 0; r < 2; ++r)
                        if (unsigned v = synthprn::Pixel(s, 2 * g + r, ch, x))
                            in.push_back(v);
                    for (uint64_t r = 0; r < 3; ++r)
                        if (unsigned v = PixelOf(c.OutLine(3 * g + r, ch), x)) {
                            out.push_back(v);
                            usedThirdLine += r == 2;
                        }
                    // Sorting ignores which line a dot landed on: inputs 1 and 3 match outputs 3,
                    // 0, 1. Two dots merged into one line would leave a single value and fail.
                    std::sort(in.begin(), in.end());
                    std::sort(out.begin(), out.end());
                    ASSERT_EQ(in, out) << legacy << " group " << g << " ch " << ch << " x " << x;
                }
        EXPECT_GT(usedThirdLine, 0);  // the dots are spread, not copied line for line
    }
}

TEST(OneAndHalf, FifthChannelIsTheOrOfBothLines)
{
    synthprn::JobShape s;
    s.width = 64;
    s.height = 8;
    s.channels = 5;
    s.yDpi = 1200;
    Converted c(s);
    const uint32_t bpl = synthprn::BytesPerLine(s);
    for (uint64_t g = 0; g < 4; ++g) {
        // Channel index 4 is not spread by the threshold: each of the three lines must hold the
        // same OR, such as 0x40 | 0x10 = 0x50.
        std::vector<uint8_t> a(bpl), b(bpl);
        synthprn::FillLine(s, 2 * g, 4, a.data());
        synthprn::FillLine(s, 2 * g + 1, 4, b.data());
        for (uint64_t r = 0; r < 3; ++r)
            for (uint32_t i = 0; i < bpl; ++i)
                ASSERT_EQ(a[i] | b[i], c.OutLine(3 * g + r, 4)[i]) << g << " " << r << " " << i;
    }
}

TEST(OneAndHalf, StopAfterTheFirstGroup)
{
    synthprn::JobShape s;
    s.width = 64;
    s.height = 20;
    s.yDpi = 1200;
    // Set before the start, yet one group of the ten is still written, and the conversion clears
    // the flag itself.
    std::atomic<bool> stop{true};
    Converted c(s, &stop);
    EXPECT_FALSE(stop.load());
    EXPECT_EQ(kPrnHeaderSize + 3u * 4 * synthprn::BytesPerLine(s), c.out.size());
    EXPECT_EQ(kConvertProgressDone, c.progress.load());
}

TEST(OneAndHalf, MissingSourceStillEndsTheProgress)
{
    TempDir dir;
    std::atomic<uint32_t> progress{5};
    OneAndHalfError error = OneAndHalfError::None;
    ConvertPrnOneAndHalf(dir.File("none.prn"), dir.File("out.prn"), 600, "", nullptr, &progress, &error);
    EXPECT_EQ(kConvertProgressDone, progress.load());
    EXPECT_EQ(OneAndHalfError::SourceNotOpened, error);
}

// A damaged table file beside the program loads as all zeros, which would leave every third output
// line empty: the conversion reports it and writes no line, yet still ends the progress.
TEST(OneAndHalf, DamagedThresholdTableIsReportedNotConverted)
{
    TempDir dir;
    std::vector<uint8_t> damaged = testutil::RepoTableBytes();
    ASSERT_GT(damaged.size(), 100u);
    // One flipped bit keeps the file size, so only a check of the contents can notice it.
    damaged[100] ^= 1;
    ASSERT_TRUE(synthprn::WriteFile(dir.File("Ui.dll"), damaged));
    synthprn::JobShape s;
    s.width = 64;
    s.height = 20;
    s.yDpi = 1200;
    const std::string src = dir.File("in.prn"), dst = dir.File("out.prn");
    ASSERT_TRUE(synthprn::WriteFile(src, synthprn::File(s)));
    // Drops a table that an earlier test may have loaded, so this conversion has to read the
    // damaged file; the second call keeps its state from later tests.
    FreeThresholdTable();
    std::atomic<uint32_t> progress{5};
    OneAndHalfError error = OneAndHalfError::None;
    ConvertPrnOneAndHalf(src, dst, 600, dir.File(""), nullptr, &progress, &error);
    FreeThresholdTable();
    EXPECT_EQ(OneAndHalfError::TableNotLoaded, error);
    EXPECT_STRNE("", OneAndHalfErrorText(error));
    EXPECT_EQ(kConvertProgressDone, progress.load());
    EXPECT_TRUE(ReadAll(dst).empty());
}
