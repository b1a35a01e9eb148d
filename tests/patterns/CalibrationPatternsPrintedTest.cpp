// Calibration patterns printed end to end on a simulated board through the request table and the
// window's job: the rows a start queues are its drawing through the row conversion, and the
// board's printed media holds those rows' dots once per copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "boardlink/records/CDrawCanvas.h"
#include "patterns/GroupCalibrationWorker.h"
#include "patterns/TiltPattern.h"
#include "patterns/VerticalCalibrationPattern.h"
#include "patterns/VoltageTestPattern.h"
#include "patterns/WaveLinePattern.h"
#include "printdata/RipDataQueue.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternPrintRig.h"
#include "tools/boardsim/PassFiring.h"

namespace quenlotest {
namespace {

using request::U;

std::array<uint64_t, 4> Times(std::array<uint64_t, 4> v, int n)
{
    for (uint64_t& x : v) x *= uint64_t(n);
    return v;
}

std::array<std::array<uint64_t, 3>, 4> Times(std::array<std::array<uint64_t, 3>, 4> v, int n)
{
    for (auto& plane : v)
        for (uint64_t& x : plane) x *= uint64_t(n);
    return v;
}

class CalibrationPatternsPrinted : public PatternPrintRig {
public:  // the cases' drawings reach these
    // A canvas set up as the window's, drawn on by the test alone.
    std::unique_ptr<CDrawCanvas> CanvasLikeWindow()
    {
        auto canvas = std::make_unique<CDrawCanvas>();
        const CDrawCanvas& w = window_->Canvas();
        canvas->m_scale = w.m_scale;
        canvas->m_overlapCount = w.m_overlapCount;
        canvas->m_dotCode = w.m_dotCode;
        canvas->m_headCount = w.m_headCount;
        canvas->m_colorNames = w.m_colorNames;
        canvas->m_is8C1G = w.m_is8C1G;
        canvas->m_caption = w.m_caption;
        canvas->m_firstHead = w.m_firstHead;
        return canvas;
    }
    CParamStore& Store() { return window_->Store(); }
    int Heads() { return window_->GetPatternHeadCount(); }
    int Groups() { return window_->Store().GetGroupCount() < 1 ? 1 : window_->Store().GetGroupCount(); }
    int Scale() { return CDrawCanvas::ScaleForResolution(int(window_->Store().GetXPrintResolution())); }
    VerticalPatternShape Vertical()
    {
        VerticalPatternShape shape;
        shape.heads = Heads();
        shape.groups = Groups();
        shape.scale = Scale();
        shape.headColours = window_->GetHeadColorList();
        return shape;
    }
    HeadJointShape Joint()
    {
        CParamStore& store = window_->Store();
        HeadJointShape shape;
        shape.heads = Heads();
        shape.groups = Groups();
        shape.headsPerGroup = int(store.GetHeadsPerGroup());
        shape.scale = Scale();
        shape.headColours = window_->GetHeadColorList();
        shape.overlapSums.assign(size_t(shape.groups), 0);
        const int first = store.GetFirstHeadIndex();
        for (int i = first; i < first + store.GetWorkHeadCount(); ++i)
            shape.overlapSums[size_t(i % shape.groups)] += int(store.GetOverlapT(i - 1));
        return shape;
    }
    // Each start prints as drawn: `want` draws the pattern again on a canvas of the test's and
    // converts it as the start's mode does.
    struct DrawnCase {
        const char* family;
        uint32_t message;
        uintptr_t wParam;
        std::function<QueuedRows(CalibrationPatternsPrinted&, int xDpi)> want;
    };
    void ExpectPrintedAsDrawn(const std::vector<DrawnCase>& cases)
    {
        for (const DrawnCase& c : cases) {
            SCOPED_TRACE(c.family);
            int copies = 0;
            const PatternPrint p = Print([&] {
                const intptr_t result = Request(c.message, c.wParam);
                copies = window_->GetCalibrationCopies();
                return result;
            });
            ASSERT_EQ(p.result, 0);
            ASSERT_TRUE(p.ended);
            const QueuedRows want = c.want(*this, int(p.rows.header.xDpi));
            EXPECT_EQ(p.rows.header.width, want.header.width);
            EXPECT_EQ(p.rows.header.height, want.header.height);
            ASSERT_EQ(p.rows.lines.size(), want.lines.size());
            EXPECT_TRUE(p.rows.lines == want.lines) << "queued rows differ from the drawing";
            const PlaneDots dots = p.rows.Dots();
            EXPECT_GT(dots.Total(), 0u);
            ASSERT_FALSE(p.fired.empty()) << Shown();
            EXPECT_EQ(FiredDots(p.fired), Times(dots.ByValue(), copies)) << p.fired.size() << " passes, copies " << copies;
            EXPECT_EQ(p.sent, Times(dots.BySize(), copies));
            EXPECT_FALSE(window_->IsPatternPending());
        }
    }
};

// One pattern of each family whose rows are all queued before its job starts, one-group forms.
TEST_F(CalibrationPatternsPrinted, QueuedRowsAreTheDrawingAndTheMediaHoldsTheirDots)
{
    SKIP_FAMILY_PRINT_UNDER_SANITIZERS();
    ASSERT_NO_FATAL_FAILURE(StartRig("A_B_2H_2G"));  // one group of two heads
    ASSERT_EQ(Heads(), 2);
    ASSERT_EQ(Groups(), 1);
    ExpectPrintedAsDrawn({
        {"vertical calibration", U(117), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             return QueuedRows::OfBands(BuildVerticalCalibrationPattern(*canvas, t.Vertical()), 1, x);
         }},
        {"left test", request::kVerticalTest, 1,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             BuildVerticalTestPattern(*canvas, t.Vertical());
             return QueuedRows::Of(*canvas->m_bitmap, nullptr, x);
         }},
        {"tilt", U(179), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             BuildTiltPattern(*canvas, t.Heads(), t.Groups(), t.Scale());
             return QueuedRows::Of(*canvas->m_bitmap, nullptr, x);
         }},
        {"head joint", U(143), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             return QueuedRows::OfBands(BuildHeadJointPattern(*canvas, t.Joint()), 1, x);
         }},
        {"wave line", U(125), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             BuildWaveLinePattern(*canvas, t.Heads(), t.Scale());
             return QueuedRows::Of(*canvas->m_bitmap, nullptr, x);
         }},
        {"horizontal position", U(156), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             BuildHorizontalPositionPattern(*canvas, t.Heads(), t.Scale());
             return QueuedRows::Of(*canvas->m_bitmap, nullptr, x);
         }},
    });
}

// The grouped forms of the wave line and the horizontal position (two groups of one head).
TEST_F(CalibrationPatternsPrinted, GroupedFormsPrintAsDrawn)
{
    SKIP_FAMILY_PRINT_UNDER_SANITIZERS();
    ASSERT_NO_FATAL_FAILURE(StartRig("A_B_2H_1G"));
    ASSERT_EQ(Heads(), 2);
    ASSERT_EQ(Groups(), 2);
    ASSERT_NE(window_->GetHeadStackMode(), 0);
    ExpectPrintedAsDrawn({
        {"wave line, grouped", U(125), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             auto canvas = t.CanvasLikeWindow();
             BuildWaveLinePatternGrouped(*canvas, t.Heads(), t.Groups(), t.Scale());
             return QueuedRows::Of(*canvas->m_bitmap, nullptr, x);
         }},
        {"horizontal position, grouped", U(156), 0,
         [](CalibrationPatternsPrinted& t, int x) {
             CParamStore& store = t.Store();
             auto canvas = t.CanvasLikeWindow();
             BuildHorizontalPositionPatternGrouped(*canvas, t.Heads(), t.Groups(), t.Scale(),
                                                   store.GetStepPatternColor(), store.GetGroupOverlap(0));
             return QueuedRows::Of(*canvas->m_bitmap, nullptr, x);
         }},
    });
}

// The group calibration print: a band worker draws each band while earlier ones print. Its bands,
// drawn again by a worker of the test's: each fired pass holds its band's dots once per copy, and
// they are what the request queues (run without a job).
TEST_F(CalibrationPatternsPrinted, GroupCalibrationBandsPrintPassByPass)
{
    SKIP_WIDE_PASS_PRINT_UNDER_SANITIZERS();
    ASSERT_NO_FATAL_FAILURE(StartRig("A_B_2H_2G"));
    CParamStore& store = window_->Store();
    const int H = Heads();
    GroupPositionInputs in;
    in.workHeads = store.GetWorkHeadCount();
    in.heads = H;
    in.groups = Groups();
    in.stacked = window_->GetHeadStackMode() != 0;
    in.firstHead = store.GetFirstHeadIndex();
    in.groupOverlap = [&store](int n) { return store.GetGroupOverlap(n); };
    in.overlapT = [&store](int s) { return store.GetOverlapT(s); };
    GroupBandWorkerSetup setup;
    setup.bands = BuildGroupBandSet(GroupNominalPositions(in), H);
    setup.heads = H;
    setup.scale = Scale();
    setup.dotCode = store.GetCalibrationDotCode();
    setup.firstHead = window_->Canvas().m_firstHead;
    setup.caption = window_->Canvas().m_caption;
    setup.colour = store.GetHorColor();
    const size_t count = GroupBandPositions(setup.bands).size();
    ASSERT_EQ(count, 4u);
    const int xDpi = int(store.GetXPrintResolution());
    std::vector<QueuedRows> bands;
    {
        GroupCalibrationWorker worker;
        auto list = std::make_shared<PatternBandList>(count);
        worker.Start(setup, list, {});
        for (size_t j = 0; j < count; ++j) {
            const auto band = list->Take(j, [] { return false; });
            ASSERT_NE(band, nullptr);
            bands.push_back(QueuedRows::Of(*band, nullptr, xDpi));
        }
        worker.Join();
    }
    std::vector<std::vector<uint8_t>> want;
    for (const QueuedRows& band : bands) want.insert(want.end(), band.lines.begin(), band.lines.end());

    // Printed (left to right: the band kinds give each pass its direction): one pass a band, three
    // copies across.
    int copies = 0;
    const PatternPrint p = Print([&] {
        const intptr_t result = Request(U(158), 2);
        copies = window_->GetCalibrationCopies();
        return result;
    }, false);
    ASSERT_EQ(p.result, 0);
    ASSERT_TRUE(p.ended);
    EXPECT_EQ(copies, 3);
    ASSERT_EQ(p.fired.size(), count) << Shown();
    for (size_t k = 0; k < count; ++k) {
        const PlaneDots dots = bands[k].Dots();
        EXPECT_GT(dots.Total(), 0u);
        EXPECT_EQ(FiredDots({p.fired[k]}), Times(dots.ByValue(), copies)) << "pass " << k;
    }

    // Queued: the rows taken as a job would take them, until the pattern thread ends. Last, as the
    // worker may still be ending when the thread has (the gate refuses a start meanwhile).
    ASSERT_EQ(Request(U(157), 2), 0);
    std::vector<std::vector<uint8_t>> queued;
    RipDataQueue& queue = window_->RipQueue();
    for (int k = 0; k < 60000 && (patterns_->Printer().IsRunning() || queue.GetPendingCount() > 0); ++k) {
        while (queue.GetPendingCount() > 0) {
            queued.emplace_back(queue.GetHeader().bytesPerLine);
            queue.PopInto(queued.back().data(), queued.back().size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(queued.size(), want.size());
    EXPECT_TRUE(queued == want) << "queued rows differ from the worker's bands";
    window_->SetPatternPending(false);
}

// A voltage file whose records hold their own index in their first four bytes and a mark in the
// last, so every printed row tells which records it carries.
std::vector<uint8_t> IndexedVoltageFile()
{
    std::vector<uint8_t> file(size_t(kVoltageRecords) * kVoltageRecordBytes, 0);
    for (int n = 0; n < kVoltageRecords; ++n) {
        std::memcpy(&file[size_t(n) * kVoltageRecordBytes], &n, 4);
        file[size_t(n + 1) * kVoltageRecordBytes - 1] = 0xC3;
    }
    return file;
}

// The rows of a bitmap with raw rows ORed in, as the pattern thread queues them.
std::vector<std::vector<uint8_t>> QueuedWithRawRows(const platform::gfx::Bitmap& bitmap,
                                                    const std::vector<uint8_t>& raw, int xDpi)
{
    RipDataQueue queue;
    PatternFeedControl control;
    control.stop = [] { return false; };
    control.sleep = [](int) {};
    EXPECT_TRUE(QueuePatternBitmap(bitmap, queue, 1, 0, 0, xDpi, 600, nullptr, &raw, control));
    std::vector<std::vector<uint8_t>> lines;
    while (queue.GetPendingCount() > 0) {
        lines.emplace_back(queue.GetHeader().bytesPerLine);
        queue.PopInto(lines.back().data(), lines.back().size());
    }
    return lines;
}

// The voltage test prints the file's records head by head: the rows sent are the canvas with the
// file's rows ORed in, record 4r + p in plane p of sent row r, and each head fires the rows of its
// block of the file (block f, sent rows 800 f on, on head H - 1 - f).
TEST_F(CalibrationPatternsPrinted, VoltageTestFileRowsLandOnTheirHeads)
{
    SKIP_FAMILY_PRINT_UNDER_SANITIZERS();
    ASSERT_NO_FATAL_FAILURE(StartRig("A_B_2H_2G"));
    CParamStore& store = window_->Store();
    const int H = Heads();
    ASSERT_EQ(H, 2);
    ASSERT_EQ(window_->GetHeadStackMode(), 0);
    const std::vector<uint8_t> file = IndexedVoltageFile();
    const std::string name = VoltageFileName(store.GetVsdName(), false);
    std::ofstream(Exe(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    VoltageTestShape shape;
    shape.heads = H;
    shape.groups = Groups();
    shape.headsPerGroup = int(store.GetHeadsPerGroup());
    shape.firstHead = store.GetFirstHeadIndex();
    shape.overlapT = [&store](int s) { return store.GetOverlapT(s); };

    struct Case {
        uint32_t message;
        int direction;  // of the pass that prints
        size_t passes;  // a first pass right to left comes after a lead-in pass that fires nothing
    };
    for (const Case& c : {Case{U(159), 1, 1}, Case{U(160), 0, 2}}) {
        SCOPED_TRACE(c.message);
        const PatternPrint p = Print([&] { return Request(c.message, 0); });
        ASSERT_EQ(p.result, 0);
        ASSERT_TRUE(p.ended);
        EXPECT_FALSE(window_->JobWindow().voltageTest.load());

        auto canvas = CanvasLikeWindow();
        std::vector<uint8_t> raw;
        ASSERT_TRUE(BuildVoltageTestPattern(*canvas, file, shape, 0, raw));
        const size_t h = size_t(canvas->m_bitmap->Height());
        ASSERT_EQ(h, size_t(800 * H - 8));
        ASSERT_EQ(p.rows.lines.size(), 4 * h);
        EXPECT_TRUE(p.rows.lines == QueuedWithRawRows(*canvas->m_bitmap, raw, int(p.rows.header.xDpi)))
            << "queued rows differ from the canvas with the file's rows";
        for (size_t line : {size_t(0), size_t(3199), size_t(3200), 4 * h - 1}) {
            int record = -1;
            std::memcpy(&record, p.rows.lines[line].data(), 4);
            EXPECT_EQ(record, int(line)) << "sent line " << line;
        }

        // Each record of a head's block lands whole on one data line of that head: per head, the
        // dots of every line (by value) are those of one of its sent plane rows (the last block
        // is cut by the canvas's 8 rows). The records' indices make the lines' dots differ.
        using Counts = std::array<uint64_t, 4>;
        std::map<int, std::vector<Counts>> want, got;
        for (size_t line = 0; line < p.rows.lines.size(); ++line) {
            Counts n{};
            for (uint8_t byte : p.rows.lines[line])
                for (int shift = 6; shift >= 0; shift -= 2) ++n[size_t((byte >> shift) & 3)];
            n[0] = 0;
            if (n != Counts{}) want[H - 1 - int(line / 4 / 800)].push_back(n);
        }
        ASSERT_EQ(p.fired.size(), c.passes) << Shown();
        const FiredPass& printed = p.fired.back();
        EXPECT_EQ(printed.direction, c.direction);
        if (c.passes == 2) {
            EXPECT_EQ(FiredDots({p.fired[0]}), Counts{});
        }
        // The simulated head board takes 16-bit words.
        std::map<std::pair<int, int>, Counts> byLine;
        ForEachHeadDot(printed, 2, [&](uint32_t, int head, int line, int value) { ++byLine[{head, line}][size_t(value)]; });
        for (const auto& [at, n] : byLine) got[at.first].push_back(n);
        for (auto* side : {&want, &got})
            for (auto& [head, lines] : *side) std::sort(lines.begin(), lines.end());
        ASSERT_EQ(got.size(), size_t(H));
        EXPECT_EQ(got[0].size(), want[0].size());
        EXPECT_EQ(got[1].size(), want[1].size());
        EXPECT_TRUE(got == want) << "a head fired other rows than its block's";
        EXPECT_NE(want[0], want[1]) << "the blocks tell the heads apart";
    }
}

}  // namespace
}  // namespace quenlotest
