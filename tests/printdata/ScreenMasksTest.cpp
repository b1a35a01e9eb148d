/*
 * Splits nIn input lines of 2-bit pixels into nOut output lines through masks built from a
 * threshold table, and checks that dots are neither lost nor doubled. BuildScreenMasks reads the
 * geometry from a PRN header that WritePrn puts into a temporary directory; ApplyScreenMasks then
 * uses the masks it left. Both the masks and the threshold table outlive a single call and are
 * shared by the process, so a test loads the table first, builds next and applies last, and
 * TearDown frees the masks. Random lines come from fixed seeds, which makes a failure repeatable.
 */
#include "printdata/ScreenMasks.h"

#include "printdata/PrnHeader.h"
#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testutil::PixelAt;

class ScreenMasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory.
        dir_ = fs::temp_directory_path() / ("prn2_split_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The masks are not part of the fixture and would otherwise still be there in the next
        // test.
        FreeScreenMasks(kScreenMaskChannels);
        fs::remove_all(dir_);
    }
    // A PRN file that holds only its header.
    std::string WritePrn(uint32_t width, uint32_t channels, uint32_t yDpi, uint32_t bpl, bool legacy = false) {
        // Starts from zeros, so a word that is not stored below reads as 0.
        uint8_t h[kPrnHeaderSize] = {};
        // Both layouts carry the same values at different offsets: the width is at byte 20 in the
        // legacy layout and at byte 8 in the other.
        if (legacy) {
            PrnStoreLe32(h, kPrnMagicFyft);
            PrnStoreLe32(h + 4, 720);
            PrnStoreLe32(h + 8, yDpi);
            PrnStoreLe32(h + 12, bpl);
            PrnStoreLe32(h + 16, 10);
            PrnStoreLe32(h + 20, width);
            PrnStoreLe32(h + 28, channels);
            PrnStoreLe32(h + 32, 2);
        } else {
            PrnStoreLe32(h, kPrnMagicVKDR);
            PrnStoreLe32(h + 8, width);
            PrnStoreLe32(h + 12, 10);
            PrnStoreLe32(h + 16, channels);
            PrnStoreLe32(h + 20, 2);
            PrnStoreLe32(h + 24, 720);
            PrnStoreLe32(h + 28, yDpi);
            PrnStoreLe32(h + 36, bpl);
        }
        const std::string path = (dir_ / "job.prn").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the caller opens it. Each call replaces the file of the one before.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
        return path;
    }
    fs::path dir_;
};

std::vector<uint8_t> RandomLines(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Counts inked pixels whatever their value, so 1, 2 and 3 each count once.
int Dots(const uint8_t* p, int pixels) {
    int n = 0;
    for (int x = 0; x < pixels; ++x) n += PixelAt(p, x, 2) != 0;
    return n;
}

TEST_F(ScreenMasksTest, EveryInputDotLandsInExactlyOneOutputLine) {
    ASSERT_TRUE(testutil::UseRepoTable(2, 16, 64));  // the builds below set their own geometry
    for (uint32_t width : {100u, 544u, 1000u}) {
        const uint32_t bpl = testutil::Stride(width, 2);
        const uint32_t channels = 4;
        for (int nIn = 1; nIn <= 4; ++nIn) {
            // Starts at nIn because with fewer outputs than inputs dots of two lines could share a
            // pixel, and the total count would drop.
            for (int nOut = nIn; nOut <= 8; ++nOut) {
                // A resolution of 600 * nIn against 600 gives nIn input lines. The directory does
                // not exist, so the build has to manage with the table that is already loaded.
                ASSERT_TRUE(BuildScreenMasks(WritePrn(width, channels, 600 * nIn, bpl), 600, "/nonexistent/", nOut, true))
                    << nIn << " -> " << nOut;
                // The masks repeat after 544 groups: 544 uses block 0 again and 1000 uses block
                // 456.
                for (int group : {0, 1, 543, 544, 1000}) {
                    const auto in = RandomLines(static_cast<size_t>(nIn) * channels * bpl, nIn * 100 + nOut + group);
                    // Each input line on its own: its dots are spread over the outputs without loss.
                    for (int g = 0; g < nIn; ++g) {
                        // Only the lines of input g are inked, so a dot found in the output can be
                        // traced to one source line.
                        std::vector<uint8_t> single(in.size(), 0);
                        std::copy_n(in.begin() + static_cast<size_t>(g) * channels * bpl, channels * bpl,
                                    single.begin() + static_cast<size_t>(g) * channels * bpl);
                        // Every pixel of 0xEE is inked, so output that is not cleared first shows
                        // up as extra hits.
                        std::vector<uint8_t> out(static_cast<size_t>(nOut) * channels * bpl, 0xEE);
                        ApplyScreenMasks(single.data(), out.data(), bpl, channels, nIn, nOut, group);
                        for (uint32_t ch = 0; ch < channels; ++ch) {
                            const uint8_t* src = in.data() + (static_cast<size_t>(g) * channels + ch) * bpl;
                            for (uint32_t x = 0; x < width; ++x) {
                                int hits = 0;
                                for (int r = 0; r < nOut; ++r) {
                                    const unsigned v = PixelAt(out.data() + (static_cast<size_t>(r) * channels + ch) * bpl, x, 2);
                                    if (v) {
                                        ++hits;
                                        // A dot changes its line but keeps its drop value.
                                        ASSERT_EQ(v, PixelAt(src, x, 2));
                                    }
                                }
                                // An inked pixel must turn up in exactly one output line and an
                                // empty pixel in none.
                                ASSERT_EQ(hits, PixelAt(src, x, 2) ? 1 : 0)
                                    << nIn << "->" << nOut << " width " << width << " x " << x;
                            }
                        }
                    }
                    // All input lines together: the dot count is kept.
                    std::vector<uint8_t> out(static_cast<size_t>(nOut) * channels * bpl);
                    ApplyScreenMasks(in.data(), out.data(), bpl, channels, nIn, nOut, group);
                    int before = 0, after = 0;
                    for (size_t line = 0; line < static_cast<size_t>(nIn) * channels; ++line)
                        before += Dots(in.data() + line * bpl, width);
                    for (size_t line = 0; line < static_cast<size_t>(nOut) * channels; ++line)
                        after += Dots(out.data() + line * bpl, width);
                    // Equal totals also mean that dots of different input lines never met on one
                    // output pixel.
                    ASSERT_EQ(before, after) << nIn << "->" << nOut;
                }
                FreeScreenMasks(channels);
            }
        }
    }
}

TEST_F(ScreenMasksTest, MaskRowsFollowTheThresholdOfTheChannelPlane) {
    const uint32_t width = 600, bpl = testutil::Stride(width, 2);
    ASSERT_TRUE(testutil::UseRepoTable(2, bpl, width));
    ASSERT_TRUE(BuildScreenMasks(WritePrn(width, 2, 1200, bpl), 600, "/nonexistent/", 3, false));
    const int nIn = 2, nOut = 3;
    for (int ch = 0; ch < 2; ++ch) {
        const auto& masks = ScreenMaskBytes(ch);
        // One mask row for each combination of 544 threshold rows, input lines and output lines.
        ASSERT_EQ(masks.size(), static_cast<size_t>(nOut) * bpl * nIn * 544);
        for (int j : {0, 77, 543}) {
            for (int g = 0; g < nIn; ++g) {
                for (uint32_t x = 0; x < width; ++x) {
                    // With three outputs a step is 65536 / 3 = 21845. A threshold of 30000 gives
                    // 1, so input 0 goes to output 1 and input 1 to output 2. The modulo is needed
                    // even for input 0, because 65535 / 21845 is 3.
                    const int expected = (ThresholdAt(ch + 8, j, x) / (65536 / nOut) + g) % nOut;
                    for (int r = 0; r < nOut; ++r) {
                        // Rows are ordered by threshold row, then input, then output: j = 543, g =
                        // 1, r = 2 is row 3263, the last of 3264.
                        const uint8_t* row = masks.data() + ((static_cast<size_t>(j) * nIn + g) * nOut + r) * bpl;
                        // The owning row holds 3, both bits set, so an AND lets any drop value
                        // through; the other rows hold 0.
                        ASSERT_EQ(PixelAt(row, x, 2), r == expected ? 3u : 0u) << "ch " << ch << " j " << j << " x " << x;
                    }
                }
                // Bytes past the width stay zero.
                for (int r = 0; r < nOut; ++r) {
                    const uint8_t* row = masks.data() + ((static_cast<size_t>(j) * nIn + g) * nOut + r) * bpl;
                    // Rounds up to whole bytes: 600 pixels fill bytes 0 to 149.
                    for (uint32_t b = (width + 3) / 4; b < bpl; ++b) ASSERT_EQ(row[b], 0);
                }
            }
        }
    }
}

TEST_F(ScreenMasksTest, OneOutputLineIsTheOrOfTheInputs) {
    const uint32_t width = 64, bpl = 16, channels = 4;
    ASSERT_TRUE(testutil::UseRepoTable(2, bpl, width));
    // 1800 against 600 gives three inputs. This build also reads the legacy header layout.
    ASSERT_TRUE(BuildScreenMasks(WritePrn(width, channels, 1800, bpl, true), 600, "/nonexistent/", 1, false));
    const auto in = RandomLines(3 * channels * bpl, 9);
    std::vector<uint8_t> out(channels * bpl);
    ApplyScreenMasks(in.data(), out.data(), bpl, channels, 3, 1, 5);
    // The lines of two inputs lie channels * bpl = 64 bytes apart, so output byte 0 combines input
    // bytes 0, 64 and 128.
    for (size_t b = 0; b < channels * bpl; ++b)
        EXPECT_EQ(out[b], in[b] | in[channels * bpl + b] | in[2 * channels * bpl + b]) << b;
}

TEST_F(ScreenMasksTest, FifthChannelIsNotSplitUnderFillFifth) {
    const uint32_t width = 64, bpl = 16;
    for (uint32_t channels : {4u, 5u, 6u}) {
        ASSERT_TRUE(testutil::UseRepoTable(2, bpl, width));
        ASSERT_TRUE(BuildScreenMasks(WritePrn(width, channels, 1200, bpl), 600, "/nonexistent/", 3, true));
        const auto in = RandomLines(2 * channels * bpl, channels);
        std::vector<uint8_t> out(3 * channels * bpl);
        ApplyScreenMasks(in.data(), out.data(), bpl, channels, 2, 3, 0);
        bool allOr = true;
        for (int r = 0; r < 3; ++r)
            for (size_t b = 0; b < bpl; ++b)
                allOr &= out[(r * channels + 4 % channels) * bpl + b] ==
                         (in[(4 % channels) * bpl + b] | in[(channels + 4 % channels) * bpl + b]);
        // Only with exactly five channels does each output line get the OR of both inputs; with
        // four or six the channel looked at is split by the masks.
        EXPECT_EQ(allOr, channels == 5) << channels << " channels";
        FreeScreenMasks(channels);
    }
}

TEST_F(ScreenMasksTest, LineLengthNotAMultipleOfFourKeepsEveryDot) {
    // Whole 4-byte words cover bytes 0 to 7 of a line; pixels 32 to 37 lie in the two bytes left
    // over.
    const uint32_t width = 38, bpl = 10, channels = 2;
    ASSERT_TRUE(testutil::UseRepoTable(2, bpl, width));
    ASSERT_TRUE(BuildScreenMasks(WritePrn(width, channels, 1200, bpl), 600, "/nonexistent/", 2, false));
    const auto in = RandomLines(2 * channels * bpl, 4);
    std::vector<uint8_t> out(2 * channels * bpl);
    ApplyScreenMasks(in.data(), out.data(), bpl, channels, 2, 2, 3);
    int before = 0, after = 0;
    for (size_t line = 0; line < 2 * channels; ++line) {
        // Only the 38 pixels of the width are counted, since the random input also inks the two
        // pixels after them.
        before += Dots(in.data() + line * bpl, width);
        after += Dots(out.data() + line * bpl, width);
    }
    EXPECT_EQ(before, after);
}

TEST_F(ScreenMasksTest, RefusedBuilds) {
    const uint32_t bpl = 16;
    ASSERT_TRUE(testutil::UseRepoTable(2, bpl, 64));
    EXPECT_FALSE(BuildScreenMasks((dir_ / "missing.prn").string(), 600, "/nonexistent/", 2, false));
    EXPECT_FALSE(BuildScreenMasks(WritePrn(64, 4, 600 * 9, bpl), 600, "/nonexistent/", 8, false));  // 72 rows a block
    EXPECT_FALSE(BuildScreenMasks(WritePrn(64, 4, 300, bpl), 600, "/nonexistent/", 2, false));      // n_in 0
    EXPECT_FALSE(BuildScreenMasks(WritePrn(64, 81, 1200, bpl), 600, "/nonexistent/", 2, false));
    {
        // Starts with neither of the two magics that WritePrn uses.
        std::ofstream(dir_ / "odd.prn", std::ios::binary) << std::string(84, 'x');
        EXPECT_FALSE(BuildScreenMasks((dir_ / "odd.prn").string(), 600, "/nonexistent/", 2, false));
    }
    // A table that did not load would put every dot into one line: refused.
    FreeThresholdTable();
    std::ofstream(dir_ / "Ui.dll") << "damaged";
    EXPECT_FALSE(BuildScreenMasks(WritePrn(64, 4, 1200, bpl), 600, dir_.string() + "/", 2, false));
    // Leaves no table state from the failed load to the tests that follow.
    FreeThresholdTable();
}

TEST_F(ScreenMasksTest, MasksOfAnotherSplitLeaveTheOutputEmpty) {
    const uint32_t width = 64, bpl = 16, channels = 1;
    ASSERT_TRUE(testutil::UseRepoTable(2, bpl, width));
    ASSERT_TRUE(BuildScreenMasks(WritePrn(width, channels, 1200, bpl), 600, "/nonexistent/", 2, false));
    const auto in = RandomLines(3 * bpl, 1);
    std::vector<uint8_t> out(4 * bpl, 0x77);
    // The masks hold 2 x 2 rows a block and the call asks for 3 x 4. It still succeeds, but clears
    // the output instead of reading rows of the wrong layout.
    EXPECT_TRUE(ApplyScreenMasks(in.data(), out.data(), bpl, channels, 3, 4, 0));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ScreenMasksTest, ApplyRefusesSplitsPastEightLines) {
    const uint32_t bpl = 16, channels = 1;
    std::vector<uint8_t> in(9 * bpl, 0xFF), out(9 * bpl, 0x77);
    EXPECT_FALSE(ApplyScreenMasks(in.data(), out.data(), bpl, channels, 9, 2, 0));
    EXPECT_FALSE(ApplyScreenMasks(in.data(), out.data(), bpl, channels, 2, 9, 0));
    EXPECT_FALSE(ApplyScreenMasks(in.data(), out.data(), bpl, channels, 0, 2, 0));
    // A refusal leaves the output untouched, unlike the mismatch of splits above, which clears it.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0x77; }));
}

}  // namespace
