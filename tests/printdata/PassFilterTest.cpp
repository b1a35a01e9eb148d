/*
 * Checks that a pass filter deals the pixels of a raster line out so that all passes together
 * print each pixel exactly once. A pixel belongs to the pass whose range holds its threshold, and
 * applying the filter ANDs the line with that pass's mask. The threshold table and the screen
 * geometry are shared by the whole process, so tests that depend on them load or free the table
 * first. Most filters get a folder that does not exist, which leaves the preloaded table as their
 * only source.
 */
#include "printdata/PassFilter.h"

#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using testutil::PixelAt;

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Builds a Filtrate straight away (the shipped table loaded first from the repository copy).
std::unique_ptr<I_Filtrate> MakeFilter(int passes, int channel, int width) {
    testutil::UseRepoTable(2, testutil::Stride(width, 2), width);
    // Starts as a failure, so the check below also proves that success writes None to it.
    PassFilterError error = PassFilterError::BadPassCount;
    auto f = CreatePassFilter(passes, channel, 2, width, 1, "/nonexistent/", &error);
    EXPECT_EQ(error, PassFilterError::None);
    return f;
}

TEST(PassFilter, MasksAreDisjointAndCoverEveryPixel) {
    for (int passes = 2; passes <= 8; ++passes) {
        for (int width : {1, 7, 15, 16, 17, 100, 543, 544, 545, 546, 1000, 1100, 1638}) {
            auto f = MakeFilter(passes, passes % 8, width);
            ASSERT_TRUE(f);
            auto* filtrate = dynamic_cast<Filtrate*>(f.get());
            ASSERT_NE(filtrate, nullptr);
            const int stride = filtrate->Stride();
            EXPECT_EQ(stride % 4, 0);
            EXPECT_GE(stride * 4, width);
            // Four two-bit pixels fill a byte: 17 pixels use (17 + 3) / 4 = 5 bytes of a stride of
            // 8, and the other 3 must stay empty.
            const size_t lastByte = static_cast<size_t>((width + 3) / 4);
            for (int r = 0; r < Filtrate::kMaskRows; r += (width > 600 ? 37 : 1)) {
                std::vector<uint8_t> orMask(stride, 0), sum(stride, 0);
                for (int j = 0; j < passes; ++j) {
                    const uint8_t* row = filtrate->Mask(j) + static_cast<size_t>(r) * stride;
                    for (int b = 0; b < stride; ++b) {
                        // Tested before the row joins orMask, which here holds the passes below j;
                        // a shared bit would print a dot twice.
                        ASSERT_EQ(orMask[b] & row[b], 0) << passes << " passes, width " << width << " row " << r;
                        orMask[b] |= row[b];
                    }
                }
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(PixelAt(orMask.data(), x, 2), 3u) << passes << " passes, width " << width << " x " << x;
                for (size_t b = lastByte; b < static_cast<size_t>(stride); ++b)
                    ASSERT_EQ(orMask[b], 0) << "padding, width " << width;
            }
        }
    }
}

// Three passes cut the 65536 threshold values at 21845.3 and 43690.7, so 21845 is the last value
// of pass 0 and 21846 the first of pass 1. A bound off by one would give a pixel to two passes or
// to none.
TEST(PassFilter, RangesSplitTheThresholdsAtTheirBounds) {
    // A table holding, in row 0, the values at the edges of the three-pass ranges.
    const uint16_t edges[] = {0, 21845, 21846, 43690, 43691, 65535};
    const auto stored = testutil::EncodeTable([&](int r, int x) -> uint16_t {
        return r == 0 && x < 6 ? edges[x] : static_cast<uint16_t>(x * 100);
    });
    ASSERT_TRUE(testutil::UseTable(stored, 2, 4, 16));
    auto f = CreatePassFilter(3, 0, 2, 16, 1, "/nonexistent/");
    ASSERT_TRUE(f);
    auto* filtrate = dynamic_cast<Filtrate*>(f.get());
    const int expectedPass[] = {0, 0, 1, 1, 2, 2};
    for (int x = 0; x < 6; ++x)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(PixelAt(filtrate->Mask(j), x, 2), j == expectedPass[x] ? 3u : 0u) << "x " << x << " pass " << j;
}

TEST(PassFilter, ApplyAndsWithTheMaskOfPassModN) {
    const int width = 700;
    auto f = MakeFilter(3, 0, width);
    auto* filtrate = dynamic_cast<Filtrate*>(f.get());
    const int stride = filtrate->Stride();
    const auto src = RandomBytes(stride, 1);
    // Pass and row numbers run past the masks and wrap: pass 7 uses mask 7 % 3 = 1, row 549 uses
    // mask row 5 and row 2000 uses row 368.
    for (int pass : {0, 1, 2, 3, 4, 7}) {
        for (int row : {0, 5, 543, 544, 549, 2000}) {
            // The filler shows that Apply overwrites the target instead of merging into it.
            std::vector<uint8_t> dst(stride, 0x5A);
            f->Apply(src.data(), dst.data(), pass, row, stride);
            const uint8_t* mask = filtrate->Mask(pass % 3) + static_cast<size_t>(row % 544) * stride;
            for (int b = 0; b < stride; ++b) ASSERT_EQ(dst[b], src[b] & mask[b]) << "pass " << pass << " row " << row;
        }
    }
    // In place, and a byte count above the stride leaves no stale bytes behind.
    auto buf = RandomBytes(stride + 8, 2);
    const auto copy = buf;
    f->Apply(buf.data(), buf.data(), 1, 3, stride + 8);
    const uint8_t* mask = filtrate->Mask(1) + 3 * stride;
    for (int b = 0; b < stride; ++b) EXPECT_EQ(buf[b], copy[b] & mask[b]);
    for (int b = stride; b < stride + 8; ++b) EXPECT_EQ(buf[b], 0);
}

// Channels 0 to 3 form one group and 4 to 7 the other; the first and last channel stand for each
// group.
TEST(PassFilter, ChannelsOfAGroupShareTheirMasks) {
    const int width = 300;
    auto c0 = MakeFilter(4, 0, width), c3 = MakeFilter(4, 3, width);
    auto c4 = MakeFilter(4, 4, width), c7 = MakeFilter(4, 7, width);
    auto mask = [](const std::unique_ptr<I_Filtrate>& f, int j) {
        auto* m = dynamic_cast<Filtrate*>(f.get());
        return std::vector<uint8_t>(m->Mask(j), m->Mask(j) + m->MaskBytes());
    };
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(mask(c0, j), mask(c3, j));
        EXPECT_EQ(mask(c4, j), mask(c7, j));
        EXPECT_NE(mask(c0, j), mask(c4, j));
    }
}

TEST(PassFilter, OnePassCopiesAndNeedsNoTable) {
    FreeThresholdTable();
    PassFilterError error = PassFilterError::NoMemory;
    auto f = CreatePassFilter(1, 0, 2, 100, 1, "/nonexistent/", &error);
    ASSERT_TRUE(f);
    EXPECT_EQ(error, PassFilterError::None);
    EXPECT_EQ(dynamic_cast<PureCpy*>(f.get()) != nullptr, true);
    EXPECT_FALSE(IsThresholdTableLoaded());
    // 28 bytes is the stride of 100 two-bit pixels: 200 bits round up to seven 32-bit words. Pass
    // 5 and row 900 must not affect the copy.
    const auto src = RandomBytes(28, 3);
    std::vector<uint8_t> dst(28);
    f->Apply(src.data(), dst.data(), 5, 900, 28);
    EXPECT_EQ(dst, src);
}

TEST(PassFilter, RefusesPassCountsOutsideTheMasks) {
    // With a table loaded, the pass count is the reason left for a refusal.
    testutil::UseRepoTable(2, 28, 100);
    for (int passes : {0, -1, 9, 16}) {
        PassFilterError error = PassFilterError::None;
        EXPECT_FALSE(CreatePassFilter(passes, 0, 2, 100, 1, "/nonexistent/", &error)) << passes;
        EXPECT_EQ(error, PassFilterError::BadPassCount) << passes;
    }
    EXPECT_STRNE(PassFilterErrorText(PassFilterError::BadPassCount), "");
}

TEST(PassFilter, RefusesMasksFromATableThatDidNotLoad) {
    FreeThresholdTable();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("prn2_filter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // filter looks for it.
    std::ofstream(dir / "Ui.dll") << "not a table";
    PassFilterError error = PassFilterError::None;
    EXPECT_FALSE(CreatePassFilter(2, 0, 2, 100, 1, dir.string() + "/", &error));
    EXPECT_EQ(error, PassFilterError::TableNotLoaded);
    fs::remove_all(dir);
    FreeThresholdTable();
}

TEST(ThresHold, GeometryAndTableIndexRounding) {
    struct Case {
        uint8_t bpp;
        int width, stride;
    };
    // Strides round up to whole 32-bit words: 545 pixels of 2 bits are 1090 bits, which take 35
    // words or 140 bytes.
    for (const Case& c : {Case{2, 1, 4}, Case{2, 16, 4}, Case{2, 17, 8}, Case{1, 100, 16}, Case{2, 545, 140}, Case{1, 32, 4}}) {
        testutil::UseRepoTable(c.bpp, 4, 4);
        ThresHold th(c.bpp, 544, c.width, "/nonexistent/");
        EXPECT_EQ(th.Stride(), c.stride) << c.width;
        EXPECT_EQ(th.MaskBytes(), c.stride * 544) << c.width;
        EXPECT_TRUE(th.TableLoaded());
        EXPECT_EQ(GetScreenGeometry().bytesPerLine, static_cast<uint32_t>(c.stride));  // recorded for the builders
    }
    ThresHold th(2, 544, 300, "/nonexistent/");
    std::vector<uint8_t> a(th.Stride()), b(th.Stride());
    // The index rounds down to a multiple of four, so 4 to 7 must all read table 4.
    for (int table : {4, 5, 6, 7}) {
        th.RowBelow(20000, 9, table, a.data());
        ThresholdRowBelow(20000, 9, 4, b.data());
        EXPECT_EQ(a, b) << table;
        std::fill(a.begin(), a.end(), 0);
        std::fill(b.begin(), b.end(), 0);
        th.RowInRange(100, 30000, 9, table, a.data());
        ThresholdRowInRange(100, 30000, 9, 4, b.data());
        EXPECT_EQ(a, b) << table;
    }
}

// A call raises the shift when the call before it had set the flag. The first set flag (i = 2)
// therefore leaves it at 0, and the call that clears the flag (i = 5) still takes it from 2 to 3.
TEST(PassFilter, DrainShiftGrowsFromTheSecondDrainedPass) {
    PureCpy f;
    const bool flags[] = {false, false, true, true, true, false};
    const int shifts[] = {0, 0, 0, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        f.SetDrainFlag(flags[i]);
        EXPECT_EQ(f.drainShift, shifts[i]) << i;
    }
    f.SetBufferCount(7);
    EXPECT_EQ(f.bufferCount, 7);
}

}  // namespace
