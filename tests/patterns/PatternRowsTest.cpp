// Pattern bitmaps into queue rows: the pixel classes, the row layout and header, repeat, across,
// overlay and raw rows, back-off and the stop test; an independent Python reader of the stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "common/PrnHeader.h"
#include "patterns/PatternRows.h"
#include "printdata/RipDataQueue.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/BuildPaths.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

constexpr Argb kWhite = 0xFFFFFFFFu;

// Never stops, never sleeps.
PatternFeedControl Running()
{
    PatternFeedControl c;
    c.stop = [] { return false; };
    c.sleep = [](int) {};
    return c;
}

// The next print row of the queue: four plane lines of `line` bytes.
std::vector<uint8_t> PopRow(RipDataQueue& queue, uint32_t line)
{
    // A failed pop is reported but does not end the helper, so the caller still gets a row of the
    // full size and can index it. The planes come off the queue in the order Y, M, C, K, the plane
    // numbers 0 to 3 used in all tests here.
    std::vector<uint8_t> row(size_t(4) * line);
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(queue.PopInto(row.data() + size_t(p) * line, line));
    return row;
}

// A dot takes two bits, the leftmost dot in the highest bits of its byte. With 8-byte lines, plane
// 2, dot 3 starts at bit 2 * 64 + 6 = 134, which is byte 16 with a shift of 0. The bit number is
// even, so the shift is one of 6, 4, 2 and 0 and a dot never straddles two bytes.
int Dot(const std::vector<uint8_t>& row, uint32_t line, int plane, int x)
{
    const uint32_t bit = uint32_t(plane) * line * 8 + 2 * uint32_t(x);
    return (row[bit / 8] >> (6 - bit % 8)) & 3;
}

TEST(PatternRows, PixelClasses)
{
    // Alpha and colour decide together: the yellow 0xFFFF00 gives 1 on all planes at alpha AA, 3
    // on all at CC and nothing at 80, while red gives nothing at FF or AA.
    struct Case {
        Argb pixel;
        std::array<int, 4> planes;  // Y M C K
    };
    std::vector<Case> cases{
        {kWhite, {0, 0, 0, 0}},          {0xFF808080u, {3, 3, 3, 3}}, {0xAAFFFF00u, {1, 1, 1, 1}},
        {0xCCFFFF00u, {3, 3, 3, 3}},     {0xBB000000u, {3, 3, 3, 3}}, {0xFFFF0000u, {0, 0, 0, 0}},
        {0xAAFF0000u, {0, 0, 0, 0}},     {0x80FFFF00u, {0, 0, 0, 0}}, {0x00000000u, {0, 0, 0, 0}},
    };
    // The index is the plane the colour prints on. Each colour is tried at the alphas FF, EE and
    // DD, which select drop values 3, 2 and 1, so twelve cases join the nine above.
    const Argb colours[4] = {0xFFFF00u, 0xFF00FFu, 0x00FFFFu, 0x000000u};
    const std::pair<Argb, int> drops[3] = {{0xFFu, 3}, {0xEEu, 2}, {0xDDu, 1}};
    for (int plane = 0; plane < 4; ++plane)
        for (auto [alpha, value] : drops) {
            // For plane 1 and alpha EE this makes 0xEEFF00FF, expected as 2 on magenta and 0 on
            // the other planes.
            Case c{alpha << 24 | colours[plane], {0, 0, 0, 0}};
            c.planes[size_t(plane)] = value;
            cases.push_back(c);
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        RipDataQueue queue;
        Bitmap b(1, 1, c.pixel);
        QueuePatternBitmap(b, queue, 1, 0, 0, 720, 600, nullptr, nullptr, Running());
        // One pixel row is four queue lines, one per plane. The count must hold before the pops
        // below, which rely on exactly these lines.
        ASSERT_EQ(queue.GetPendingCount(), 4);
        const auto row = PopRow(queue, 8);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(Dot(row, 8, p, 0), c.planes[size_t(p)]) << "plane " << p;
        // The single dot lies in the first byte of each plane line, at offsets 0, 8, 16 and 24.
        // The other bytes pad the line to 8 and must stay zero.
        for (size_t i = 0; i < row.size(); ++i)
            if (i % 8 != 0) {
                EXPECT_EQ(row[i], 0) << i;
            }
    }
}

TEST(PatternRows, LineLengthAndBitmapHeader)
{
    // A line holds two bits per dot, rounded up to whole 64-bit units: 32 dots fill 8 bytes
    // exactly, while 33 need 66 bits and so 16 bytes.
    for (auto [width, line] : std::vector<std::pair<int, uint32_t>>{{1, 8}, {32, 8}, {33, 16}}) {
        RipDataQueue queue;
        Bitmap b(width, 3, kWhite);
        QueuePatternBitmap(b, queue, 1, 0, 0, 360, 600, nullptr, nullptr, Running());
        const PRN_HEADER h = queue.GetHeader();
        EXPECT_EQ(h.bytesPerLine, line) << width;
        // The header's width counts the padded line at four dots per byte, not the bitmap: a width
        // of 33 is reported as 64.
        EXPECT_EQ(h.width, 4 * line) << width;
        EXPECT_EQ(h.height, 3u);
        EXPECT_EQ(h.xDpi, 360u);
        EXPECT_EQ(h.yDpi, 600u);
        EXPECT_EQ(h.reserved44, 1u);
        EXPECT_EQ(queue.GetPendingCount(), 12) << "all-white rows still count";
    }
}

TEST(PatternRows, RowsBottomUpAndMirrored)
{
    RipDataQueue queue;
    Bitmap b(5, 2, kWhite);
    b.SetPixel(0, 0, 0xFF000000u);  // top left: last row, last dot
    b.SetPixel(4, 1, 0xFFFFFF00u);  // bottom right: first row, first dot
    QueuePatternBitmap(b, queue, 1, 0, 0, 720, 600, nullptr, nullptr, Running());
    // The declarators are initialised from left to right, so `first` really is the row queued
    // first. Both pops could not go into one function call, whose arguments have no fixed order.
    const auto first = PopRow(queue, 8), second = PopRow(queue, 8);
    EXPECT_EQ(Dot(first, 8, 0, 0), 3);
    EXPECT_EQ(Dot(second, 8, 3, 4), 3);
    EXPECT_EQ(Dot(first, 8, 3, 4), 0);
}

TEST(PatternRows, BandsRepeatedSendOneHeaderOfTheWholeRun)
{
    RipDataQueue queue;
    PatternBands bands;
    for (int j = 0; j < 3; ++j) bands.push_back(std::make_unique<Bitmap>(8, 1600, kWhite));
    // The last line of a band is its first output row and x = 7 becomes dot 0. Band 1 starts after
    // 1600 rows, and the second run after 3 * 1600 = 4800, so the cyan dot is due in rows 1600 and
    // 6400.
    bands[1]->SetPixel(7, 1599, 0xFF00FFFFu);
    QueuePatternBands(bands, queue, 2, 720, 600, Running());
    const PRN_HEADER h = queue.GetHeader();
    EXPECT_EQ(h.height, 9600u);
    EXPECT_EQ(h.width, 8u) << "the band list's header keeps the band width";
    EXPECT_EQ(h.bytesPerLine, 8u);
    ASSERT_EQ(queue.GetPendingCount(), 9600 * 4);
    std::vector<int> marked;
    // Every row is popped, marked or not, so k stays equal to the output row.
    for (int k = 0; k < 9600; ++k)
        if (Dot(PopRow(queue, 8), 8, 2, 0) == 3) marked.push_back(k);
    EXPECT_EQ(marked, (std::vector<int>{1600, 6400}));
}

TEST(PatternRows, AcrossRepeatsEachPlaneSideBySide)
{
    RipDataQueue queue;
    Bitmap b(4, 1, kWhite);
    // In a 4-wide bitmap x = 3 mirrors to dot 0. Each copy takes a padded 8-byte line, so the
    // second copy starts at byte 8 of the plane, which is dot 32 and not dot 4.
    b.SetPixel(3, 0, 0xDD00FFFFu);
    QueuePatternBitmap(b, queue, 2, 0, 0, 720, 600, nullptr, nullptr, Running());
    const PRN_HEADER h = queue.GetHeader();
    EXPECT_EQ(h.bytesPerLine, 16u);
    EXPECT_EQ(h.width, 64u);
    EXPECT_EQ(h.height, 1u) << "the height is not multiplied";
    const auto row = PopRow(queue, 16);
    EXPECT_EQ(Dot(row, 16, 2, 0), 1);
    EXPECT_EQ(Dot(row, 16, 2, 32), 1);
    // A dot of value 1 sets a single bit, so two bits in the whole row mean the two copies and
    // nothing on any other plane or dot.
    int set = 0;
    for (uint8_t byte : row) set += __builtin_popcount(byte);
    EXPECT_EQ(set, 2);
}

TEST(PatternRows, OverlayAndRawRowsAreOred)
{
    RipDataQueue queue;
    Bitmap b(3, 2, kWhite), overlay(3, 2, kWhite);
    b.SetPixel(2, 1, 0xFFFFFF00u);        // row 0, dot 0, yellow 3
    overlay.SetPixel(2, 1, 0xDD000000u);  // row 0, dot 0, black 1
    overlay.SetPixel(0, 0, 0xEEFF00FFu);  // row 1, dot 2, magenta 2
    // Raw rows are already in queue layout, neither flipped nor mirrored: 32 bytes per row, 8 per
    // plane. The overlay is turned like the bitmap, so its pixel (0, 0) lands in row 1 at dot 2.
    std::vector<uint8_t> raw(2 * 4 * 8, 0);
    raw[2 * 8] = 0x40;          // raw row 0, plane 2, dot 0: 1
    raw[4 * 8 + 2 * 8] = 0x03;  // raw row 1, plane 2, dot 3: 3
    QueuePatternBitmap(b, queue, 1, 0, 0, 720, 600, &overlay, &raw, Running());
    const auto r0 = PopRow(queue, 8), r1 = PopRow(queue, 8);
    // Row 0, dot 0 gets yellow from the bitmap, black from the overlay and cyan from the raw row,
    // and each must survive the others.
    EXPECT_EQ(Dot(r0, 8, 0, 0), 3);
    EXPECT_EQ(Dot(r0, 8, 3, 0), 1);
    EXPECT_EQ(Dot(r0, 8, 2, 0), 1);
    EXPECT_EQ(Dot(r1, 8, 1, 2), 2);
    EXPECT_EQ(Dot(r1, 8, 2, 3), 3);
}

TEST(PatternRows, LaterBandIndexSendsNoHeaderButKeepsTheOverride)
{
    RipDataQueue queue;
    Bitmap band(8, 10, kWhite);
    QueuePatternBitmap(band, queue, 1, 0, 40, 720, 600, nullptr, nullptr, Running());
    EXPECT_EQ(queue.GetHeader().height, 40u);
    // This is a copy taken before the second call. That call asks for 300 dpi, so an unchanged 720
    // shows that band index 1 left the header alone, while its ten rows are still added to the
    // first ten.
    PRN_HEADER marked = queue.GetHeader();
    QueuePatternBitmap(band, queue, 1, 1, 40, 300, 600, nullptr, nullptr, Running());
    EXPECT_EQ(queue.GetHeader().xDpi, marked.xDpi);
    EXPECT_EQ(queue.GetPendingCount(), 80);
}

TEST(PatternRows, StopEndsBandsAndRepeatsAndCutsARowShort)
{
    {
        RipDataQueue queue;
        PatternBands bands;
        for (int j = 0; j < 3; ++j) bands.push_back(std::make_unique<Bitmap>(8, 100, kWhite));
        PatternFeedControl c = Running();
        // Nothing is popped here, so once the count reaches 40 the condition stays true and also
        // holds back the later bands and the second run. Unstopped, the run would queue 600 rows,
        // or 2400 lines.
        c.stop = [&] { return queue.GetPendingCount() >= 40; };  // raised after ten rows
        QueuePatternBands(bands, queue, 2, 720, 600, c);
        EXPECT_EQ(queue.GetPendingCount(), 40) << "no further band or repetition";
    }
    {
        RipDataQueue queue;
        Bitmap b(8, 5, kWhite);
        int tests = 0;
        PatternFeedControl c = Running();
        // The sum counts one test per pixel and one per row: nine for the first row, then four
        // more. The 14th test and all later ones say stop.
        c.stop = [&] { return ++tests > 8 + 1 + 4; };  // mid-way through the second row's pixels
        QueuePatternBitmap(b, queue, 1, 0, 0, 720, 600, nullptr, nullptr, c);
        EXPECT_EQ(queue.GetPendingCount(), 4) << "the row cut short is not pushed";
    }
}

TEST(PatternRows, BacksOffWhileTheQueueIsNearlyFull)
{
    RipDataQueue queue;
    PRN_HEADER h;
    // The call below uses band index 1, which sends no header, so the test sets the line length
    // itself before pushing lines of 8 bytes.
    h.bytesPerLine = 8;
    ASSERT_TRUE(queue.SetHeader(h));
    std::vector<char> line(8, 0);
    for (int i = 0; i < RipDataQueue::kNearlyFullLines - 2; ++i) queue.Push(line.data(), 8);
    std::vector<int> sleeps;
    int highest = 0;
    PatternFeedControl c;
    c.stop = [] { return false; };
    // The queue shrinks only in this callback, by one row of four lines per sleep, so the test
    // needs no reader thread and its counts are repeatable.
    c.sleep = [&](int ms) {
        sleeps.push_back(ms);
        highest = std::max(highest, queue.GetPendingCount());
        std::vector<uint8_t> dest(8);
        for (int i = 0; i < 4; ++i) queue.PopInto(dest.data(), 8);  // a slow reader
    };
    Bitmap b(8, 3, kWhite);
    QueuePatternBitmap(b, queue, 1, 1, 0, 720, 600, nullptr, nullptr, c);
    ASSERT_FALSE(sleeps.empty());
    for (int ms : sleeps) EXPECT_EQ(ms, 100);
    EXPECT_LE(highest, RipDataQueue::kNearlyFullLines + 4) << "never a row pushed above the mark";
    // Three rows add 12 lines. Ending at the starting level means three sleeps took 12 away, so
    // the feed also waits after its last row.
    EXPECT_EQ(queue.GetPendingCount(), RipDataQueue::kNearlyFullLines - 2);
}

// gtest does not allow TEST and TEST_F in one suite, so the test that needs the fixture's file
// paths gets a suite of its own.
class PatternRowsReader : public ProgramFolderTest {};

TEST_F(PatternRowsReader, PythonReaderGetsTheDrawnDotsBack)
{
    Bitmap b(37, 6, kWhite);
    std::set<std::tuple<int, int, int, int>> drawn;  // output row, dot, plane, value
    // Draws a pixel and notes where it must come out, so the two cannot drift apart: (20, 2) is
    // expected in row 5 - 2 = 3 at dot 36 - 20 = 16.
    const auto put = [&](int x, int y, Argb pixel, std::vector<std::pair<int, int>> planes) {
        b.SetPixel(x, y, pixel);
        for (auto [plane, value] : planes) drawn.insert({5 - y, 36 - x, plane, value});
    };
    put(0, 0, 0xFFFFFF00u, {{0, 3}});
    put(36, 5, 0xEEFF00FFu, {{1, 2}});
    put(20, 2, 0xDD00FFFFu, {{2, 1}});
    put(33, 4, 0xFF000000u, {{3, 3}});
    put(5, 3, 0xAAFFFF00u, {{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    put(6, 3, 0xFF808080u, {{0, 3}, {1, 3}, {2, 3}, {3, 3}});
    put(7, 1, 0xFFFF0000u, {});
    RipDataQueue queue;
    QueuePatternBitmap(b, queue, 1, 0, 0, 720, 600, nullptr, nullptr, Running());
    const PRN_HEADER h = queue.GetHeader();
    std::vector<uint8_t> bytes(kPrnHeaderSize);
    h.ToBytes(bytes.data());
    for (int k = 0; k < 6; ++k) {
        const auto row = PopRow(queue, h.bytesPerLine);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    const std::string prn = Exe("pattern.prn"), out = Exe("dots.txt");
    // The temporary stream is destroyed at the end of this statement, so the file is written out
    // and closed before the reader opens it.
    std::ofstream(prn, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "python3 '" + std::string(ZORVIK_SOURCE_DIR) + "/tests/patterns/prn_dots.py' '" + prn +
                                "' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string word;
    unsigned width, height, channels, bits, xdpi, ydpi, line;
    in >> word >> width >> height >> channels >> bits >> xdpi >> ydpi >> line;
    EXPECT_EQ(word, "header");
    EXPECT_EQ(std::vector<unsigned>({width, height, channels, bits, line}), std::vector<unsigned>({64, 6, 4, 2, 16}));
    int rows = 0;
    in >> word >> rows;
    EXPECT_EQ(rows, 6);
    std::set<std::tuple<int, int, int, int>> read;
    int r, d, p, v;
    while (in >> r >> d >> p >> v) read.insert({r, d, p, v});
    // Comparing whole sets finds missing dots as well as extra ones, such as a dot from the red
    // pixel, which was put with no planes.
    EXPECT_EQ(read, drawn);
}

}  // namespace
