// Group calibration: nominal head positions and the band set, the feeds between bands, the
// reference and head scales, and the band worker that runs at most two bands ahead.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "patterns/GroupCalibrationPattern.h"
#include "patterns/GroupCalibrationWorker.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
// Blank canvas value. Pixels are compared whole, top byte included, so a mark that differs from
// white in that byte alone still counts as drawn.
constexpr Argb kWhite = 0xFFFFFFFFu;

// One expected record. Kind 0 is a band of the reference scale and kind 1 a band of the head
// scale; the defaulted comparison lets whole vectors be checked at once.
struct Band {
    int kind, head, position;
    bool operator==(const Band&) const = default;
};

// Lists the records in the set's own order, by position and then as stored within a position, so
// the comparison with the expected bands also fixes the order of bands that share a position.
std::vector<Band> Flatten(const GroupBandSet& set)
{
    std::vector<Band> out;
    for (const auto& [position, records] : set)
        for (const BitMapInfo& r : records) out.push_back({r.kind, r.head, r.position});
    return out;
}

TEST(GroupCalibration, BandSetAndFeeds)
{
    struct Case {
        const char* name;
        int heads, groups;
        bool stacked;
        int groupOverlap;  // every m_group_overlap
        int overlapT;      // every stored overlap of a stacked pair (0 below the first pair)
        // A reference band lies at 800 * head, a head band at 800 * head plus the head's nominal
        // position. With overlap 10, head 2 is nominally at 1580, so its head band comes at 1600 +
        // 1580 = 3180.
        std::vector<Band> bands;
        // Feed k is the distance from band k to band k + 1, and the last band is followed by one
        // head height, 800. Positions 0, 0, 800, 1590, 1600, 3180 give 0, 800, 790, 10, 1580, 800.
        std::vector<int64_t> feeds;
    };
    const std::vector<Case> cases{
        {"two heads, one group, no overlap", 2, 1, false, 0, 0,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 800}, {1, 1, 1600}}, {0, 800, 800, 800}},
        // Each later head moves up by the sum of the overlaps above it: 790, 1580.
        {"three heads, one group, overlap 10", 3, 1, false, 0, 10,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 800}, {1, 1, 1590}, {0, 2, 1600}, {1, 2, 3180}},
         {0, 800, 790, 10, 1580, 800}},
        // Positions 0, 30, 780, 810: group 1 by its group overlap, the stacked heads by theirs.
        {"four heads, two groups", 4, 2, true, 30, 20,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 800}, {1, 1, 830}, {0, 2, 1600}, {1, 2, 2380}, {0, 3, 2400}, {1, 3, 3210}},
         {0, 800, 30, 770, 780, 20, 810, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupPositionInputs in;
        in.workHeads = c.heads;
        in.heads = c.heads;
        in.groups = c.groups;
        in.stacked = c.stacked;
        // Negative indices answer 0, so a lookup below the first group adds no overlap to a
        // position.
        in.groupOverlap = [&](int n) { return n < 0 ? 0 : c.groupOverlap; };
        // With two groups, index 0 is below the first stacked pair and gives 0, while index 1
        // gives 20. With one group, index 0 already gives the stored overlap.
        in.overlapT = [&](int s) { return s < c.groups - 1 ? 0.0 : double(c.overlapT); };
        const GroupBandSet set = BuildGroupBandSet(GroupNominalPositions(in), c.heads);
        EXPECT_EQ(Flatten(set), c.bands);
        const std::vector<int> positions = GroupBandPositions(set);
        // Positions keep one entry per band, repeats included. An assertion, because the loop
        // below indexes both vectors by the same k.
        ASSERT_EQ(positions.size(), c.bands.size());
        for (size_t k = 0; k < positions.size(); ++k) EXPECT_EQ(positions[k], c.bands[k].position);
        EXPECT_EQ(GroupBandFeeds(positions), c.feeds);
    }
    // No bands still yield one entry, a feed of 0, and not the closing 800.
    EXPECT_EQ(GroupBandFeeds({}), (std::vector<int64_t>{0}));
}

// Counts over the whole bitmap, so an exact total also catches stray pixels that the single-pixel
// checks never visit.
int NonWhite(const Bitmap& b)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) != kWhite;
    return n;
}

TEST(GroupCalibration, ReferenceScale)
{
    struct Case {
        int scale;
        Argb colour;
        // Columns shrink with the scale but rows do not. A run has both ends drawn, so scale 1
        // gives 160 - 120 + 1 = 41 pixels plus the dot, 42, and scale 2 gives 21 + 1 = 22.
        int dotColumn0, runFrom0, runTo0, perRow;  // tick 0 at this scale; pixels of one tick row
        Argb labelColour;
    };
    // Tick i: dot (300 + 400 i) / s, run (120 + 400 i) / s to (160 + 400 i) / s, both ends drawn.
    const std::vector<Case> cases{{1, 0xFFFFFF00u, 300, 120, 160, 42, 0xFF000000u},
                                  {2, 0xFF00FFFFu, 150, 60, 80, 22, 0xFFFF00FFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetScale(c.scale);
        canvas.m_dotCode = 0xEE;
        canvas.CreateBitmap(kGroupBandWidth, 1600, true);
        DrawGroupReferenceBand(canvas, 800, c.colour);
        const Bitmap& b = *canvas.m_bitmap;
        EXPECT_EQ(b.Width(), 8500 / c.scale);
        // The dot code replaces the colour's top byte in the dot pixels only; the runs keep the
        // colour unchanged. For 0xFFFFFF00 the dots become 0xEEFFFF00.
        const Argb mark = (c.colour & 0x00FFFFFFu) | 0xEE000000u;
        for (int i : {0, 10, 20}) {
            const int d = 400 / c.scale * i;
            // First and last drawn rows: the band starts at row 800, and its ticks cover its rows
            // 200 to 598.
            for (int row : {1000, 1398}) {
                EXPECT_EQ(b.GetPixel(c.dotColumn0 + d, row), mark) << i;
                EXPECT_EQ(b.GetPixel(c.runFrom0 + d, row), c.colour);
                EXPECT_EQ(b.GetPixel(c.runTo0 + d, row), c.colour);
                EXPECT_EQ(b.GetPixel(c.runTo0 + d + 1, row), kWhite);
                EXPECT_EQ(b.GetPixel(c.runFrom0 + d - 1, row), kWhite);
            }
            EXPECT_EQ(b.GetPixel(c.dotColumn0 + d, 999), kWhite) << "every second row";
            EXPECT_EQ(b.GetPixel(c.dotColumn0 + d, 998), kWhite) << "from row 200 of the band";
            EXPECT_EQ(b.GetPixel(c.dotColumn0 + d, 1400), kWhite) << "up to row 598";
        }
        // 21 ticks, each on 200 rows (1000 to 1398 in steps of two). The total holds only because
        // the recorder takes the labels, which therefore leave no pixels in the bitmap.
        EXPECT_EQ(NonWhite(b), 21 * 200 * c.perRow);
        ASSERT_EQ(texts.calls.size(), 21u);
        EXPECT_EQ(texts.calls[0].text, "-10");
        EXPECT_EQ(texts.calls[10].text, "0");
        EXPECT_EQ(texts.calls[20].text, "10");
        for (const auto& call : texts.calls) {
            EXPECT_EQ(call.y, 1500);
            EXPECT_EQ(call.pixelSize, 100 / c.scale);
            EXPECT_EQ(call.colour, c.labelColour);
        }
        // Centred on the dot column.
        EXPECT_LT(texts.calls[10].x, c.dotColumn0 + 4000 / c.scale);
        EXPECT_GT(texts.calls[10].x + 2 * (c.dotColumn0 + 4000 / c.scale - texts.calls[10].x), c.dotColumn0 + 4000 / c.scale);
    }
}

TEST(GroupCalibration, HeadScaleIsShiftedOneColumnPerTick)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetScale(scale);
        canvas.m_dotCode = 0xDD;
        canvas.m_firstHead = 2;
        canvas.CreateBitmap(kGroupBandWidth, 1600, true);
        const Argb colour = 0xFFFF00FFu, mark = 0xDDFF00FFu;
        DrawGroupHeadBand(canvas, 800, 1, colour, 0);
        const Bitmap& b = *canvas.m_bitmap;
        for (int i : {0, 10, 20}) {
            // The shift is in bitmap columns and is not divided by the scale: tick 0 moves right
            // by 10, tick 10 stays, tick 20 moves left by 10. At scale 1 the ticks are thus 399
            // columns apart against 400 on the reference, so, as on a vernier, a sideways offset
            // of one column moves the coincidence to the neighbouring tick.
            const int shift = 10 - i;
            const int dot = (300 + 400 * i) / scale + shift, from = (120 + 400 * i) / scale + shift,
                      to = (160 + 400 * i) / scale + shift, dotted = (400 + 400 * i) / scale + shift;
            for (int row : {1052, 1448}) {
                EXPECT_EQ(b.GetPixel(dot, row), mark) << i;
                EXPECT_EQ(b.GetPixel(from, row), colour);
                EXPECT_EQ(b.GetPixel(to, row), colour);
                EXPECT_EQ(b.GetPixel(to + 1, row), kWhite);
            }
            EXPECT_EQ(b.GetPixel(dot, 1050), kWhite) << "from row 252 of the block";
            EXPECT_EQ(b.GetPixel(dot, 1450), kWhite) << "up to row 648";
            // The dotted column covers the head's whole block, every second row.
            EXPECT_EQ(b.GetPixel(dotted, 800), mark);
            EXPECT_EQ(b.GetPixel(dotted, 1598), mark);
            EXPECT_EQ(b.GetPixel(dotted, 1599), kWhite);
            EXPECT_EQ(b.GetPixel(dotted, 798), kWhite);
        }
        // Tick 10 (label 0) lies where the reference tick 10 lies.
        EXPECT_EQ(b.GetPixel(4300 / scale, 1100), mark);
        const int perRow = scale == 1 ? 42 : 22, dottedRows = 400;
        // Each tick has 199 rows of dot and run (1052 to 1448 in steps of two) plus 400 pixels of
        // dotted column. At scale 1 that is 21 * (199 * 42 + 400) = 183918. The dotted column lies
        // clear of the run, so no pixel is counted twice.
        EXPECT_EQ(NonWhite(b), 21 * (199 * perRow + dottedRows));
        ASSERT_EQ(texts.calls.size(), 1u);
        EXPECT_EQ(texts.calls[0].text, "H1-H4") << "repetition 1, head 1 after the first head 2";
        EXPECT_EQ(texts.calls[0].y, 1100);
        EXPECT_EQ(texts.calls[0].pixelSize, 200 / scale);
        EXPECT_GT(texts.calls[0].x, 50);
        EXPECT_EQ(texts.calls[0].colour, colour);
    }
}

// The worker against a slow pattern thread played by the test.
class GroupWorker : public ::testing::Test {
protected:
    // Overlaps of zero put the heads exactly 800 rows apart, so head band h lies at 1600 * h. Each
    // head brings one reference and one head band, which is why the tests size their lists at
    // twice the head count.
    GroupBandWorkerSetup Setup(int heads)
    {
        GroupPositionInputs in;
        in.workHeads = in.heads = heads;
        in.groupOverlap = [](int) { return 0; };
        in.overlapT = [](int) { return 0.0; };
        GroupBandWorkerSetup setup;
        setup.bands = BuildGroupBandSet(GroupNominalPositions(in), heads);
        setup.heads = heads;
        setup.scale = 4;
        setup.caption.push_back(u'T');  // the caption "T"
        setup.colour = 0xFF000000u;
        return setup;
    }
    // The callbacks use the fixture's members while the worker runs, hence the atomics, and the
    // worker must be joined before the fixture goes. The list is captured as a shared pointer, so
    // it lives as long as the watch does.
    GroupBandWorkerWatch Watch(std::shared_ptr<PatternBandList> list)
    {
        GroupBandWorkerWatch watch;
        watch.cancelled = [this] { return cancelled.load(); };
        watch.pendingSlots = [this] { return pending.load(); };
        watch.afterPut = [this, list](size_t i) {
            int held = 0;
            for (size_t j = 0; j < list->Count(); ++j) held += list->Holds(j);
            maxHeld = std::max(maxHeld.load(), held);
            // Bands 0 to 2 may be put with nothing taken. From band 3 on, band i - 2 must have
            // left its slot first, so band 3 waits for band 1.
            if (i >= 3 && list->Holds(i - 2)) earlyPut = true;
            // Counted last, so a test that sees the new count also sees the peak and the early
            // flag for that band.
            ++puts;
        };
        return watch;
    }
    // Until the worker has put `count` bands (a minute at most: drawing is slow under sanitizers).
    void WaitForPuts(int count) const
    {
        // Running out of time is not reported here; the callers check the count afterwards.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (puts.load() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PatternTextRecorder texts;
    std::atomic<bool> cancelled{false}, earlyPut{false};
    std::atomic<int> pending{0}, puts{0}, maxHeld{0};
};

TEST_F(GroupWorker, DrawsEveryBandAtMostTwoAhead)
{
    auto list = std::make_shared<PatternBandList>(8);
    GroupCalibrationWorker worker;
    worker.Start(Setup(4), list, Watch(list));
    std::vector<std::unique_ptr<Bitmap>> taken;
    for (size_t j = 0; j < list->Count(); ++j) {
        // The converter is slower: the worker goes as far ahead as it may, and no further.
        const int ahead = std::min(8, j == 0 ? 3 : int(j) + 2);
        // Once bands 0 to j - 1 are taken, j + 2 bands may have been put: still 3 before band 1 is
        // taken, 4 before band 2, and the full 8 from band 6 on.
        WaitForPuts(ahead);
        // The wait above proves only that enough bands came. This pause gives the worker time to
        // put one too many before the count is compared.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(puts.load(), ahead) << "before band " << j << " is taken";
        taken.push_back(list->Take(j, [] { return false; }));
        ASSERT_TRUE(taken.back()) << j;
    }
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(puts.load(), 8);
    EXPECT_FALSE(earlyPut.load()) << "band i before band i - 2 was taken";
    EXPECT_EQ(maxHeld.load(), 3) << "bands 0 to 2 wait before the first is taken, never more";
    // Positions 0: ref 0, head 0; 800: ref 1; 1600: head 1, ref 2; 2400: ref 3; 3200: head 2; 4800: head 3.
    EXPECT_EQ(worker.BandKinds(), (std::vector<int>{1, 0, 1, 0, 1, 1, 0, 0}));
    // Band 0 carries the caption; the others are plain (their labels are recorded, not drawn).
    const auto stamped = [](const Bitmap& b) {
        // The window ends just short of column 110, where band 1 has the dotted column of its tick
        // 0 (400 / 4 + 10). A wider window would find that column and take it for a caption.
        for (int y = 75; y < 110; ++y)
            for (int x = 75; x < 110; ++x)
                if (b.GetPixel(x, y) != kWhite) return true;
        return false;
    };
    EXPECT_TRUE(stamped(*taken[0]));
    EXPECT_FALSE(stamped(*taken[1]));
    for (const auto& band : taken) {
        EXPECT_EQ(band->Width(), 8500 / 4);
        EXPECT_EQ(band->Height(), 3200);
    }
    // Head band 3 (the last band) is drawn on head 3's rows with its label.
    EXPECT_NE(taken[7]->GetPixel((300 + 4000) / 4, 2400 + 300), kWhite);
    EXPECT_NE(texts.Find("H1-H4", 2400 + 300), nullptr);
}

TEST_F(GroupWorker, WaitsWhileTheQueueHoldsMoreThanTwoHeadsOfRows)
{
    auto list = std::make_shared<PatternBandList>(4);
    // One slot above the limit of 3200. The limit itself, set further down, already lets the
    // worker go on.
    pending = 2 * 800 * 2 + 1;
    GroupCalibrationWorker worker;
    worker.Start(Setup(2), list, Watch(list));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(puts.load(), 0);
    pending = 2 * 800 * 2;
    // The band has not been drawn when the limit is lowered, so Take has to wait for it. Nothing
    // signals the change of the count either; the worker must read it again by itself.
    EXPECT_TRUE(list->Take(0, [] { return false; }));
    // Needed before the join: band 3 would otherwise wait for band 1, which nobody takes.
    list->Abandon();
    worker.Join();
}

TEST_F(GroupWorker, StopsWithoutFillingFurtherSlots)
{
    struct Case {
        const char* how;
        std::function<void(PatternBandList&)> stop;
    };
    const std::vector<Case> cases{
        {"job cancelled", [this](PatternBandList&) { cancelled = true; }},
        {"list given up", [](PatternBandList& list) { list.Abandon(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The cases share one fixture, and the first leaves the flag set and the count at 3.
        cancelled = false;
        puts = 0;
        auto list = std::make_shared<PatternBandList>(8);
        GroupCalibrationWorker worker;
        worker.Start(Setup(4), list, Watch(list));
        // Nothing is taken: the worker fills bands 0 to 2 and waits for band 0 to go.
        WaitForPuts(3);
        ASSERT_EQ(puts.load(), 3);
        c.stop(*list);
        worker.Join();
        EXPECT_FALSE(worker.IsRunning());
        // An abandoned list has no bands left to hand out, so only the cancelled case takes them.
        // Emptying the slots removes what held the worker back, and the count must still stay at
        // 3.
        if (!list->IsAbandoned()) {
            // Cancelled: the waiting bands may still go; nothing follows them.
            for (size_t j = 0; j < 3; ++j) EXPECT_TRUE(list->Take(j, [] { return false; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(puts.load(), 3);
        for (size_t j = 3; j < 8; ++j) EXPECT_FALSE(list->Holds(j)) << j;
    }
}

TEST_F(GroupWorker, OwnerEndsAWaitingRun)
{
    auto list = std::make_shared<PatternBandList>(8);
    {
        // Neither cancelled nor abandoned: the worker's destructor alone has to end the wait for a
        // free slot and join the thread, or the test would hang at the end of this scope.
        GroupCalibrationWorker worker;
        worker.Start(Setup(4), list, Watch(list));
        WaitForPuts(3);
    }  // joined here
    EXPECT_EQ(puts.load(), 3);
}

}  // namespace
