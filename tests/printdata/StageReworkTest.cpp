// The vectorised mask stages and bit copy give, on every path this machine runs (portable, SSE2,
// AVX2, AVX-512), the bytes of the routines they replaced, kept here verbatim as references.
#include "printdata/AndBytes.h"
#include "printdata/BandFrame.h"
#include "printdata/BitCopy.h"
#include "printdata/CpuFeatures.h"
#include "printdata/PrnHeader.h"
#include "printdata/ScreenMasks.h"
#include "printdata/ShuffleMasks.h"
#include "printdata/ThresholdTable.h"
#include "printdata/TransposeWorker.h"
#include "TestSimdLevel.h"
#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// --- former routines ---

namespace former {

// Replaces only the bits set in mask: 0xF0 with bits 0x0F and mask 0x3C becomes 0xCC.
void Merge(uint8_t* d, uint8_t bits, uint8_t mask) { *d = static_cast<uint8_t>((*d & ~mask) | (bits & mask)); }

// Returns count bits from the given offset, moved to the top of the byte; bits below them are
// leftovers that the caller masks away. Bytes 0x12 0x34 at offset 4 give 0x23 for eight bits. The
// second byte is read only when the span reaches into it, so the read never passes the end of the
// source.
uint8_t ReadBits(const uint8_t* s, int offset, int count) {
    const unsigned v = (unsigned{s[0]} << 8) | (offset + count > 8 ? s[1] : 0u);
    return static_cast<uint8_t>((v << offset) >> 8);
}

// Bits are numbered from the top: offset 2 and count 3 give 0x3F & 0xF8 = 0x38. Offset plus count
// must not exceed 8, or the left shift would be negative.
uint8_t SpanMask(int offset, int count) {
    return static_cast<uint8_t>((0xFFu >> offset) & (0xFFu << (8 - offset - count)));
}

// Copies n bits between two bit positions, counted from the top bit of byte 0, and keeps the
// destination bits on either side of the span. The destination is first brought to a byte
// boundary, then filled by whole bytes, and the last partial byte is merged.
void BitCopy(const uint8_t* src, int64_t srcBit, uint8_t* dst, int64_t dstBit, int64_t n) {
    if (n <= 0) return;
    const uint8_t* s = src + (srcBit >> 3);
    uint8_t* d = dst + (dstBit >> 3);
    int so = static_cast<int>(srcBit & 7);
    const int dOff = static_cast<int>(dstBit & 7);
    // With equal offsets no shifting is needed: whole bytes are moved and only the two ends are
    // merged.
    if (so == dOff) {
        // A span inside one byte is finished here; the step below would write on to the end of
        // that byte.
        if (dOff + n <= 8) {
            Merge(d, *s, SpanMask(dOff, static_cast<int>(n)));
            return;
        }
        if (dOff) {
            Merge(d, *s, SpanMask(dOff, 8 - dOff));
            ++s;
            ++d;
            n -= 8 - dOff;
        }
        std::memmove(d, s, static_cast<size_t>(n >> 3));
        const int rest = static_cast<int>(n & 7);
        // The byte after the whole ones is touched only if bits remain, so an exact fit does not
        // read past the source.
        if (rest) Merge(d + (n >> 3), s[n >> 3], SpanMask(0, rest));
        return;
    }
    if (dOff) {
        // Bits needed to fill the first destination byte, or all of them if the span ends sooner.
        const int lead = static_cast<int>(n < 8 - dOff ? n : 8 - dOff);
        // ReadBits returns the bits at the top of the byte, so they are shifted down to the
        // destination offset.
        Merge(d, static_cast<uint8_t>(ReadBits(s, so, lead) >> dOff), SpanMask(dOff, lead));
        n -= lead;
        ++d;
        so += lead;
        // The source offset can pass a byte end: offset 5 plus a lead of 6 is 11, which is one
        // byte on and offset 3.
        s += so >> 3;
        so &= 7;
        if (n == 0) return;
    }
    // The offset is now 1 to 7, because source and destination were not aligned alike. Four bytes
    // shifted by at most 7 still hold 25 valid bits, enough for three bytes, and the fourth byte
    // is always partly needed.
    while (n >= 24) {
        const uint32_t v = ((uint32_t{s[0]} << 24) | (uint32_t{s[1]} << 16) | (uint32_t{s[2]} << 8) | s[3]) << so;
        d[0] = static_cast<uint8_t>(v >> 24);
        d[1] = static_cast<uint8_t>(v >> 16);
        d[2] = static_cast<uint8_t>(v >> 8);
        s += 3;
        d += 3;
        n -= 24;
    }
    // At most two whole bytes are left for this loop.
    while (n >= 8) {
        *d++ = ReadBits(s++, so, 8);
        n -= 8;
    }
    if (n) Merge(d, ReadBits(s, so, static_cast<int>(n)), SpanMask(0, static_cast<int>(n)));
}

// The former apply, reading the masks through ScreenMaskBytes (built for nIn x nOut and bpl).
void ApplyScreenMasks(const uint8_t* in, uint8_t* out, uint32_t bytesPerLine, uint32_t channels, int32_t nIn,
                      int32_t nOut, int32_t group) {
    const size_t bpl = bytesPerLine;
    // The masked inputs are OR-ed in below, so the output has to start from zero.
    std::memset(out, 0, static_cast<size_t>(nOut) * channels * bpl);
    // The double modulo also brings negative groups into range: -1 becomes 543 and 544 becomes 0.
    const int block = ((group % kThresholdPeriod) + kThresholdPeriod) % kThresholdPeriod;
    const size_t words = bpl / 4;
    for (uint32_t ch = 0; ch < channels && ch < static_cast<uint32_t>(kScreenMaskChannels); ++ch) {
        const std::vector<uint8_t>& bytes = ScreenMaskBytes(static_cast<int>(ch));
        // A channel without masks keeps its zeroed lines.
        if (bytes.empty()) continue;
        // A block holds one row for each pair of input and output: six rows for two inputs and
        // three outputs.
        const uint8_t* masks = bytes.data() + static_cast<size_t>(block) * nIn * nOut * bpl;
        for (int r = 0; r < nOut; ++r) {
            // The lines of all channels lie together for each output, so the next line of the same
            // channel is channels * bpl bytes on.
            uint8_t* dst = out + (static_cast<size_t>(r) * channels + ch) * bpl;
            for (int g = 0; g < nIn; ++g) {
                const uint8_t* src = in + (static_cast<size_t>(g) * channels + ch) * bpl;
                const uint8_t* mask = masks + (static_cast<size_t>(g) * nOut + r) * bpl;
                for (size_t w = 0; w < words; ++w) {
                    uint32_t a, m, o;
                    // Copies through locals, since a line length such as 250 leaves the rows off
                    // the 4-byte grid.
                    std::memcpy(&a, src + 4 * w, 4);
                    std::memcpy(&m, mask + 4 * w, 4);
                    std::memcpy(&o, dst + 4 * w, 4);
                    o |= a & m;
                    std::memcpy(dst + 4 * w, &o, 4);
                }
                // The bytes after the last whole word: for 250 bytes, the two after 62 words.
                for (size_t i = words * 4; i < bpl; ++i) dst[i] |= static_cast<uint8_t>(src[i] & mask[i]);
            }
        }
    }
}

// Folds both bits of a pixel into the lower one and counts: 0xC6 holds the pixels 3, 0, 1, 2, so
// the result is 3.
int ByteDrops(uint8_t b) { return std::popcount(static_cast<unsigned>((b | (b >> 1)) & 0x55)); }

void ShufflePassRows(uint8_t* const* rows, ShuffleScratch& scratch, const ShuffleMaskSets& sets, int32_t n,
                     int32_t colour, int32_t group, int32_t length, int32_t limit) {
    if (n < 2 || n > kShuffleMaxPasses || static_cast<int32_t>(sets.size()) < n || length <= 0) return;
    // Recovers the line length from the size of a set, which holds n sub-masks for four colours
    // and all threshold rows.
    const size_t bpl = sets[0].size() / (static_cast<size_t>(n) * 4 * kThresholdPeriod);
    const int plane = ((colour % 4) + 4) % 4;
    std::vector<uint8_t>& copy = scratch[plane];
    // Rows longer than the masks are handled only as far as the masks reach.
    const size_t len = static_cast<size_t>(length) < bpl ? static_cast<size_t>(length) : bpl;
    // The scratch plane has to hold all n rows, as they are copied one after the other below.
    if (len == 0 || copy.size() < len * n) return;
    // All rows are copied before any is written, because each target row draws on every source
    // row.
    for (int s = 0; s < n; ++s) std::memcpy(copy.data() + s * len, rows[s], len);
    const size_t j = static_cast<size_t>(((group % kThresholdPeriod) + kThresholdPeriod) % kThresholdPeriod);
    // Mask of the pixels that target row l takes from source row s.
    auto mask = [&](int l, int s) {
        return sets[l].data() + ((static_cast<size_t>(plane) * n + s) * kThresholdPeriod + j) * bpl;
    };
    const size_t words = len / 8;
    for (size_t w = 0; w < words; ++w) {
        int total = 0;
        for (int s = 0; s < n; ++s) total += CountDrops32(copy.data() + s * len + 8 * w);
        // A word counts up to 32 * n drops, twice the usual limit of n * 16. With n = 4 and limit
        // 64, only 128 drops keep it; with limit 0 every word is kept.
        if (total >= 2 * limit) continue;
        for (int l = 0; l < n; ++l) {
            uint64_t out = 0;
            for (int s = 0; s < n; ++s) {
                uint64_t a, m;
                std::memcpy(&a, copy.data() + s * len + 8 * w, 8);
                std::memcpy(&m, mask(l, s) + 8 * w, 8);
                out |= a & m;
            }
            std::memcpy(rows[l] + 8 * w, &out, 8);
        }
    }
    for (size_t b = words * 8; b < len; ++b) {
        int total = 0;
        for (int s = 0; s < n; ++s) total += ByteDrops(copy[s * len + b]);
        // A byte has an eighth of a word's pixels, hence 2 * limit / 8. The division rounds down,
        // so for n = 4 a limit of 65 still gives 16 and keeps a full tail byte, although a full
        // word no longer stays.
        if (total >= limit / 4) continue;
        for (int l = 0; l < n; ++l) {
            uint8_t out = 0;
            for (int s = 0; s < n; ++s) out |= static_cast<uint8_t>(copy[s * len + b] & mask(l, s)[b]);
            rows[l][b] = out;
        }
    }
}

}  // namespace former

// --- comparisons ---

const SimdLevel kLevels[] = {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512};

const char* LevelName(SimdLevel level) {
    switch (level) {
    case SimdLevel::Portable: return "portable";
    case SimdLevel::Sse2: return "SSE2";
    case SimdLevel::Avx2: return "AVX2";
    case SimdLevel::Avx512: return "AVX-512";
    }
    // Reached only by a value outside the four levels; the name serves failure messages.
    return "?";
}

// Restores the level in the destructor, because a failed ASSERT returns from the test at once and
// would leave the limit to the tests after it.
struct LevelGuard {
    ~LevelGuard() { LimitSimdLevelForTest(TestBaseLevel()); }
};

std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Both routines get the same source and the same prefilled destination, and the whole buffers are
// compared, so a bit changed outside the span fails as well.
TEST(StageRework, BitCopyGivesTheFormerBytesOnEveryPath) {
    LevelGuard guard;
    std::mt19937 rng(11);
    for (SimdLevel level : kLevels) {
        LimitSimdLevelForTest(level);
        for (int trial = 0; trial < 3000; ++trial) {
            const int64_t srcBit = rng() % 64, dstBit = rng() % 64;
            // The first 2000 trials stay below 600 bits, where the partial bytes at the ends weigh
            // most; the rest run to 8999 bits and reach the loops for long spans.
            const int64_t n = trial < 2000 ? rng() % 600 : rng() % 9000;
            const auto src = RandomBytes(static_cast<size_t>((srcBit + n) / 8 + 2), rng);
            auto dst = RandomBytes(static_cast<size_t>((dstBit + n) / 8 + 2), rng);
            // Copied before either call, so that both start from the same random bytes.
            auto expected = dst;
            former::BitCopy(src.data(), srcBit, expected.data(), dstBit, n);
            BitCopy(src.data(), srcBit, dst.data(), dstBit, n);
            ASSERT_EQ(expected, dst) << LevelName(level) << ": src bit " << srcBit << " dst bit " << dstBit
                                     << " n " << n;
        }
    }
}

TEST(StageRework, AndBytesGivesTheBytesOfAPlainLoopOnEveryPath) {
    LevelGuard guard;
    std::mt19937 rng(13);
    for (SimdLevel level : kLevels) {
        LimitSimdLevelForTest(level);
        // Empty, shorter than a word, and just below, at and above 64 bytes, then longer runs with
        // a remainder.
        for (size_t n : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 200u, 2500u}) {
            // An offset of 3 starts all three buffers off any vector boundary.
            for (size_t offset : {0u, 3u}) {
                const auto src = RandomBytes(n + offset, rng), mask = RandomBytes(n + offset, rng);
                // One byte more than is written, so a store past the end shows in the comparison.
                auto dst = RandomBytes(n + offset + 1, rng);
                auto expected = dst;
                for (size_t i = 0; i < n; ++i) expected[offset + i] = src[offset + i] & mask[offset + i];
                AndBytes(src.data() + offset, dst.data() + offset, mask.data() + offset, n);
                ASSERT_EQ(expected, dst) << LevelName(level) << ": n " << n << " offset " << offset;
                // In place, as the pass masks use it.
                auto inPlace = src;
                AndBytes(inPlace.data() + offset, inPlace.data() + offset, mask.data() + offset, n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(inPlace[offset + i], src[offset + i] & mask[offset + i]) << LevelName(level) << " " << n;
            }
        }
    }
}

class ScreenMasksRework : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() / ("stage_rework_" + std::to_string(::getpid()) + ".prn"))
                    .string();
    }
    void TearDown() override {
        // Masks are shared by the process and must not reach the next test.
        FreeScreenMasks(kScreenMaskChannels);
        std::remove(path_.c_str());
    }
    // Writes a header with these sizes and builds masks for yDpi / 600 input lines and nOut output
    // lines. The threshold table must already be loaded for the same bpl and width.
    bool Build(uint32_t width, uint32_t channels, uint32_t yDpi, uint32_t bpl, int nOut) {
        uint8_t h[kPrnHeaderSize] = {};
        PrnStoreLe32(h, kPrnMagicVKDR);
        PrnStoreLe32(h + 8, width);
        PrnStoreLe32(h + 12, 10);
        PrnStoreLe32(h + 16, channels);
        PrnStoreLe32(h + 20, 2);
        PrnStoreLe32(h + 24, 720);
        PrnStoreLe32(h + 28, yDpi);
        PrnStoreLe32(h + 36, bpl);
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
        return BuildScreenMasks(path_, 600, "", nOut, false);
    }
    std::string path_;
};

TEST_F(ScreenMasksRework, ApplyGivesTheFormerBytesOnEveryPath) {
    LevelGuard guard;
    std::mt19937 rng(5);
    struct Case {
        uint32_t width, bpl, channels, yDpi;
        int nOut;
    };
    // Lines of whole vectors, of a ragged tail, and shorter than one vector; 1 to 4 input lines.
    for (const Case c : {Case{2048, 512, 4, 1200, 3}, Case{1000, 250, 4, 1200, 3}, Case{124, 31, 6, 600, 2},
                         Case{600, 150, 4, 2400, 8}, Case{4096, 1030, 5, 1800, 4}}) {
        ASSERT_TRUE(testutil::UseRepoTable(2, c.bpl, c.width));
        ASSERT_TRUE(Build(c.width, c.channels, c.yDpi, c.bpl, c.nOut));
        // The same quotient the build takes from the header: 1800 gives three input lines. A
        // different value here would not match the masks.
        const int nIn = static_cast<int>(c.yDpi / 600);
        for (SimdLevel level : kLevels) {
            LimitSimdLevelForTest(level);
            for (int group : {0, 1, 543, 544, 1000}) {
                const auto in = RandomBytes(size_t{c.bpl} * c.channels * nIn, rng);
                // Starts from random bytes in both outputs, so a path that does not clear its
                // output is caught.
                auto out = RandomBytes(size_t{c.bpl} * c.channels * c.nOut, rng);
                auto expected = out;
                // Both routines read the masks of the one build above, so a difference can only
                // come from applying them.
                former::ApplyScreenMasks(in.data(), expected.data(), c.bpl, c.channels, nIn, c.nOut, group);
                ASSERT_TRUE(ApplyScreenMasks(in.data(), out.data(), c.bpl, c.channels, nIn, c.nOut, group));
                ASSERT_EQ(expected, out) << LevelName(level) << ": bpl " << c.bpl << " group " << group;
            }
        }
        FreeScreenMasks(kScreenMaskChannels);
    }
}

TEST(ShuffleRework, ShuffleGivesTheFormerBytesOnEveryPath) {
    LevelGuard guard;
    std::mt19937 rng(9);
    constexpr uint32_t kBpl = 1000;  // 4000 pixels
    ASSERT_TRUE(testutil::UseRepoTable(2, kBpl, kBpl * 4));
    for (int n = 2; n <= 8; ++n) {
        ShuffleScratch scratch;
        ShuffleMaskSets sets;
        ASSERT_TRUE(BuildShuffleMasks(n, scratch, sets));
        for (SimdLevel level : kLevels) {
            LimitSimdLevelForTest(level);
            // 1000 bytes are 125 words; 997 and 35 add tail bytes to whole words, and 5 is tail
            // only.
            for (int32_t length : {1000, 997, 96, 35, 5}) {
                for (int trial = 0; trial < 4; ++trial) {
                    // Sparse to solid rows, so words both stay and are shuffled.
                    const unsigned inkedPercent = 10 + 30 * static_cast<unsigned>(trial);
                    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(n), std::vector<uint8_t>(kBpl));
                    for (auto& r : rows)
                        for (auto& b : r)
                            for (int p = 0; p < 4; ++p)
                                if (rng() % 100 < inkedPercent) b |= static_cast<uint8_t>((1 + rng() % 3) << (2 * p));
                    // Groups run up to 1999 and so wrap past the 544 threshold rows.
                    const int group = static_cast<int>(rng() % 2000), colour = trial;
                    // Every word kept, words below a counted number of drops kept, a limit no word
                    // reaches, and only words inked in every pixel kept (the pass processor's limit,
                    // on the solid rows where such words are common).
                    const int counted = n * 16 - 1 - static_cast<int>(rng() % 7);
                    const int beyond = n * 16 + 1 + static_cast<int>(rng() % 4);
                    const std::vector<std::vector<int>> limitsOfTrial = {{0}, {counted}, {beyond, n * 16}, {n * 16, counted}};
                    const auto original = rows;
                    for (const int limit : limitsOfTrial[static_cast<size_t>(trial)]) {
                        // The shuffle works in place, so each limit starts again from the
                        // unshuffled rows. The pointers are collected after this, as the
                        // assignment may move the row storage.
                        rows = original;
                        auto expected = original;
                        std::vector<uint8_t*> a, e;
                        for (int s = 0; s < n; ++s) {
                            a.push_back(rows[static_cast<size_t>(s)].data());
                            e.push_back(expected[static_cast<size_t>(s)].data());
                        }
                        // The reference gets its own scratch, so neither run can pick up rows the
                        // other left there.
                        ShuffleScratch referenceScratch = scratch;
                        former::ShufflePassRows(e.data(), referenceScratch, sets, n, colour, group, length, limit);
                        ShufflePassRows(a.data(), scratch, sets, n, colour, group, length, limit);
                        ASSERT_EQ(expected, rows) << LevelName(level) << ": " << n << " passes, length " << length
                                                  << " limit " << limit;
                    }
                }
            }
        }
    }
}

// Allows GFNI again even when an assertion ends the test early.
struct GfniGuard {
    ~GfniGuard() { AllowGfniForTest(true); }
};

// A lowered level must turn GFNI off too: its path also needs AVX-512, which a lower limit stands
// for a CPU without. On a CPU with both it is on by default, so the paths below do run.
TEST(TransposeRework, GfniFollowsTheLevelLimit) {
    LevelGuard guard;
    GfniGuard gfniGuard;
#ifdef ZORVIK_X86_DISPATCH
    // Having the CPU features is not enough: the level in force must be AVX-512 too, and the limit
    // set for the whole test run can be lower.
    const bool cpu = __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx512vbmi")
                     && ActiveSimdLevel() == SimdLevel::Avx512;
    EXPECT_EQ(GfniActive(), cpu);
#endif
    for (SimdLevel level : {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2}) {
        LimitSimdLevelForTest(level);
        EXPECT_FALSE(GfniActive()) << LevelName(level);
    }
    // Raises the limit again, so that the switch below is the only thing holding GFNI back.
    LimitSimdLevelForTest(SimdLevel::Avx512);
    AllowGfniForTest(false);
    EXPECT_FALSE(GfniActive());
}

// The transposition's SIMD blocks against its byte-at-a-time path (the former routine's) at every
// level and with GFNI, on widths around one and two blocks and tiles, group counts beside whole
// tiles and octets, sparse and dense, both directions.
TEST(TransposeRework, EveryPathGivesTheSameStream) {
    LevelGuard guard;
    GfniGuard gfniGuard;
    std::mt19937 rng(21);
    struct Case {
        int rowBytes, rows, density;
    };
    struct Path {
        SimdLevel level;
        bool gfni;
        const char* name;
    };
    // The portable path comes first and serves as the reference. GFNI appears only with AVX-512,
    // the level it depends on.
    const Path paths[] = {{SimdLevel::Portable, false, "portable"}, {SimdLevel::Sse2, false, "SSE2"},
                          {SimdLevel::Avx2, false, "AVX2"},         {SimdLevel::Avx512, false, "AVX-512"},
                          {SimdLevel::Avx512, true, "GFNI"}};
    for (const Case c : {Case{32, 16, 100}, Case{48, 64, 100}, Case{95, 136, 60}, Case{160, 1040, 30},
                         Case{4096, 64, 100}, Case{200, 528, 3}, Case{128, 8 * (64 + 24 + 5), 50},
                         Case{64, 8 * 7, 100}, Case{192, 8 * 128, 100}}) {
        std::vector<uint8_t> head(static_cast<size_t>(c.rows) * c.rowBytes);
        // Density is the percentage of bytes that get a random value; the others are zero.
        for (auto& b : head) b = static_cast<int>(rng() % 100) < c.density ? static_cast<uint8_t>(rng()) : 0;
        for (int direction : {0, 1}) {
            std::vector<std::vector<uint8_t>> streams;
            for (const Path& path : paths) {
                LimitSimdLevelForTest(path.level);
                AllowGfniForTest(path.gfni);
                TransposeParams p;
                p.headData = head.data();
                p.rowCount = c.rows;
                // Each bit column of the head data becomes one stream row, which holds one bit for
                // each head row.
                p.bitCount = c.rowBytes * 8;
                // One byte more than the rows fill. It takes part in the comparison, so a path
                // that writes it differently from the portable one is found.
                p.streamRowBytes = c.rows / 8 + 1;
                p.rowBytes = c.rowBytes;
                p.direction = direction;
                streams.emplace_back(static_cast<size_t>(p.bitCount) * p.streamRowBytes, 0xA5);
                // Taken afresh for each path and used only until the worker returns; the next
                // emplace_back may move the vectors.
                p.stream = streams.back().data();
                TransposeWorker(p);
            }
            for (size_t k = 1; k < streams.size(); ++k)
                EXPECT_EQ(streams[0], streams[k]) << c.rowBytes << " bytes, " << c.rows << " rows, " << paths[k].name
                                                  << ", direction " << direction;
        }
    }
}

// Streaming stores for the stream rows change where the bytes go through, not the bytes: at every
// level, on stream rows on the 16-byte grid (so the tile rows really stream) and off it.
TEST(TransposeRework, StreamedRowsGiveTheSameStream) {
    LevelGuard guard;
    GfniGuard gfniGuard;
    // Keeps the AVX-512 level on its own path instead of the GFNI one.
    AllowGfniForTest(false);
    std::mt19937 rng(23);
    for (const int rowBytes : {64, 160, 333}) {
        for (const int rows : {8 * 64, 8 * (128 + 40)}) {
            // With 512 rows the stream rows are 64, 80 or 69 bytes long. The first two keep to a
            // 16-byte grid if the buffer starts on it; the third leaves it from the second row on.
            for (const int pad : {0, 16, 5}) {
                std::vector<uint8_t> head(static_cast<size_t>(rows) * rowBytes);
                for (auto& b : head) b = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
                for (int direction : {0, 1}) {
                    std::vector<uint8_t> expected;
                    for (SimdLevel level : kLevels) {
                        for (bool streamed : {false, true}) {
                            LimitSimdLevelForTest(level);
                            TransposeParams p;
                            p.headData = head.data();
                            p.rowCount = rows;
                            p.bitCount = rowBytes * 8;
                            p.streamRowBytes = rows / 8 + pad;
                            p.rowBytes = rowBytes;
                            p.direction = direction;
                            p.streamed = streamed;
                            // The filler shows in the padding of each stream row, so the
                            // comparison also covers bytes beyond the transposed data.
                            std::vector<uint8_t> stream(static_cast<size_t>(p.bitCount) * p.streamRowBytes, 0x5A);
                            p.stream = stream.data();
                            TransposeWorker(p);
                            // The portable run without streaming comes first and becomes the
                            // reference for the other seven.
                            if (expected.empty())
                                expected = stream;
                            else
                                ASSERT_EQ(expected, stream) << LevelName(level) << (streamed ? " streamed" : "") << ", "
                                                            << rowBytes << " bytes, " << rows << " rows, pad " << pad
                                                            << ", direction " << direction;
                        }
                    }
                }
            }
        }
    }
}

// The frame checksum (two's complement of the sum of the big-endian words before it) at every level
// against the plain word loop, on frames of the wire's length and others, bytes near 0xFF included
// (the vector paths sum the bytes of each place apart).
TEST(StageRework, FrameChecksumGivesThePlainSumOnEveryPath) {
    LevelGuard guard;
    std::mt19937 rng(29);
    for (const uint32_t length : {832u, 8u, 12u, 36u, 68u, 100u, 836u, 4112u, 4116u, 8000u}) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<uint8_t> record(BandFrame::kHeaderBytes + length);
            // Trial 0 is all 0xFF, which gives the largest byte sums a vector path has to carry;
            // trial 1 is all zero and the rest are random.
            for (auto& b : record) b = trial == 0 ? 0xFF : trial == 1 ? 0 : static_cast<uint8_t>(rng());
            uint32_t sum = 0;
            const uint8_t* frame = record.data() + BandFrame::kHeaderBytes;
            // Stops before the last word, which is where the checksum goes: at length 8 only the
            // first word is summed.
            for (uint32_t i = 0; i + 1 < length / 4; ++i)
                sum += (uint32_t{frame[4 * i]} << 24) | (uint32_t{frame[4 * i + 1]} << 16)
                       | (uint32_t{frame[4 * i + 2]} << 8) | uint32_t{frame[4 * i + 3]};
            auto expected = record;
            // Unsigned arithmetic wraps, so all words with the checksum add up to zero. Length 8
            // filled with 0xFF sums to 0xFFFFFFFF and gives a checksum of 1.
            const uint32_t check = 0u - sum;
            // The last word of the frame: for length 832 it starts 828 bytes after the header.
            const size_t at = BandFrame::kHeaderBytes + 4 * (length / 4 - 1);
            expected[at] = static_cast<uint8_t>(check >> 24);
            expected[at + 1] = static_cast<uint8_t>(check >> 16);
            expected[at + 2] = static_cast<uint8_t>(check >> 8);
            expected[at + 3] = static_cast<uint8_t>(check);
            for (SimdLevel level : kLevels) {
                LimitSimdLevelForTest(level);
                auto got = record;
                SetBandFrameChecksum(got.data(), length);
                // Compares the whole record, so the header and the summed words must come through
                // unchanged.
                ASSERT_EQ(expected, got) << LevelName(level) << ": length " << length << ", trial " << trial;
            }
        }
    }
}

}  // namespace
