/*
 * Runs BandReader on synthetic images from a file or a RipDataQueue and compares the lines it
 * hands to a PassSink with an independent per-pixel model. A Placement states a case in dots and
 * rows, Fixture turns it into job parameters in millimetres, and Reference builds the expected
 * lines from the same image. Further tests cover growing files, stop requests, streams that end
 * early, queued blocks and refused input, with an injected sleep instead of real waiting. Test
 * hooks are set between Create and the first read. The job is shared state: Create writes the
 * geometry into it, and a stop flag set in it later must still reach the reader.
 */
#include "printdata/BandReader.h"
#include "printdata/OverlayPatterns.h"
#include "printdata/PassSink.h"
#include "printdata/PrnLabel.h"
#include "printdata/RipDataQueue.h"

#include "SyntheticPrn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr uint32_t kDpi = 600;

// Lengths that truncate to exactly `dots` at 600 dpi.
double MmFor(uint64_t dots) { return (double(dots) + 0.5) * 25.4 / kDpi; }

// Records every line handed on, then scribbles over it: a reader that hands out its cache
// would replay the scribbles in later copies.
class RecordingSink : public PassSink {
public:
    // Counts down by one per call, so a start value of 3 reports 3, 2, 1 and then 0, as if the
    // blocks were being consumed while the reader polls.
    int BlockCount() override { return blocksWaiting > 0 ? blocksWaiting-- : 0; }
    void TakeLine(uint8_t* line, int lineBytes, uint32_t magic) override
    {
        this->magic = magic;
        if (!line) {
            // Null lines are counted apart, so that a test can require that none arrived without
            // the copy below reading through the pointer.
            ++nullLines;
            return;
        }
        lines.emplace_back(line, line + lineBytes);
        std::memset(line, 0xEE, size_t(lineBytes));
    }
    void EndOfInput(bool stopped) override { ended = stopped ? 2 : 1; }

    std::vector<std::vector<uint8_t>> lines;
    int nullLines = 0;
    // 0 until EndOfInput is called, then 1 for a normal end and 2 for a stop.
    int ended = 0;
    int blocksWaiting = 0;
    uint32_t magic = 0;
};

// One case of the table. Sizes are kept in dots and rows so that the model works with integers;
// only the copy counts may have fractions.
struct Placement {
    const char* name;
    double copiesX = 1, copiesY = 1;
    uint64_t gapDots = 0, gapRows = 0;
    uint64_t cropLeft = 0, cropWidth = 0, cropTop = 0, cropLength = 0; // dots / rows; 0 = none
    bool mirror = false;
    bool label = false, labelMirror = false;
    int32_t labelBytesPerLine = 6;
    int overlays = 0;
    bool noCopyCache = false;
};

// A small image whose lines have padding: 12 bytes hold 48 pixels of 2 bits, but the width is 37.
// Reading past the width but inside the line therefore differs from reading past the line.
struct Source {
    synthprn::JobShape shape;
    Source()
    {
        shape.width = 37;
        shape.height = 9;
        shape.bytesPerLine = 12;
        shape.xDpi = kDpi;
        shape.yDpi = kDpi;
        shape.seed = 7;
    }
};

std::vector<uint8_t> LabelData(int rows, int32_t bpl)
{
    // Each label row takes four lines of bpl bytes, which is the stride Reference uses to step
    // from row to row.
    std::vector<uint8_t> d(size_t(rows) * 4 * size_t(bpl));
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = uint8_t(i * 37 + 11);
    return d;
}

OverlayPatternList Overlays(int count)
{
    OverlayPatternList list;
    for (int p = 0; p < count; ++p) {
        std::array<uint8_t, kOverlayPatternBytes> a{};
        // Pattern p sets every seventh byte, starting at byte p, so two patterns never touch the
        // same byte and a wrong choice of pattern shows. The cast drops high bits: 0x41 << 2 is
        // 0x104 and is stored as 0x04.
        for (size_t j = 0; j < a.size(); ++j)
            a[j] = uint8_t((j % 7 == size_t(p)) ? 0x41 << p : 0);
        list.patterns.push_back(a);
    }
    return list;
}

// Pixels are packed four to a byte with the first in the top bits: x = 5 goes to byte 1, shifted
// left by 4. The value is ORed in, so the line must be zero at that pixel beforehand.
void SetPixel(std::vector<uint8_t>& line, uint64_t x, uint8_t v)
{
    line[x / 4] |= uint8_t(v << (6 - 2 * (x % 4)));
}
uint8_t GetPixel(const uint8_t* line, uint64_t x) { return (line[x / 4] >> (6 - 2 * (x % 4))) & 3; }

// Straightforward per-pixel model of what the reader must hand on.
std::vector<std::vector<uint8_t>> Reference(const synthprn::JobShape& s, const Placement& p, bool fromQueue,
                                            const PrnLabel* label, const OverlayPatternList* overlays)
{
    const uint64_t bpl = synthprn::BytesPerLine(s);
    // Without a crop width the copy is as wide as the image, but never wider than the stored line
    // can hold.
    const uint64_t sourceWidth = std::min<uint64_t>(s.width, bpl * 4);
    const uint64_t cw = p.cropWidth ? p.cropWidth : sourceWidth;
    uint64_t imageRows = s.height, cropTop = 0;
    // The crop top counts only together with a crop length. With 9 rows, a top of 6 and a length
    // of 8, 3 rows are left. The comparison before the subtraction keeps the unsigned difference
    // from wrapping when the top lies past the image.
    if (p.cropLength) {
        cropTop = p.cropTop;
        imageRows = std::min<uint64_t>({s.height, p.cropLength, s.height > cropTop ? s.height - cropTop : 0});
    }
    const uint64_t rowsPerCopy = imageRows + p.gapRows;
    // Gaps lie only between copies, hence ceil - 1 of them. For 6 rows, 2.5 copies and a gap of 2
    // this is 15 + 2 * 2 = 19 rows.
    const uint64_t outImageRows =
        uint64_t(double(imageRows) * p.copiesY) + p.gapRows * uint64_t(std::ceil(p.copiesY) - 1);
    const uint64_t whole = uint64_t(p.copiesX);
    const double frac = p.copiesX - double(whole);
    // The same rule across the line: 20 dots, 2.5 copies and a gap of 6 give 50 + 12 = 62 pixels.
    const uint64_t pixels =
        uint64_t(double(cw) * p.copiesX + double(p.gapDots) * (std::ceil(p.copiesX) - 1));
    // Lines are padded to whole groups of 16 pixels, or 4 bytes. 62 pixels become 16 bytes, so P
    // is 64 and the last two pixels stay zero.
    const uint64_t lineBytes = (pixels + 15) / 16 * 4;
    const uint64_t P = lineBytes * 4;

    std::vector<std::vector<uint8_t>> out;
    // The order matters: the overlay goes on after the mirroring and is not mirrored itself. The
    // whole padded line is reversed, so the padding ends up at the left.
    auto finish = [&](std::vector<uint8_t> line, bool mirror) {
        if (mirror) {
            std::vector<uint8_t> m(lineBytes, 0);
            for (uint64_t x = 0; x < P; ++x)
                SetPixel(m, x, GetPixel(line.data(), P - 1 - x));
            line = m;
        }
        if (overlays && !overlays->patterns.empty()) {
            // The pattern follows the number of lines already put out, so it moves on with every
            // channel line and runs on through gap rows and into the label.
            const auto& pat = overlays->patterns[out.size() % overlays->patterns.size()];
            for (uint64_t j = 0; j < lineBytes; ++j)
                line[j] |= pat[j % kOverlayPatternBytes];
        }
        out.push_back(line);
    };
    std::vector<uint8_t> src(bpl);
    for (uint64_t R = 0; R < outImageRows; ++R) {
        // Position within the copy and the gap after it. Values from imageRows up fall in the gap
        // and give blank lines, one for each channel.
        const uint64_t pos = R % rowsPerCopy;
        for (uint32_t c = 0; c < s.channels; ++c) {
            std::vector<uint8_t> line(lineBytes, 0);
            if (pos < imageRows) {
                // Rows from the queue are taken from its first row on, while a file is read from
                // the crop top. The number of rows is shortened by the crop in both cases.
                synthprn::FillLine(s, fromQueue ? pos : cropTop + pos, c, src.data());
                // Pixels past the stored line read as zero. With a left crop of 30 and a width of
                // 40, source pixels 30 to 47 come from the line and the rest of the copy is blank.
                auto at = [&](uint64_t sx) -> uint8_t { return sx < bpl * 4 ? GetPixel(src.data(), sx) : 0; };
                for (uint64_t x = 0; x < P; ++x) {
                    // i is the copy and o the offset in it. With 20 dots, a gap of 6 and 2.5
                    // copies, x = 52 starts copy 2, of which only offsets 0 to 9 are drawn, up to
                    // x = 61.
                    const uint64_t i = x / (cw + p.gapDots), o = x % (cw + p.gapDots);
                    if ((i < whole && o < cw) || (i == whole && double(o) < double(cw) * frac))
                        SetPixel(line, x, at(p.cropLeft + o));
                }
            }
            finish(line, p.mirror);
        }
    }
    // The label strip is 0.4 inch long, 240 rows at 600 dpi, however few rows the label itself
    // has; the rows after its last one are blank.
    const uint64_t labelRows = label && label->enabled ? uint64_t(kDpi) * 4 / 10 : 0;
    for (uint64_t k = 0; k < labelRows * s.channels; ++k) {
        std::vector<uint8_t> line(lineBytes, 0);
        // Four output lines share a label row, and all of them read the first of the four lines
        // stored for it.
        const uint64_t row = k / 4;
        if (row < uint64_t(label->height)) {
            const uint8_t* l = label->data + row * 4 * uint64_t(label->bytesPerLine);
            const uint64_t lp = uint64_t(label->bytesPerLine) * 4;
            for (uint64_t x = 0; x < P; ++x) {
                // The label is aligned to the right edge. A 24-pixel label on a 48-pixel line
                // starts at x = 24, while a 160-pixel label loses its first 112 pixels.
                if (lp < P) {
                    if (x >= P - lp)
                        SetPixel(line, x, GetPixel(l, x - (P - lp)));
                } else {
                    SetPixel(line, x, GetPixel(l, x + (lp - P)));
                }
            }
        }
        finish(line, label->mirror);
    }
    return out;
}

// Owns everything the job points to. The job holds the address of label, and label the address of
// the bytes in labelData, so the fixture must stay in place and outlive the reader.
struct Fixture {
    Source source;
    PrnJobParams job;
    PrnLabel label;
    std::vector<uint8_t> labelData;
    OverlayPatternList overlays;
    std::string path;

    void Apply(const Placement& p)
    {
        job.copiesX = p.copiesX;
        job.copiesY = p.copiesY;
        // Zero is passed as a true zero, because MmFor(0) would give half a dot and not an absent
        // value.
        job.gapX = p.gapDots ? MmFor(p.gapDots) : 0;
        job.gapY = p.gapRows ? MmFor(p.gapRows) : 0;
        job.cropLeft = p.cropLeft ? MmFor(p.cropLeft) : 0;
        job.cropWidth = p.cropWidth ? MmFor(p.cropWidth) : 0;
        job.cropTop = p.cropTop ? MmFor(p.cropTop) : 0;
        job.cropLength = p.cropLength ? MmFor(p.cropLength) : 0;
        job.mirrorX = p.mirror;
        job.noCopyCache = p.noCopyCache;
        job.headCount = 4;
        if (p.label) {
            labelData = LabelData(5, p.labelBytesPerLine);
            label.enabled = 1;
            label.mirror = p.labelMirror;
            label.bytesPerLine = p.labelBytesPerLine;
            label.width = p.labelBytesPerLine * 4;
            label.height = 5;
            label.data = labelData.data();
            job.jobLabel = &label;
        }
        overlays = Overlays(p.overlays);
    }
};

class BandReaderPlacement : public ::testing::TestWithParam<std::tuple<Placement, bool>> {};

TEST_P(BandReaderPlacement, MatchesTheReference)
{
    const auto& [p, fromQueue] = GetParam();
    TempDir dir;
    Fixture f;
    f.Apply(p);
    RipDataQueue queue;
    if (fromQueue) {
        // The header has to be in the queue before Create, which takes the geometry from it.
        ASSERT_TRUE(queue.SetHeader(synthprn::Header(f.source.shape)));
        // The producer sends the rows of one copy, again for every copy without the cache.
        const int copies = p.noCopyCache ? int(std::ceil(p.copiesY)) : 1;
        for (int c = 0; c < copies; ++c) {
            const auto rows = synthprn::Rows(f.source.shape, 0, f.source.shape.height);
            queue.PushLines(reinterpret_cast<const char*>(rows.data()), int(synthprn::BytesPerLine(f.source.shape)),
                            int(f.source.shape.height * f.source.shape.channels));
        }
    } else {
        f.path = dir.File("job.prn");
        ASSERT_TRUE(synthprn::WriteFile(f.path, synthprn::File(f.source.shape)));
        f.job.prnPath = f.path.c_str();
    }
    auto reader = BandReader::Create(f.job, 1, 600, fromQueue ? &queue : nullptr);
    ASSERT_TRUE(reader);
    // 144 bytes are three rows of four 12-byte channel lines, so the nine image rows need several
    // chunks.
    reader->SetChunkTargetForTest(3 * 4 * 12); // three rows per chunk: chunk borders are crossed
    RecordingSink sink;
    EXPECT_EQ(0, reader->ReadLoop(sink, fromQueue ? &queue : nullptr, p.overlays ? &f.overlays : nullptr));

    const auto expected =
        Reference(f.source.shape, p, fromQueue, p.label ? &f.label : nullptr, p.overlays ? &f.overlays : nullptr);
    ASSERT_EQ(expected.size(), sink.lines.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], sink.lines[i]) << "line " << i;
    EXPECT_EQ(0, sink.nullLines);
    EXPECT_EQ(1, sink.ended);
    EXPECT_EQ(kPrnMagicVKDR, sink.magic);
    // Create has written the geometry and the crop into the job. The crop in dots also confirms
    // that the millimetre value truncated back to the intended number.
    EXPECT_EQ(f.source.shape.height, f.job.geometry.height);
    EXPECT_EQ(uint32_t(p.cropLeft), f.job.cropLeftDots);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BandReaderPlacement,
    ::testing::Combine(
        ::testing::Values(
            Placement{.name = "plain"},
            Placement{.name = "crop", .cropLeft = 3, .cropWidth = 20, .cropTop = 2, .cropLength = 5},
            Placement{.name = "cropLengthPastImage", .cropTop = 6, .cropLength = 8},
            Placement{.name = "copiesAcrossWithGap", .copiesX = 2.5, .gapDots = 6, .cropWidth = 20},
            Placement{.name = "copiesAlongWithGap", .copiesY = 2, .gapRows = 3},
            Placement{.name = "copiesAlongFraction", .copiesY = 1.5},
            Placement{.name = "copiesBothWays", .copiesX = 2, .copiesY = 3, .gapDots = 5, .gapRows = 2},
            Placement{.name = "noCopyCache", .copiesY = 2, .gapRows = 1, .noCopyCache = true},
            Placement{.name = "mirror", .copiesX = 2, .gapDots = 3, .mirror = true},
            Placement{.name = "labelNarrow", .label = true, .labelMirror = true},
            Placement{.name = "labelWide", .label = true, .labelBytesPerLine = 40},
            Placement{.name = "overlay", .copiesY = 2, .overlays = 3},
            Placement{.name = "cropPastTheLine", .copiesX = 2, .cropLeft = 30, .cropWidth = 40},
            Placement{.name = "everything", .copiesX = 1.5, .copiesY = 2.5, .gapDots = 4, .gapRows = 2,
                      .cropLeft = 2, .cropWidth = 30, .cropTop = 1, .cropLength = 6, .mirror = true,
                      .label = true, .overlays = 2}),
        ::testing::Bool()),
    [](const auto& info) {
        // The suffix keeps the names unique, since every placement runs once from a file and once
        // from the queue.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_queue" : "_file");
    });

TEST(BandReader, PlacementOfTheEdgeCases)
{
    PrnGeometry g;
    g.height = 1000;
    g.width = g.sourceWidth = 1000;
    g.xDpi = g.yDpi = 600;
    g.bitsPerPixel = 2;
    g.bytesPerLine = 250;
    g.channels = 4;
    PrnJobParams job;
    job.copiesX = 2.5;
    job.copiesY = 1;
    job.gapX = MmFor(40);
    BandPlacement p = ComputeBandPlacement(job, g, false);
    // 2.5 * 1000 dots plus two gaps of 40 are 2580 pixels, which round up to 162 groups of 16, or
    // 648 bytes.
    EXPECT_EQ(648u, p.lineBytes);
    EXPECT_EQ(2u, p.wholeCopiesX);

    job.copiesX = 1;
    job.gapX = 0;
    job.cropTop = 10;
    job.cropLength = 0;
    EXPECT_EQ(0u, ComputeBandPlacement(job, g, false).cropTopRows); // no length: no crop top
    job.cropLength = 20;
    p = ComputeBandPlacement(job, g, true);
    // 10 mm at 600 dpi are 236.2 rows and 20 mm are 472.4; both are truncated. The label rows are
    // a fixed 0.4 inch.
    EXPECT_EQ(236u, p.cropTopRows);
    EXPECT_EQ(240u, p.labelRows);
    EXPECT_EQ(472u, p.imageRows);

    job.cropLength = 0;
    job.cropTop = 0;
    job.copiesY = 2;
    job.gapY = MmFor(10);
    g.height = 100;
    p = ComputeBandPlacement(job, g, false);
    EXPECT_EQ(110u, p.rowsPerCopy);
    // Two copies of 100 rows have one gap of 10 between them and none after the last, although
    // rowsPerCopy includes the gap.
    EXPECT_EQ((200u + 10u) * 4u, p.imageLines);
    job.copiesY = 1.5;
    job.gapY = 0;
    EXPECT_EQ(150u * 4u, ComputeBandPlacement(job, g, false).imageLines);
}

TEST(BandReader, MirrorMovesTheFirstPixelToTheLastByte)
{
    TempDir dir;
    synthprn::JobShape s;
    s.width = 64;
    s.height = 1;
    s.seed = 3;
    auto bytes = synthprn::File(s);
    std::fill(bytes.begin() + kPrnHeaderSize, bytes.end(), 0);
    // Sets only pixel 0 of the first line, to its highest value. Mirrored, it must land in the
    // lowest two bits of the last byte, so both the byte order and the pixel order within a byte
    // are reversed.
    bytes[kPrnHeaderSize] = 0xC0;
    const std::string path = dir.File("m.prn");
    ASSERT_TRUE(synthprn::WriteFile(path, bytes));
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    job.mirrorX = 1;
    job.prnPath = path.c_str();
    auto reader = BandReader::Create(job, 1, 600, nullptr);
    ASSERT_TRUE(reader);
    const uint8_t* line = reader->ReadLine(nullptr);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(0x03, line[reader->lineBytes() - 1]);
    EXPECT_EQ(0x00, line[0]);
}

TEST(BandReader, GrowingFileGivesTheSameRows)
{
    TempDir dir;
    Source src;
    const auto whole = synthprn::File(src.shape);
    const size_t rowBytes = 4 * 12;
    const std::string path = dir.File("growing.prn");
    // Two full rows and 17 bytes of the third: the reader may hand on the first two but must wait
    // for the rest.
    size_t written = kPrnHeaderSize + 2 * rowBytes + 17; // a torn row at the end
    ASSERT_TRUE(synthprn::WriteFile(path, {whole.begin(), whole.begin() + long(written)}));

    PrnJobParams job;
    job.copiesX = 1;
    job.copiesY = 2;
    job.gapY = MmFor(1);
    job.prnPath = path.c_str();
    auto reader = BandReader::Create(job, 1, 600, nullptr);
    ASSERT_TRUE(reader);
    reader->SetChunkTargetForTest(2 * rowBytes);
    int waits = 0;
    // Each wait of the reader lets the converter write some more.
    reader->SetSleepForTest([&](int ms) {
        EXPECT_EQ(1000, ms);
        ++waits;
        // Growing by 43 bytes, 5 less than a row, keeps moving the file's end to another place
        // within a row, until min stops it at the full size.
        written = std::min(whole.size(), written + rowBytes - 5);
        ASSERT_TRUE(synthprn::WriteFile(path, {whole.begin(), whole.begin() + long(written)}));
    });
    RecordingSink sink;
    reader->ReadLoop(sink, nullptr, nullptr);
    Placement p{.name = "growing", .copiesY = 2, .gapRows = 1};
    EXPECT_EQ(Reference(src.shape, p, false, nullptr, nullptr), sink.lines);
    EXPECT_GT(waits, 3);
    EXPECT_EQ(1, sink.ended);
}

TEST(BandReader, StopFlagEndsReadingWithoutFlush)
{
    TempDir dir;
    Source src;
    const std::string path = dir.File("s.prn");
    ASSERT_TRUE(synthprn::WriteFile(path, synthprn::File(src.shape)));
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    job.prnPath = path.c_str();
    auto reader = BandReader::Create(job, 1, 600, nullptr);
    ASSERT_TRUE(reader);
    // Set only after Create has succeeded, so it is the read calls that must notice the flag:
    // ReadLine returns null and ReadLoop reports a stop without handing on a line.
    job.stopFlag = 1;
    EXPECT_EQ(nullptr, reader->ReadLine(nullptr));
    RecordingSink sink;
    reader->ReadLoop(sink, nullptr, nullptr);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(2, sink.ended);
}

TEST(BandReader, StopWhileWaitingForAMissingFile)
{
    TempDir dir;
    Source src;
    const std::string path = dir.File("gone.prn");
    // The header is enough for Create to succeed, but the first row never arrives, so only the
    // stop flag can end the wait.
    ASSERT_TRUE(synthprn::WriteFile(path, synthprn::HeaderBytes(src.shape))); // header only
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    job.prnPath = path.c_str();
    auto reader = BandReader::Create(job, 1, 600, nullptr);
    ASSERT_TRUE(reader);
    int waits = 0;
    reader->SetSleepForTest([&](int) {
        if (++waits == 3)
            job.stopFlag = 1;
    });
    RecordingSink sink;
    reader->ReadLoop(sink, nullptr, nullptr);
    // Exactly three: the flag raised during the third wait must be seen before another one starts.
    EXPECT_EQ(3, waits);
    EXPECT_EQ(2, sink.ended);
}

TEST(BandReader, QueueStreamThatEndsEarlyIsFlushed)
{
    Source src;
    RipDataQueue queue;
    ASSERT_TRUE(queue.SetHeader(synthprn::Header(src.shape)));
    const auto rows = synthprn::Rows(src.shape, 0, 5);
    // Five of the nine rows promised by the header, as 20 channel lines of 12 bytes. After
    // EndStream the reader must hand these on and finish normally, not wait for the other four.
    queue.PushLines(reinterpret_cast<const char*>(rows.data()), 12, 5 * 4);
    queue.EndStream();
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    auto reader = BandReader::Create(job, 1, 600, &queue);
    ASSERT_TRUE(reader);
    RecordingSink sink;
    reader->ReadLoop(sink, &queue, nullptr);
    auto expected = Reference(src.shape, Placement{.name = "x"}, true, nullptr, nullptr);
    expected.resize(5 * 4);
    EXPECT_EQ(expected, sink.lines);
    EXPECT_TRUE(reader->inputEnded());
    EXPECT_EQ(1, sink.ended);
}

TEST(BandReader, WaitsWhileBlocksAreQueued)
{
    Source src;
    RipDataQueue queue;
    ASSERT_TRUE(queue.SetHeader(synthprn::Header(src.shape)));
    const auto rows = synthprn::Rows(src.shape, 0, src.shape.height);
    queue.PushLines(reinterpret_cast<const char*>(rows.data()), 12, int(src.shape.height * 4));
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    auto reader = BandReader::Create(job, 1, 600, &queue);
    ASSERT_TRUE(reader);
    std::vector<int> waits;
    reader->SetSleepForTest([&](int ms) { waits.push_back(ms); });
    RecordingSink sink;
    sink.blocksWaiting = 3;
    reader->ReadLoop(sink, &queue, nullptr);
    // The sink reports 3, 2 and 1 blocks, each answered by a wait of 1 ms, and then 0, after which
    // the lines flow.
    EXPECT_EQ(std::vector<int>({1, 1, 1}), waits);
    EXPECT_EQ(Reference(src.shape, Placement{.name = "x"}, true, nullptr, nullptr), sink.lines);
}

TEST(BandReader, RefusesMissingInputAndBadQueueHeaders)
{
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    PrnError err = PrnError::None;
    // Neither a path nor a queue is given, so there is nothing to open.
    EXPECT_FALSE(BandReader::Create(job, 1, 600, nullptr, &err));
    EXPECT_EQ(PrnError::OpenFailed, err);

    RipDataQueue queue;
    Source src;
    PRN_HEADER h = synthprn::Header(src.shape);
    h.channels = 0;
    queue.SetHeader(h);
    EXPECT_FALSE(BandReader::Create(job, 1, 600, &queue, &err));
    EXPECT_EQ(PrnError::ZeroChannels, err);

    h = synthprn::Header(src.shape);
    job.copiesX = 1e12; // a line no machine can hold
    queue.SetHeader(h);
    EXPECT_FALSE(BandReader::Create(job, 1, 600, &queue, &err));
    EXPECT_EQ(PrnError::SizeOverflow, err);

    // 2^30 pixels of 2 bits: the line's bits no longer fit the int the stages count them in.
    job.copiesX = 1;
    h = synthprn::Header(src.shape);
    // 2^30 pixels take 2^31 bits, one more than the largest 32-bit int, although the 2^28 bytes of
    // the line would still fit.
    h.width = 1u << 30;
    h.bytesPerLine = 1u << 28;
    queue.SetHeader(h);
    // Cleared because the previous case left the same error code behind, which would let this
    // check pass without a new refusal.
    err = PrnError::None;
    EXPECT_FALSE(BandReader::Create(job, 1, 600, &queue, &err));
    EXPECT_EQ(PrnError::SizeOverflow, err);
}

TEST(BandReader, QueueGeometryComesFromTheQueueHeader)
{
    synthprn::JobShape s;
    s.channels = 8;
    s.height = 5;
    s.width = 100;
    RipDataQueue queue;
    ASSERT_TRUE(queue.SetHeader(synthprn::Header(s)));
    PrnJobParams job;
    job.copiesX = job.copiesY = 1;
    auto reader = BandReader::Create(job, 2, 600, &queue);
    ASSERT_TRUE(reader);
    // Five rows of eight channels are presented as ten rows of four, so the 40 lines stay 40.
    // dataEnd is 0 because no file is behind the queue.
    EXPECT_EQ(10u, job.geometry.height);
    EXPECT_EQ(1200u, job.geometry.yDpi);
    EXPECT_EQ(4u, job.geometry.channels);
    EXPECT_EQ(0u, job.geometry.dataEnd);
    EXPECT_TRUE(reader->wasEightChannel());
    EXPECT_EQ(2, reader->yFactor());
    EXPECT_EQ(2, reader->xFactor());
    EXPECT_EQ(4, reader->channels());
    // 100 pixels round up to 7 groups of 16, or 28 bytes.
    EXPECT_EQ(28, reader->lineBytes());
}

} // namespace
