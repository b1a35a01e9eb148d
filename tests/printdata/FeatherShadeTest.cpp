/*
 * Checks that FeatherShade splits the pixels of a seam between two passes so that the pair
 * together prints each one once. Tests that feather rows first install a threshold table, then set
 * the buffer count, and for stacked seams the head layout, before the feather call. The rows go in
 * fully inked, so a pixel taken out by a pass shows as cleared bits.
 */
#include "printdata/FeatherShade.h"

#include "Prn3Fixtures.h"
#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 64;      // pixels: 16 bytes, no padding
constexpr int kRowBytes = 16;

// A fixed integer hash with wrapping unsigned arithmetic, so the thresholds look random and spread
// over 16 bits but are the same on each run.
uint16_t Scattered(int r, int x)
{
    uint32_t v = static_cast<uint32_t>(r) * 2246822519u ^ static_cast<uint32_t>(x) * 3266489917u;
    v ^= v >> 15;
    v *= 0x27d4eb2fu;
    return static_cast<uint16_t>(v ^ (v >> 16));
}

// Row buffers of one channel, every pixel inked.
struct Buffers {
    // ptrs point into data. Moving a Buffers keeps them valid, as the moved vector keeps its
    // storage; the pointers of a copy would still lead into the original.
    Buffers(int count, int rows) : R(rows), data(static_cast<size_t>(count) * rows * kRowBytes, 0xFF)
    {
        for (int i = 0; i < count; ++i)
            ptrs.push_back(data.data() + static_cast<size_t>(i) * rows * kRowBytes);
    }
    // m counts rows across the buffers in sequence: with R = 50, row 53 is row 3 of ptrs[1].
    uint8_t* Row(int m) { return data.data() + static_cast<size_t>(m) * kRowBytes; }
    bool Full(int m)
    {
        for (int b = 0; b < kRowBytes; ++b)
            if (Row(m)[b] != 0xFF)
                return false;
        return true;
    }
    int R;
    std::vector<uint8_t> data;
    std::vector<uint8_t*> ptrs;
};

void UseScatteredTable()
{
    ASSERT_TRUE(testutil::UseTable(testutil::EncodeTable(Scattered), 2, kRowBytes, kWidth));
}

}  // namespace

TEST(FeatherShade, SeamRowsOfTwoPassesAreComplementary)
{
    UseScatteredTable();
    const int R = 50, passes = 2;
    for (int F : {1, 8, 100}) {
        // The used rows fill the end of K buffers. For F = 8, e is 108, K is 3 and h is 150 - 108
        // = 42, so they are rows 42 to 149.
        const int e = passes * R + F;
        const int K = (e + R - 1) / R;
        const int h = R * K - e;
        FeatherShade feather(2, kWidth, R, e, F, "");
        feather.SetBufferCount(K);
        Buffers early(K, R), late(K, R);
        const int v = 3;
        feather.FeatherSideBySide(early.ptrs.data(), 0, 0, 1, 1, v);
        feather.FeatherSideBySide(late.ptrs.data(), 0, 0, 1, 1, v + passes);
        // Two passes later the rows have moved by 2 * 50 = 100, so for F = 8 row 149 of the early
        // pass meets row 49 of the late one.
        for (int i = 0; i < F; ++i) {
            const uint8_t* lower = early.Row(h + e - 1 - i);  // last F used rows of pass v
            const uint8_t* upper = late.Row(h + F - 1 - i);   // first F used rows of the later pass
            for (int b = 0; b < kRowBytes; ++b) {
                ASSERT_EQ(lower[b] & upper[b], 0) << F << " " << i << " " << b;
                ASSERT_EQ(lower[b] | upper[b], 0xFF) << F << " " << i << " " << b;
            }
        }
        // Rows between the two zones keep every pixel.
        for (int m = h + F; m < h + e - F; ++m)
            ASSERT_TRUE(early.Full(m)) << F << " " << m;
    }
}

TEST(FeatherShade, OneSeamRowSplitsAtHalfTheRange)
{
    UseScatteredTable();
    FeatherShade feather(2, kWidth, 10, 21, 1, "");
    feather.BuildMasks(2, 123, 1, 0);
    feather.BuildMasks(2, 123, 1, 1);
    const uint8_t* lower = feather.MaskRow(2, 0, 0);
    const uint8_t* upper = feather.MaskRow(2, 1, 0);
    ASSERT_TRUE(lower && upper);
    for (int x = 0; x < kWidth; ++x) {
        // With one seam row the cut is 32767, half of 65535 rounded down: pixels up to it stay in
        // the lower mask and the others go to the upper.
        const bool keep = ThresholdAt(0, 123, x) <= 32767;
        const int bits = (lower[x / 4] >> (6 - 2 * (x % 4))) & 3;
        EXPECT_EQ(bits, keep ? 3 : 0) << x;
    }
    // The cast is needed: ~ works on int and would give a negative value that no byte equals.
    for (int b = 0; b < kRowBytes; ++b)
        EXPECT_EQ(upper[b], static_cast<uint8_t>(~lower[b]));
}

TEST(FeatherShade, NoFeatherRowsChangesNothing)
{
    UseScatteredTable();
    FeatherShade feather(2, kWidth, 10, 40, 0, "");
    feather.SetBufferCount(4);
    Buffers b(4, 10);
    feather.FeatherSideBySide(b.ptrs.data(), 0, 0, 1, 1, 2);
    feather.FeatherStacked(b.ptrs.data(), 0, 0, 1, 1, 2);
    for (int m = 0; m < 40; ++m)
        EXPECT_TRUE(b.Full(m));
}

TEST(FeatherShade, DrainedPassSkipsItsLowerZone)
{
    UseScatteredTable();
    const int R = 20, F = 4, e = 2 * R + F, K = 3;
    FeatherShade feather(2, kWidth, R, e, F, "");
    feather.SetBufferCount(K);
    feather.SetDrainFlag(1);
    feather.SetDrainFlag(1);  // the second drained pass: D = 1
    ASSERT_EQ(feather.DrainCount(), 1);
    Buffers b(K, R);
    feather.FeatherSideBySide(b.ptrs.data(), 1, 0, 1, 1, 7);
    const int h = R * (K + 1) - e;  // 16: the used rows moved down by one buffer
    int thinned = 0;
    for (int m = 0; m < R * K; ++m)
        thinned += !b.Full(m);
    // Only the upper zone (rows h .. h + F - 1) is thinned.
    for (int m = 0; m < R * K; ++m) {
        // e is 44, so h is 80 - 44 = 36 and rows 36 to 39 are the ones that may change.
        if (m < h || m >= h + F) {
            EXPECT_TRUE(b.Full(m)) << m;
        }
    }
    // Without this the test would also pass if nothing were feathered.
    EXPECT_GT(thinned, 0);
}

TEST(FeatherShade, ModesWithSeveralHeadsThinEachHeadsSeam)
{
    UseScatteredTable();
    const int R = 400, F = 6, e = 1600, K = 4;  // two heads of 800 rows side by side
    FeatherShade feather(2, kWidth, R, e, F, "");
    feather.SetBufferCount(K);
    Buffers b(K, R);
    feather.FeatherSideBySide(b.ptrs.data(), 0, 3, 2, 1, 0);
    // R * K equals e, so h is 0 and rows count from the top of the first head. The thinned rows
    // are 0-5, 794-805 and 1594-1599: both ends of both heads.
    for (int m = 0; m < R * K; ++m) {
        const bool seam = (m >= 1600 - F) || (m >= 800 - F && m < 800) || (m >= 800 && m < 800 + F) || m < F;
        EXPECT_EQ(!b.Full(m), seam) << m;
    }
}

TEST(FeatherShade, StackedSeamRowsOfTwoPassesAreComplementary)
{
    UseScatteredTable();
    Prn3Heads heads(1, 1);
    heads.s.nFlat = 1;
    auto layout = heads.Layout();
    ASSERT_TRUE(layout);
    // One head of 800 rows; the later pass over the lower zone comes (800 - F) / R passes on.
    const int F = 8, R = 198, K = 5;
    FeatherShade feather(2, kWidth, R, 800, F, "");
    feather.SetHeadLayout(layout.get());
    feather.SetBufferCount(K);
    Buffers early(K, R), late(K, R);
    // The distance is 792 / 198 = 4 passes, hence 2 and 6. The head fills the last 800 of 990
    // rows, so row 989 of the early pass meets row 197 of the late one.
    feather.FeatherStacked(early.ptrs.data(), 0, 0, 1, 1, 2);
    feather.FeatherStacked(late.ptrs.data(), 0, 0, 1, 1, 6);
    for (int m = 0; m < F; ++m) {
        const uint8_t* lower = early.Row(R * K - 1 - m);
        const uint8_t* upper = late.Row(R * K - 800 + F - 1 - m);
        for (int b = 0; b < kRowBytes; ++b) {
            ASSERT_EQ(lower[b] & upper[b], 0) << m << " " << b;
            ASSERT_EQ(lower[b] | upper[b], 0xFF) << m << " " << b;
        }
    }
    EXPECT_TRUE(early.Full(R * K - 1 - F));
    EXPECT_TRUE(late.Full(R * K - 800 + F));
}

TEST(FeatherShade, StackedWorkersUseTheSpreadsTakenAtSetUp)
{
    UseScatteredTable();
    Prn3Heads heads(2, 2);
    heads.s.nFlat = 1;
    heads.overlaps = {0, 0, 0, 0, 0, 0, 0, 0};
    auto layout = heads.Layout();
    ASSERT_TRUE(layout);
    const int F = 8, R = 200, K = 8;
    FeatherShade feather(2, kWidth, R, 1600, F, "");
    feather.SetHeadLayout(layout.get());
    feather.SetBufferCount(K);
    Buffers reference(K, R);
    feather.FeatherStacked(reference.ptrs.data(), 0, 0, 2, 1, 3);
    // A reference with no row thinned would make the comparison below meaningless.
    ASSERT_NE(reference.data, std::vector<uint8_t>(reference.data.size(), 0xFF));

    // A later change of the layout's shared values does not reach the workers.
    const int other[4] = {50, 60, 70, 80};
    layout->SetGroupSpread(other, 999);
    std::vector<Buffers> channels;
    for (int ch = 0; ch < 4; ++ch)
        channels.emplace_back(K, R);
    std::vector<std::thread> workers;
    // channels is complete before the first thread starts, so no element moves under a worker; ch
    // is captured by value because the loop goes on changing it.
    for (int ch = 0; ch < 4; ++ch)
        workers.emplace_back([&, ch] { feather.FeatherStacked(channels[static_cast<size_t>(ch)].ptrs.data(), ch, 0, 2, 1, 3); });
    for (auto& t : workers)
        t.join();
    // Channels 0-3 share one threshold plane, so every channel matches the reference.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(channels[static_cast<size_t>(ch)].data, reference.data) << ch;
}
