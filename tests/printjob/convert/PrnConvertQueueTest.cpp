// The queue converters on small generated jobs: the header they set, every line they push (checked
// pixel by pixel against the layout the printer needs), copies, gaps and crops, and their refusals.
#include "PrnConvertTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace convtest;
using synthprn::JobShape;
using Lines = std::vector<std::vector<uint8_t>>;

// Four pixels share a byte, two bits each, with the first pixel in the top bits: pixel 5 sits in
// byte 1 at shift 4. A pixel past the end of the line reads as 0, so the layout helpers may ask
// for columns the source line does not have and get blank.
uint8_t Px(const std::vector<uint8_t>& line, size_t n)
{
    return n / 4 < line.size() ? uint8_t((line[n / 4] >> (6 - 2 * (n % 4))) & 3) : 0;
}

// The value is ORed in, so the line must start zeroed and a pixel may be set once only: setting 1
// and then 2 would leave 3. There is no range check as in Px; the caller keeps n / 4 inside the
// line.
void SetPx(std::vector<uint8_t>& line, size_t n, uint8_t v) { line[n / 4] |= uint8_t((v & 3) << (6 - 2 * (n % 4))); }

// Holds one queue and one run for the tests that convert a single job through Run. Tests that loop
// over several cases build their own run and queue for each case, so no ended stream or old result
// carries over.
class PrnConvertQueue : public ConvertTest {
protected:
    // Writes the job file and fills the arguments that fit it, with as many rows out as in per
    // group. A test changes single fields afterwards to ask for copies, crops or another row
    // factor.
    PrnQueueConvertArgs Args(const JobShape& s, double xPrint)
    {
        PrnQueueConvertArgs a;
        a.source = WriteJob(s);
        a.output = Temp("temp.temp");
        a.xPrintResolution = xPrint;
        // Whole 600 dpi steps by integer division: 1200 dpi gives groups of 2 rows, 600 dpi gives
        // 1, and 300 dpi gives 0.
        a.yFactorIn = int(s.yDpi / 600);
        a.yFactorOut = a.yFactorIn;
        a.programFolder = Exe();
        a.task = TaskFor(s, a.source);
        return a;
    }
    // Runs the converter to its end, checks that it closed the stream, and only then empties the
    // queue into lines_, which At and Rows read. The header can still be asked from queue_
    // afterwards.
    PrnConvertResult Run(PrnConvertResult (*conv)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&),
                         const PrnQueueConvertArgs& a)
    {
        PrnConvertResult r = RunToEnd(run_, [&](PrnConverterRun& x) { return conv(x, queue_, a); });
        EXPECT_TRUE(queue_.IsStreamEnded());
        lines_ = Drain(queue_);
        return r;
    }
    // Four channel lines per row.
    const std::vector<uint8_t>& At(size_t row, size_t ch) const { return lines_.at(row * 4 + ch); }
    // Integer division hides an incomplete last row: 23 lines count as 5 rows.
    size_t Rows() const { return lines_.size() / 4; }

    RipDataQueue queue_;
    // Declared after queue_, so it is destroyed first and the queue outlives the run that pushes
    // into it.
    PrnConverterRun run_{services_};
    Lines lines_;
};

// Two rows of twelve pixels per triplet become three rows of eight (the two-thirds layout).
std::vector<std::vector<uint8_t>> TwoThirdsRows(const std::vector<uint8_t>& p, const std::vector<uint8_t>& q,
                                               size_t outBytes)
{
    // The outer output rows take the first and third column of every three, and the middle row
    // takes the second column of both source rows. For a full triplet that is 8 + 8 + 8 = 24
    // pixels from 2 x 12, so each source dot is used exactly once.
    static const int kA[8] = {0, 2, 3, 5, 6, 8, 9, 11};
    static const int kC[8] = {0, 2, 3, 5, 6, 8, 9, 11};
    std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(outBytes, 0));
    // A triplet is 3 bytes, or 12 pixels. An 8-byte line gives three of them; the last lacks its
    // third byte, which Px reads as blank.
    for (size_t t = 0; t * 3 < p.size(); ++t)
        for (int i = 0; i < 8; ++i) {
            const size_t out = t * 8 + size_t(i), in = t * 12;
            // SetPx does not check its range, so pixels past the output line are dropped here.
            if (out / 4 >= outBytes)
                continue;
            SetPx(rows[0], out, Px(p, in + size_t(kA[i])));
            // Both pixels of a pair share one source column: i = 4 and i = 5 both give b = 7, the
            // even one from p and the odd one from q.
            const int b = (i / 2) * 3 + 1;  // p1 q1 p4 q4 p7 q7 p10 q10
            SetPx(rows[1], out, i % 2 == 0 ? Px(p, in + size_t(b)) : Px(q, in + size_t(b)));
            SetPx(rows[2], out, Px(q, in + size_t(kC[i])));
        }
    return rows;
}

// Runs the same job with both header kinds, since the channel order of the source depends on the
// header while the output order does not. The expected rows come from TwoThirdsRows, not from the
// converter.
TEST_F(PrnConvertQueue, TwoThirdsWidth360By1200OnAThreeGroupPrinterAt240)
{
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy header: channel 3 - ch" : "84-byte header");
        JobShape s;
        s.width = 32;
        s.height = 5;  // rounded down to whole row groups of G = 2
        s.xDpi = 360;
        s.yDpi = 1200;
        s.legacy = legacy;
        PrnConverterRun run(services_);
        RipDataQueue queue;
        PrnQueueConvertArgs a = Args(s, 240);
        ASSERT_EQ(RunToEnd(run, [&](PrnConverterRun& x) { return ConvertPrnTwoThirdsWidth(x, queue, a); }).state,
                  PrnConvertResult::State::Done);
        const PRN_HEADER h = queue.GetHeader();
        EXPECT_EQ(h.magic, kPrnMagicVKDR);
        EXPECT_EQ(h.xDpi, 240u);
        EXPECT_EQ(h.yDpi, 1800u);
        EXPECT_EQ(h.width, 21u);        // 32 x 2 / 3, truncated
        EXPECT_EQ(h.bytesPerLine, 8u);  // (int)(8 / 1.5) = 5, up to a multiple of 4
        EXPECT_EQ(h.height, 6u);        // 4 rows x 1.5
        EXPECT_EQ(h.channels, 4u);
        const Lines lines = Drain(queue);
        ASSERT_EQ(lines.size(), 24u);
        // Group 0 reads source rows 0 and 1, group 1 reads rows 2 and 3; row 4 must appear
        // nowhere.
        for (uint32_t g = 0; g < 2; ++g)
            for (uint32_t ch = 0; ch < 4; ++ch) {
                // With the legacy header, output channel 0 is filled from source channel 3,
                // channel 1 from 2, and so on.
                const uint32_t src = legacy ? 3 - ch : ch;
                const auto rows = TwoThirdsRows(Line(s, 2 * g, src), Line(s, 2 * g + 1, src), 8);
                // Lines lie row by row with four channels in each: group 1, row 2, channel 3 is
                // line (3 + 2) x 4 + 3 = 23, the last one.
                for (uint32_t k = 0; k < 3; ++k)
                    EXPECT_EQ(lines[(3 * g + k) * 4 + ch], rows[k]) << "group " << g << " row " << k << " ch " << ch;
            }
        // The run hands out two records: the source as it was read, and the converted one, whose
        // header must agree with the queue's.
        TaskInfo source, converted;
        ASSERT_TRUE(run.ConvertedTasks(source, converted));
        EXPECT_EQ(converted.header.yDpi, 1800u);
        EXPECT_EQ(converted.header.height, 6u);
        EXPECT_EQ(source.header.yDpi, 1200u);
    }
}

// Each source row is dealt out over three output rows at a third of the width, so 600 dpi along
// becomes 1800 and 3 rows become 9.
TEST_F(PrnConvertQueue, ThirdWidth720By600GivesThreeRowsPerRow)
{
    JobShape s;
    s.width = 40;  // W' = 13: the last output byte holds one pixel
    s.height = 3;
    s.xDpi = 720;
    s.yDpi = 600;
    ASSERT_EQ(Run(ConvertPrnThirdWidth, Args(s, 240)).state, PrnConvertResult::State::Done);
    const PRN_HEADER h = queue_.GetHeader();
    EXPECT_EQ(h.xDpi, 240u);
    EXPECT_EQ(h.yDpi, 1800u);
    EXPECT_EQ(h.width, 13u);
    EXPECT_EQ(h.bytesPerLine, 4u);  // (int)(10 / 3) = 3, up to 4
    EXPECT_EQ(h.height, 9u);
    ASSERT_EQ(Rows(), 9u);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t ch = 0; ch < 4; ++ch) {
            const std::vector<uint8_t> in = Line(s, r, ch);
            for (uint32_t sub = 0; sub < 3; ++sub) {
                // The expected line stays zero past column 12. Source pixel 39 would fall in
                // column 13, so the comparison also fails if the converter lets it into the
                // padding of the last byte.
                std::vector<uint8_t> expected(4, 0);
                for (size_t c = 0; c < 13; ++c)
                    SetPx(expected, c, Px(in, 3 * c + sub));  // pixel n: row n mod 3, column n / 3
                EXPECT_EQ(At(3 * r + sub, ch), expected) << "row " << r << " part " << sub << " ch " << ch;
            }
        }
}

// Without the cache the converter itself has to push the repeats and the gaps between them. The
// rows are then: copy 0 to 5, gap 6 to 8, copy 9 to 14, gap 15 to 17, half copy 18 to 20.
TEST_F(PrnConvertQueue, CopiesAlongTwoAndAHalfWithoutCacheMakesThreeLoops)
{
    JobShape s;
    s.width = 32;
    s.height = 4;
    s.xDpi = 360;
    s.yDpi = 1200;
    PrnQueueConvertArgs a = Args(s, 240);
    a.copiesAlong = 2.5;
    a.noCache = true;
    // The half row on top keeps the way through millimetres and back clear of a whole number,
    // where a rounding error could cut 3 rows down to 2.
    a.gapAlong = 3.5 / 1800 * 25.4;  // 3 rows at 1800 dpi
    // The job record asks for the same copies, so the check at the end can tell that the converter
    // reset the count.
    a.task.copies_y = 2.5;
    ASSERT_EQ(Run(ConvertPrnTwoThirdsWidth, a).state, PrnConvertResult::State::Done);
    // 6 rows x 2.5 = 15, a multiple of 3; two gaps of 3 rows.
    EXPECT_EQ(queue_.GetHeader().height, 21u);
    ASSERT_EQ(Rows(), 21u);
    const std::vector<uint8_t> blank(8, 0);
    for (size_t ch = 0; ch < 4; ++ch) {
        for (size_t r = 0; r < 6; ++r) {
            EXPECT_EQ(At(9 + r, ch), At(r, ch));         // the second copy
            if (r < 3) {
                EXPECT_EQ(At(18 + r, ch), At(r, ch));    // the first half of the third
            }
        }
        for (size_t r : {6, 7, 8, 15, 16, 17})
            EXPECT_EQ(At(r, ch), blank) << "gap row " << r;
    }
    TaskInfo source, converted;
    ASSERT_TRUE(run_.ConvertedTasks(source, converted));
    EXPECT_EQ(converted.copies_y, 1.0);  // every copy is in the lines
}

// A whole number of copies with the cache is not unrolled: one copy of 6 rows is pushed, the 2 mm
// gap adds no rows, and the converted record keeps its 3 copies.
TEST_F(PrnConvertQueue, CopiesAlongThreeWithTheCacheAreLeftToTheEngine)
{
    JobShape s;
    s.width = 32;
    s.height = 4;
    s.xDpi = 360;
    s.yDpi = 1200;
    PrnQueueConvertArgs a = Args(s, 240);
    a.copiesAlong = 3;
    a.gapAlong = 2;
    a.task.copies_y = 3;
    ASSERT_EQ(Run(ConvertPrnTwoThirdsWidth, a).state, PrnConvertResult::State::Done);
    EXPECT_EQ(queue_.GetHeader().height, 6u);
    EXPECT_EQ(Rows(), 6u);
    TaskInfo source, converted;
    ASSERT_TRUE(run_.ConvertedTasks(source, converted));
    EXPECT_EQ(converted.copies_y, 3.0);
}

// Every queue converter pushes exactly the lines its header announces, with a crop and with a
// fractional last copy.
TEST_F(PrnConvertQueue, PushedLinesMatchTheHeaderWithCropsAndPartialCopies)
{
    // Crops are given in source rows and the gap in millimetres. A yOut of 0 means that the output
    // factor stays equal to the input factor.
    struct Case {
        const char* name;
        PrnConvertResult (*conv)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&);
        uint32_t channels, xDpi, yDpi;
        double xPrint;
        int yOut;
        double cropTopRows, cropRows, copies, gapMm;
        bool noCache;
    } cases[] = {
        {"two-thirds, crop", ConvertPrnTwoThirdsWidth, 4, 360, 1200, 240, 0, 4, 10, 1, 0, false},
        {"two-thirds, 2.3 copies", ConvertPrnTwoThirdsWidth, 4, 360, 1200, 240, 0, 0, 0, 2.3, 1, true},
        {"third, crop", ConvertPrnThirdWidth, 4, 720, 600, 240, 0, 3, 7, 1, 0, false},
        {"third, 1.5 copies", ConvertPrnThirdWidth, 4, 720, 600, 240, 0, 0, 0, 1.5, 0.5, true},
        {"twelve, crop", ConvertPrnTwelveChannel, 12, 600, 600, 600, 0, 2, 9, 1, 0, false},
        {"twelve, 2.5 copies", ConvertPrnTwelveChannel, 12, 600, 1200, 600, 0, 0, 0, 2.5, 1, true},
        {"y factor, crop", ConvertPrnYFactor, 4, 600, 1200, 600, 3, 4, 10, 1, 0, false},
        {"y factor, 1.7 copies", ConvertPrnYFactor, 4, 600, 1200, 600, 3, 0, 0, 1.7, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.width = 32;
        // An odd height leaves a row over wherever groups have 2 rows, so rounding down to whole
        // groups is exercised together with crops and copies.
        s.height = 21;
        s.channels = c.channels;
        s.xDpi = c.xDpi;
        s.yDpi = c.yDpi;
        PrnQueueConvertArgs a = Args(s, c.xPrint);
        a.yFactorOut = c.yOut ? c.yOut : a.yFactorIn;
        // The tiny addition keeps the row count from falling just under a whole number when it is
        // worked back from millimetres: 4 rows at 1200 dpi must not become 3.
        a.cropTop = c.cropTopRows / c.yDpi * 25.4 + 1e-9;
        a.cropLength = c.cropRows / c.yDpi * 25.4 + 1e-9;
        a.copiesAlong = c.copies;
        a.gapAlong = c.gapMm;
        a.noCache = c.noCache;
        PrnConverterRun run(services_);
        RipDataQueue queue;
        ASSERT_EQ(RunToEnd(run, [&](PrnConverterRun& x) { return c.conv(x, queue, a); }).state,
                  PrnConvertResult::State::Done);
        // Four lines per row holds for the twelve-channel jobs as well, as their output has four
        // channels.
        EXPECT_EQ(Drain(queue).size(), size_t(queue.GetHeader().height) * 4);
        // Without this a converter that announced no rows and pushed none would pass the
        // comparison above.
        EXPECT_GT(queue.GetHeader().height, 0u);
        TaskInfo source, converted;
        // The records are checked only where the run provides them. A crop left in the converted
        // record would be applied a second time to lines that are already cropped.
        if (run.ConvertedTasks(source, converted)) {
            EXPECT_EQ(converted.area_y_mm, 0.0);  // the crop is in the lines
            EXPECT_EQ(converted.area_height_mm, 0.0);
        }
    }
}

// With only 4 rows in the image, both copies are empty and just the gap between them remains: 3
// blank rows. The header must announce those 3 and not the rows the crop length asks for.
TEST_F(PrnConvertQueue, ACropTopPastTheImagePushesOnlyTheGaps)
{
    JobShape s;
    s.width = 32;
    s.height = 4;
    s.xDpi = 720;
    s.yDpi = 600;
    PrnQueueConvertArgs a = Args(s, 240);
    a.cropTop = 10;  // 236 rows at 600 dpi
    a.cropLength = 1;
    a.copiesAlong = 2;
    a.noCache = true;
    a.gapAlong = 3.5 / 1800 * 25.4;
    ASSERT_EQ(Run(ConvertPrnThirdWidth, a).state, PrnConvertResult::State::Done);
    EXPECT_EQ(queue_.GetHeader().height, 3u);
    ASSERT_EQ(Rows(), 3u);
    for (const auto& line : lines_)
        EXPECT_EQ(line, std::vector<uint8_t>(line.size(), 0));
}

// Twelve channels are split into three sets of four that are stacked along the job, so the rows
// and the resolution along triple: 4 rows at 600 dpi become 12 at 1800.
TEST_F(PrnConvertQueue, TwelveChannelsBecomeThreeFourChannelRows)
{
    for (uint32_t yDpi : {600u, 1200u}) {
        SCOPED_TRACE(yDpi);
        JobShape s;
        s.width = 16;
        s.height = 4;
        s.channels = 12;
        s.yDpi = yDpi;
        const uint32_t nIn = yDpi / 600;
        // Fresh services for each resolution, so the log count at the end belongs to one
        // conversion.
        FakeConvertServices services;
        PrnConverterRun run(services);
        RipDataQueue queue;
        PrnQueueConvertArgs a = Args(s, 600);
        ASSERT_EQ(RunToEnd(run, [&](PrnConverterRun& x) { return ConvertPrnTwelveChannel(x, queue, a); }).state,
                  PrnConvertResult::State::Done);
        EXPECT_EQ(queue.GetHeader().yDpi, yDpi * 3);
        EXPECT_EQ(queue.GetHeader().height, 12u);
        EXPECT_EQ(queue.GetHeader().channels, 4u);
        const Lines lines = Drain(queue);
        ASSERT_EQ(lines.size(), 48u);
        size_t i = 0;
        // The set with channels 8 to 11 comes first and 0 to 3 last. All rows of a group go out
        // for one set before the next begins: at 1200 dpi the order is row 0 and row 1 of channels
        // 8 to 11, then both rows of 4 to 7, then of 0 to 3.
        for (uint32_t group = 0; group < 4 / nIn; ++group)
            for (uint32_t part : {8u, 4u, 0u})
                for (uint32_t r = 0; r < nIn; ++r)
                    for (uint32_t c = 0; c < 4; ++c)
                        EXPECT_EQ(lines[i++], Line(s, group * nIn + r, part + c));
        EXPECT_EQ(services.LogCount(974), 1);
    }
}

// n_in rows become n_out: every dot of a group's rows lands in one of its output rows.
TEST_F(PrnConvertQueue, YFactorSpreadsEachGroupOverMoreRows)
{
    JobShape s;
    s.width = 64;
    s.height = 8;
    s.yDpi = 1200;
    PrnQueueConvertArgs a = Args(s, 600);
    a.yFactorOut = 3;
    ASSERT_EQ(Run(ConvertPrnYFactor, a).state, PrnConvertResult::State::Done);
    EXPECT_EQ(queue_.GetHeader().yDpi, 1800u);
    EXPECT_EQ(queue_.GetHeader().height, 12u);
    ASSERT_EQ(Rows(), 12u);
    for (uint32_t g = 0; g < 4; ++g)
        for (uint32_t ch = 0; ch < 4; ++ch) {
            const std::vector<uint8_t> r0 = Line(s, 2 * g, ch), r1 = Line(s, 2 * g + 1, ch);
            for (size_t x = 0; x < 64; ++x) {
                // The two source rows and the three output rows are each ORed together and
                // compared. This proves that no dot is lost or invented while leaving open which
                // output row it lands in.
                const uint8_t in = Px(r0, x) | Px(r1, x);
                const uint8_t out = Px(At(3 * g, ch), x) | Px(At(3 * g + 1, ch), x) | Px(At(3 * g + 2, ch), x);
                // Stops at the first wrong pixel; otherwise a layout error could report up to 4 x
                // 4 x 64 = 1024 failures.
                ASSERT_EQ(out, in) << "group " << g << " ch " << ch << " x " << x;
            }
        }
    EXPECT_EQ(services_.LogCount(1205), 1);
}

// Each case asks for a layout the converter must turn down before it pushes anything. The source
// files exist and have valid headers, so NotSupported can't be mistaken for a failed open.
TEST_F(PrnConvertQueue, LayoutsOutsideTheBuffersAreRefused)
{
    struct Case {
        const char* name;
        PrnConvertResult (*conv)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&);
        uint32_t width, channels, xDpi, yDpi;
        double xPrint;
        int yIn, yOut;
    } cases[] = {
        {"two-thirds, lines of 6 bytes", ConvertPrnTwoThirdsWidth, 24, 4, 360, 1200, 240, 2, 2},
        {"two-thirds, six channels", ConvertPrnTwoThirdsWidth, 32, 6, 360, 1200, 240, 2, 2},
        {"two-thirds, ratio 2", ConvertPrnTwoThirdsWidth, 32, 4, 480, 1200, 240, 2, 2},
        {"two-thirds, odd row groups", ConvertPrnTwoThirdsWidth, 32, 4, 360, 1800, 240, 3, 3},
        {"third, ratio 1.5", ConvertPrnThirdWidth, 32, 4, 360, 600, 240, 1, 1},
        {"y factor, 9 rows out", ConvertPrnYFactor, 32, 4, 600, 1200, 600, 2, 9},
        {"y factor, groups not the file's", ConvertPrnYFactor, 32, 4, 600, 1200, 600, 1, 3},
        {"twelve, below 600 dpi", ConvertPrnTwelveChannel, 32, 12, 600, 300, 600, 0, 0},
        {"twelve, 21 channels", ConvertPrnTwelveChannel, 32, 21, 600, 600, 600, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.width = c.width;
        s.height = 4;
        s.channels = c.channels;
        s.xDpi = c.xDpi;
        s.yDpi = c.yDpi;
        PrnQueueConvertArgs a = Args(s, c.xPrint);
        // Set after Args, which would derive the factors from the file: one case needs 1 where a
        // 1200 dpi file gives 2.
        a.yFactorIn = c.yIn;
        a.yFactorOut = c.yOut;
        PrnConverterRun run(services_);
        RipDataQueue queue;
        const PrnConvertResult r = RunToEnd(run, [&](PrnConverterRun& x) { return c.conv(x, queue, a); });
        EXPECT_EQ(r.failure, PrnConvertFailure::NotSupported);
        // A refusal still has to end the stream, with no line left in it, or a reader would have
        // no sign that nothing is coming.
        EXPECT_TRUE(queue.IsStreamEnded());
        EXPECT_EQ(queue.GetPendingCount(), 0);
    }
}

// The arguments are filled by hand because Args would write the very file that has to be absent.
TEST_F(PrnConvertQueue, AMissingSourceEndsTheStreamAsFailed)
{
    using Conv = PrnConvertResult (*)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&);
    for (Conv conv : {Conv(ConvertPrnTwoThirdsWidth), Conv(ConvertPrnThirdWidth), Conv(ConvertPrnTwelveChannel),
                      Conv(ConvertPrnYFactor)}) {
        PrnQueueConvertArgs a;
        a.source = Exe("missing.prn");
        a.xPrintResolution = 240;
        a.yFactorIn = 1;
        a.yFactorOut = 2;
        PrnConverterRun run(services_);
        RipDataQueue queue;
        const PrnConvertResult r = RunToEnd(run, [&](PrnConverterRun& x) { return conv(x, queue, a); });
        EXPECT_EQ(r.failure, PrnConvertFailure::SourceNotOpened);
        EXPECT_TRUE(queue.IsStreamEnded());
    }
}

// A cancel in the middle: the converter stops at its next boundary, even while the queue is full
// and nobody reads it, and ends the stream.
TEST_F(PrnConvertQueue, ACancelInTheMiddleStopsEveryQueueConverter)
{
    struct Case {
        const char* name;
        PrnConvertResult (*conv)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&);
        uint32_t channels, xDpi, yDpi;
        double xPrint;
        int yOut;
    } cases[] = {
        {"two-thirds", ConvertPrnTwoThirdsWidth, 4, 360, 1200, 240, 2},
        {"third", ConvertPrnThirdWidth, 4, 720, 600, 240, 1},
        {"twelve", ConvertPrnTwelveChannel, 12, 600, 600, 600, 1},
        {"y factor", ConvertPrnYFactor, 4, 600, 1200, 600, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.width = 16;
        s.height = 40000;  // more lines than the ring holds
        s.channels = c.channels;
        s.xDpi = c.xDpi;
        s.yDpi = c.yDpi;
        PrnQueueConvertArgs a = Args(s, c.xPrint);
        a.yFactorOut = c.yOut;
        // The cancel flag stays set once raised, so shared services would stop the next case
        // before it began.
        FakeConvertServices services;
        PrnConverterRun run(services);
        RipDataQueue queue;
        // Started directly, as RunToEnd would wait for an end that can't come while the queue is
        // full and unread. The kind is the same for all four; the body decides which converter
        // runs.
        ASSERT_TRUE(run.Start(PrnConverterKind::YFactor, [&](PrnConverterRun& x) { return c.conv(x, queue, a); }));
        // Waiting for 1000 lines makes sure the cancel meets a converter at work. The check for
        // its end keeps the loop from spinning forever if the converter gives up early.
        while (queue.GetPendingCount() < 1000 && !run.Ended())
            std::this_thread::yield();
        services.cancel = true;
        // Stop comes before the result and the queue are looked at, so the converter no longer
        // changes them.
        run.Stop();
        EXPECT_EQ(run.Result().state, PrnConvertResult::State::Stopped);
        EXPECT_TRUE(queue.IsStreamEnded());
        EXPECT_LE(queue.GetPendingCount(), int(RipDataQueue::kSlotCount));
    }
}

} // namespace
