/*
 * Checks how channel rows are placed into the composite that feeds the print heads. The fixture
 * fills a channel with rows that carry their own number, composes them, and reads the numbers back
 * from the composite to see where each row landed. Changes to the head description must be made
 * before Build, which derives the layout from it and creates the composite. Other tests cover the
 * masks where heads overlap, discarded nozzles, pixel shifts within a row, and channel workers
 * running in parallel.
 */
#include "printdata/BandComposite.h"

#include "Prn3Fixtures.h"
#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

// Repeatable mix of row and column that gives an uneven table without a stored one. The casts to
// unsigned matter: the products wrap, where signed ones would overflow.
uint16_t Scattered(int r, int x)
{
    uint32_t v = static_cast<uint32_t>(r) * 2654435761u ^ static_cast<uint32_t>(x) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<uint16_t>(v ^ (v >> 15));
}

// Two heads of 800 rows, 64-pixel rows (16 bytes), channel rows in 4 buffers of 400.
struct ComposeFixture {
    // A row of 64 pixels at 2 bits each takes 16 bytes, and 4 buffers of 400 rows hold the 1600
    // rows of two heads.
    static constexpr int kWidth = 64, kRowBytes = 16, kR = 400, kK = 4, kRows = kR * kK;

    explicit ComposeFixture(int heads = 2) : h(heads), buffers(kK), rows(static_cast<size_t>(heads) * 800 / kR)
    {
        // The threshold table is installed in the constructor, before Build creates a composite.
        testutil::UseTable(testutil::EncodeTable(Scattered), 2, kRowBytes, kWidth);
        data.assign(static_cast<size_t>(heads) * 800 * kRowBytes, 0);
    }
    void Build(int x0B = 0, int imageBytes = kRowBytes, int nFlat = 0)
    {
        // The layout is taken from h as it stands now, so a later change to h has no effect on
        // this composite. A failed ASSERT here returns from Build only, not from the test that
        // called it.
        layout = h.Layout();
        ASSERT_TRUE(layout);
        comp = std::make_unique<BandComposite>(*layout, kWidth, h.s.headCount * 800, x0B, imageBytes, nFlat, 10, 2);
        // A new composite is readied in this order: groups, then the pass, then its block. The
        // parallel test repeats the last two steps to start another pass.
        comp->SetGroups(1);
        comp->SetPass(kWidth, 1, h.s.headCount * 800);
        comp->TakePassBlock();
        bufferPtrs.clear();
        // One pointer for each 400 rows: with two heads, 25600 bytes / 6400 give 4 buffers. They
        // point into data, so data must not be resized after Build.
        for (size_t i = 0; i < data.size() / (kR * kRowBytes); ++i)
            bufferPtrs.push_back(data.data() + i * kR * kRowBytes);
    }
    int LastRow() const { return static_cast<int>(data.size() / kRowBytes) - 1; }
    uint8_t* Row(int t) { return data.data() + static_cast<size_t>(t) * kRowBytes; }
    // Row t carries the code t + 1 in its first two bytes.
    void CodeRows()
    {
        // Codes start at 1 so that 0 can mean an empty composite row. The low byte comes first:
        // the last row, 1599, carries 1600 = 0x0640 as 0x40, 0x06.
        for (int t = 0; t <= LastRow(); ++t) {
            Row(t)[0] = static_cast<uint8_t>((t + 1) & 0xFF);
            Row(t)[1] = static_cast<uint8_t>((t + 1) >> 8);
            Row(t)[15] = 0x5A;
        }
    }
    // Reads the code back from the first two bytes of a composite row; 0 means that no coded row
    // landed there.
    int CodeAt(int compositeRow) const
    {
        const uint8_t* p = comp->HeadData() + static_cast<size_t>(compositeRow) * comp->CompositeRowBytes();
        return p[0] | (p[1] << 8);
    }

    Prn3Heads h;
    std::vector<uint8_t*> buffers;
    std::vector<uint8_t*> rows;
    std::vector<uint8_t> data;
    std::vector<uint8_t*> bufferPtrs;
    // Declared before comp, which is built from it, so the layout is destroyed after the
    // composite.
    std::unique_ptr<HeadLayout> layout;
    std::unique_ptr<BandComposite> comp;
};

// Counts the pixels that are not blank. Each byte holds four 2-bit pixels, and one with either bit
// set counts once.
int Pixels(const uint8_t* row, int bytes)
{
    int n = 0;
    for (int b = 0; b < bytes; ++b)
        for (int s = 0; s < 8; s += 2)
            n += ((row[b] >> s) & 3) != 0;
    return n;
}

}  // namespace

// Composes one channel of two heads and collects the codes found in the composite. The 1600 rows
// must each appear exactly once among the 6400 composite rows; the others read 0 and are skipped,
// since a single channel was composed.
TEST(BandCompose, EveryNozzleRowLandsOnceInItsChannelsRows)
{
    ComposeFixture f;
    f.Build();
    f.CodeRows();
    ASSERT_EQ(f.comp->CompositeRows(), 6400);
    ASSERT_EQ(f.comp->Head(0, 0).used, 800);
    f.comp->Compose(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
    std::map<int, int> seen;
    for (int r = 0; r < f.comp->CompositeRows(); ++r)
        if (int code = f.CodeAt(r))
            ++seen[code];
    ASSERT_EQ(seen.size(), 1600u);
    for (const auto& [code, times] : seen) {
        EXPECT_EQ(times, 1) << code;
        EXPECT_GE(code, 1);
        EXPECT_LE(code, 1600);
    }
    // The last channel row is unit 0's first row of head 0: slot 0, group 0, base 0 (even), column 99.
    EXPECT_EQ(f.CodeAt(0 + 99 * 64), 1600);
    // Unit 1 starts one row higher: slot 8, group 32.
    EXPECT_EQ(f.CodeAt(32 + 99 * 64), 1599);
    // An odd base counts its columns up: slot 0, group 1 holds v = 100..199, column v mod 100.
    EXPECT_EQ(f.CodeAt(1 + 0 * 64), 1600 - 200);
}

// 0xFFFF is -1 as a signed 16-bit value, and such an entry places no rows. Slot 0 has 4 groups of
// 100 nozzles, so 400 of the 1600 rows disappear and 1200 remain.
TEST(BandCompose, NegativeRowTableEntriesLeaveTheCompositeEmpty)
{
    ComposeFixture f;
    for (int gq = 0; gq < 4; ++gq)
        f.h.lineMap[static_cast<size_t>(gq)] = 0xFFFF;  // slot 0: channel 0, unit 0, head 0
    f.Build();
    f.CodeRows();
    f.comp->Compose(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
    int written = 0;
    for (int r = 0; r < f.comp->CompositeRows(); ++r)
        written += f.CodeAt(r) != 0;
    EXPECT_EQ(written, 1600 - 400);
    // These are the places slot 0 fills with the unchanged row table; they must now be empty.
    for (int gq = 0; gq < 4; ++gq)
        for (int w = 0; w < 100; ++w)
            EXPECT_EQ(f.CodeAt(gq + w * 64), 0);
}

// The base alone may be in range while base plus column is not. From 6399, column 0 fits, but
// column 1 would be row 6463 of 6400 and must be skipped. From 30000 no column fits.
TEST(BandCompose, RowTableBasesBeyondTheCompositeAreSkipped)
{
    ComposeFixture f;
    f.h.lineMap[0] = 6399;   // + column x 64 lies past the 6400 composite rows
    f.h.lineMap[1] = 30000;
    f.Build();
    f.CodeRows();
    f.comp->Compose(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
    EXPECT_NE(f.CodeAt(6399), 0);  // the one row that fits: column 0
}

// Head 0 takes channel rows 800 to 1599, codes 801 to 1600. Mirrored, the place that otherwise
// gets 1600 gets 801, and its neighbour from the other unit gets 802 instead of 1599.
TEST(BandCompose, MirroredHeadReversesItsRows)
{
    ComposeFixture f;
    f.h.fan[0] = 1;
    f.Build();
    f.CodeRows();
    f.comp->Compose(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
    EXPECT_EQ(f.CodeAt(0 + 99 * 64), 801);   // head 0's first row instead of its last
    EXPECT_EQ(f.CodeAt(32 + 99 * 64), 802);
}

TEST(BandCompose, OverlapRowsSplitBetweenHeadsAndInkBarsStay)
{
    // Stacked form on the channel buffers: head 0 owns rows 1599..800, head 1 rows 799..0; head 1
    // overlaps head 0 by 16 rows. Bars occupy bytes 0-3 and 12-15 of each row, the image bytes 4-11.
    ComposeFixture f;
    // The overlap table is indexed by head x 4 + channel, so this is head 1, channel 0.
    f.h.overlaps[1 * 4 + 0] = 16;
    f.Build(4, 8, 1);
    ASSERT_EQ(f.comp->Head(0, 1).overlap, 16);
    std::mt19937 rng(2);
    std::vector<uint8_t> image(ComposeFixture::kRowBytes);
    // Setting bits 0 and 4 gives each byte at least two pixels that are not blank, so the mask has
    // something to divide.
    for (auto& b : image)
        b = static_cast<uint8_t>(rng() | 0x11);
    // Each row gets the same image, so any difference found later comes from the masking.
    // ComposeStacked masks these buffers in place, and the checks read them directly.
    for (int t = 0; t <= f.LastRow(); ++t)
        std::memcpy(f.Row(t), image.data(), image.size());
    f.comp->ComposeStacked(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
    int ownFirst = 0, ownLast = 0;
    // The 16 row pairs run from 799 with 815 down to 784 with 800. In the image bytes the two rows
    // must add up to the original and share no bit, so no dot is lost or printed twice; the bar
    // bytes stay whole in both rows.
    for (int i = 0; i < 16; ++i) {
        const uint8_t* own = f.Row(799 - i);    // head 1, side 0, mask row i
        const uint8_t* other = f.Row(815 - i);  // head 0, side 1, mask row i
        for (int b = 0; b < ComposeFixture::kRowBytes; ++b) {
            if (b < 4 || b >= 12) {
                EXPECT_EQ(own[b], image[static_cast<size_t>(b)]) << i << " " << b;
                EXPECT_EQ(other[b], image[static_cast<size_t>(b)]) << i << " " << b;
            } else {
                EXPECT_EQ(own[b] | other[b], image[static_cast<size_t>(b)]) << i << " " << b;
                EXPECT_EQ(own[b] & other[b], 0) << i << " " << b;
            }
        }
        if (i == 0)
            ownFirst = Pixels(own + 4, 8);
        if (i == 15)
            ownLast = Pixels(own + 4, 8);
    }
    // The ramp: the head's own share grows towards its inner rows.
    EXPECT_LT(ownFirst, ownLast);
    // Rows outside the overlap are untouched.
    EXPECT_EQ(std::memcmp(f.Row(700), image.data(), image.size()), 0);
    // Row 700 belongs to head 1 and row 900 to head 0, both outside the masked rows 784 to 815.
    EXPECT_EQ(std::memcmp(f.Row(900), image.data(), image.size()), 0);
}

TEST(BandCompose, DiscardedNozzlesAreBlank)
{
    ComposeFixture f;
    std::vector<int32_t> discard(1600, 0);
    discard[0] = 1;  // head 0, nozzle 0: working row R' - 1, the channel's last row
    // One table per channel, where null means that the channel has none. The table points into
    // discard, which has to live until Compose is done.
    const int32_t* tables[4] = {discard.data(), nullptr, nullptr, nullptr};
    f.Build();
    f.comp->SetDiscardRows(tables);
    f.CodeRows();
    f.comp->Compose(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
    // Nozzle 0 maps to the last channel row, which would show 1600 here. It must be blank while
    // the neighbouring row keeps its 1599.
    EXPECT_EQ(f.CodeAt(0 + 99 * 64), 0);
    EXPECT_EQ(f.CodeAt(32 + 99 * 64), 1599);
}

TEST(BandCompose, PixelShiftRepeatsOrDropsPixels)
{
    // 100 pixels 0, 1, 2, 3, 0, 1, ... as a source row.
    std::vector<uint8_t> src(25);
    // The leftmost pixel sits in the top two bits of a byte: pixel 5, for example, is byte 1,
    // shifted by 4.
    auto pixel = [](const std::vector<uint8_t>& row, int x) { return (row[static_cast<size_t>(x / 4)] >> (6 - 2 * (x % 4))) & 3; };
    for (int x = 0; x < 100; ++x)
        src[static_cast<size_t>(x / 4)] |= static_cast<uint8_t>((x % 4) << (6 - 2 * (x % 4)));
    std::vector<uint8_t> grown(32, 0);
    // A shift of +1 makes 101 pixels out of 100 by repeating one in the middle, so from 51 on each
    // pixel comes from one place earlier. The last argument limits the target in bits, here 32
    // bytes x 8.
    BandComposite::CopyShifted(src.data(), grown.data(), 0, 100, 2, 1, 32 * 8);
    for (int x = 0; x <= 50; ++x)
        EXPECT_EQ(pixel(grown, x), x % 4) << x;
    for (int x = 51; x < 101; ++x)
        EXPECT_EQ(pixel(grown, x), (x - 1) % 4) << x;  // pixel 50 written twice
    EXPECT_EQ(pixel(grown, 101), 0);

    std::vector<uint8_t> shrunk(32, 0);
    // A shift of -1 leaves one middle pixel out: 99 pixels are written and position 99 stays
    // blank.
    BandComposite::CopyShifted(src.data(), shrunk.data(), 0, 100, 2, -1, 32 * 8);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(pixel(shrunk, x), x % 4) << x;
    for (int x = 50; x < 99; ++x)
        EXPECT_EQ(pixel(shrunk, x), (x + 1) % 4) << x;  // pixel 50 left out
    EXPECT_EQ(pixel(shrunk, 99), 0);

    // A grown row never writes past the limit.
    std::vector<uint8_t> tight(26, 0xEE);
    // The 100 source pixels alone take 200 bits, the whole limit of 25 x 8. With the start offset
    // and three extra pixels the row would run over, so the guard byte after the limit must keep
    // its value.
    BandComposite::CopyShifted(src.data(), tight.data(), 8, 100, 2, 3, 25 * 8);
    EXPECT_EQ(tight[25], 0xEE);
}

TEST(BandCompose, HeadTablesWithoutOverlapUseWholeHeads)
{
    ComposeFixture f(3);
    f.h.overlaps[1 * 4 + 2] = 10;
    f.Build();
    EXPECT_EQ(f.comp->Head(0, 0).used, 800);
    EXPECT_EQ(f.comp->Head(0, 0).overlap, 0);
    EXPECT_EQ(f.comp->Head(0, 0).last, 799);
    // An overlap of 10 on channel 2 of head 1 leaves 800 - 10 = 790 rows in use, while the last
    // row index stays 799.
    EXPECT_EQ(f.comp->Head(2, 1).used, 790);
    EXPECT_EQ(f.comp->Head(2, 1).overlap, 10);
    EXPECT_EQ(f.comp->Head(2, 1).last, 799);
    // The pass limit cuts the last head.
    f.comp->SetPass(ComposeFixture::kWidth, 0, 2000);
    // Of the 2000 rows in the pass the first two heads take 1600, which leaves 400 for the third,
    // rows 0 to 399.
    EXPECT_EQ(f.comp->Head(0, 2).used, 400);
    EXPECT_EQ(f.comp->Head(0, 2).last, 399);
}

TEST(BandCompose, ChannelWorkersInParallelGiveTheSequentialComposite)
{
    ComposeFixture f;
    f.h.overlaps[1 * 4 + 0] = 12;
    f.h.overlaps[1 * 4 + 3] = 20;
    f.Build();
    std::mt19937 rng(4);
    std::vector<std::vector<uint8_t>> channels(4, std::vector<uint8_t>(f.data.size()));
    for (auto& c : channels)
        for (auto& b : c)
            b = static_cast<uint8_t>(rng());
    auto pointers = [&](std::vector<uint8_t>& c) {
        std::vector<uint8_t*> p;
        for (int i = 0; i < ComposeFixture::kK; ++i)
            p.push_back(c.data() + static_cast<size_t>(i) * ComposeFixture::kR * ComposeFixture::kRowBytes);
        return p;
    };
    // Compose takes writable buffers, so the sequential run works on copies and the parallel run
    // starts from the same untouched input.
    auto copies = channels;
    for (int ch = 0; ch < 4; ++ch)
        f.comp->Compose(ch, pointers(copies[static_cast<size_t>(ch)]).data(), ComposeFixture::kR, f.LastRow());
    // The result is copied out because the next pass reuses the composite's own memory.
    std::vector<uint8_t> sequential(f.comp->HeadData(), f.comp->HeadData() + f.comp->DataBytes());

    f.comp->SetPass(ComposeFixture::kWidth, 1, 1600);
    f.comp->TakePassBlock();
    std::vector<std::thread> workers;
    // The channel number is captured by value, since the loop variable moves on while the workers
    // run. The other captures are references, which hold because the workers are joined before the
    // function goes on.
    for (int ch = 0; ch < 4; ++ch)
        workers.emplace_back([&, ch] {
            auto p = pointers(channels[static_cast<size_t>(ch)]);
            f.comp->Compose(ch, p.data(), ComposeFixture::kR, f.LastRow());
        });
    for (auto& t : workers)
        t.join();
    EXPECT_TRUE(std::equal(sequential.begin(), sequential.end(), f.comp->HeadData()));
}

// Repeats the once-only check for the stacked form and for board type 2. The plain form with the
// fixture's own board settings is covered by the first test.
TEST(BandCompose, EveryNozzleRowLandsOnceInEveryPlacementForm)
{
    struct Case {
        bool stacked;
        int boardType;
    };
    for (const Case c : {Case{true, 0}, Case{false, 2}, Case{true, 2}}) {
        ComposeFixture f;
        f.h.s.headBoardType = static_cast<uint32_t>(c.boardType);
        if (c.boardType == 2)
            f.h.split.rowGroupLines = 2;  // newer head board: row groups of 2
        // The board settings are changed above, before Build reads them. The stacked form is built
        // with its own last argument and then composed with ComposeStacked.
        f.Build(0, ComposeFixture::kRowBytes, c.stacked ? 1 : 0);
        ASSERT_EQ(f.comp->CompositeRows(), 6400);
        f.CodeRows();
        if (c.stacked)
            f.comp->ComposeStacked(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
        else
            f.comp->Compose(0, f.bufferPtrs.data(), ComposeFixture::kR, f.LastRow());
        std::map<int, int> seen;
        for (int r = 0; r < f.comp->CompositeRows(); ++r)
            if (int code = f.CodeAt(r))
                ++seen[code];
        EXPECT_EQ(seen.size(), 1600u) << c.stacked << " " << c.boardType;
        for (const auto& [code, times] : seen)
            ASSERT_EQ(times, 1) << code << " " << c.stacked << " " << c.boardType;
    }
}

// A shifted row can grow past its end and spill into the next one. The plain run records which
// composite rows the channel owns; the shifted run must leave all the others at zero.
TEST(BandCompose, PixelShiftsStayInsideTheirOwnRows)
{
    ComposeFixture plain;
    plain.Build();
    std::fill(plain.data.begin(), plain.data.end(), 0xFF);
    plain.comp->Compose(0, plain.bufferPtrs.data(), ComposeFixture::kR, plain.LastRow());
    const int rowBytes = plain.comp->CompositeRowBytes();
    std::vector<bool> own(static_cast<size_t>(plain.comp->CompositeRows()));
    // The input is all ones, so the first byte is enough to tell a row that was written from an
    // empty one.
    for (int r = 0; r < plain.comp->CompositeRows(); ++r)
        own[static_cast<size_t>(r)] = plain.comp->HeadData()[static_cast<size_t>(r) * rowBytes] != 0;

    ComposeFixture shifted;
    // Of the two shifts, 40 pixels would add 10 bytes to a row, far enough to show a spill, and -3
    // covers a row that shrinks.
    shifted.h.shifts = {{0, 40}, {1, -3}};
    shifted.Build();
    std::fill(shifted.data.begin(), shifted.data.end(), 0xFF);
    shifted.comp->Compose(0, shifted.bufferPtrs.data(), ComposeFixture::kR, shifted.LastRow());
    for (int r = 0; r < shifted.comp->CompositeRows(); ++r) {
        const uint8_t* row = shifted.comp->HeadData() + static_cast<size_t>(r) * rowBytes;
        if (!own[static_cast<size_t>(r)]) {
            for (int b = 0; b < rowBytes; ++b)
                ASSERT_EQ(row[b], 0) << r;
        }
    }
}
