// Calibration patterns printed end to end on a simulated board: the rows each start queues are
// its drawing through the row conversion, and the board's printed media holds the rows' dots.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/store/StepFactor.h"
#include "operations/settings/MachineGetters.h"
#include "patterns/BidirectionalPattern.h"
#include "patterns/HorCalibrationPrintPattern.h"
#include "patterns/HorizontalCalibrationPattern.h"
#include "patterns/LineTestPattern.h"
#include "patterns/NozzleCheckPattern.h"
#include "patterns/OverlapPattern.h"
#include "patterns/StepPattern.h"
#include "platform/ui/SkinBuilder.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternPrintRig.h"
#include "tools/boardsim/PanelSide.h"

namespace quenlotest {
namespace {

using request::U;

// The drawings need at least one group, so a stored count below 1 is taken as 1.
int Groups(CParamStore& store) { return store.GetGroupCount() < 1 ? 1 : store.GetGroupCount(); }
int Scale(CParamStore& store) { return CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution())); }

// Collects the shape from the window's current settings. The overlap callback keeps a reference to
// the store, so the shape must not outlive the window.
NozzleCheckShape NozzleShape(CQuenlo& w)
{
    CParamStore& store = w.Store();
    NozzleCheckShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = Groups(store);
    shape.scale = Scale(store);
    shape.firstHead = store.GetFirstHeadIndex();
    shape.widthMm = store.GetPrinterTestWidth();
    shape.nozzleCount = store.GetPrinterTestNozzleCount();
    shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
    return shape;
}

// The builder leaves the main drawing in the canvas and returns a second bitmap, which goes into
// the conversion as the overlay. Direction 1 matches the horizontal print request and 0 the
// horizontal test.
QueuedRows HorizontalRows(CQuenlo& w, CDrawCanvas& canvas, int xDpi, int direction)
{
    HorizontalPatternShape shape{Groups(w.Store()), w.GetPatternHeadCount(), Scale(w.Store()), w.Store().GetHorColor()};
    const std::unique_ptr<platform::gfx::Bitmap> reference = BuildHorizontalColorPattern(canvas, shape, direction);
    return QueuedRows::Of(*canvas.m_bitmap, reference.get(), xDpi);
}

// This pattern comes back as bands rather than one bitmap, so it goes through OfBands with a
// single repeat. It takes the horizontal resolution itself, where other shapes take the scale
// derived from it.
QueuedRows LineTestRows(CQuenlo& w, CDrawCanvas& canvas, int xDpi, bool twoPass, uint32_t directionWord)
{
    CParamStore& store = w.Store();
    LineTestShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = Groups(store);
    shape.steps = store.GetHorCalibrationNumber();
    shape.xDpi = int(store.GetXPrintResolution());
    shape.colour = store.GetHorColor();
    const PatternBands bands = twoPass ? BuildLineTestPattern2Pass(canvas, shape, directionWord)
                                       : BuildLineTestPattern(canvas, shape, directionWord);
    return QueuedRows::OfBands(bands, 1, xDpi);
}

QueuedRows OverlapRows(CQuenlo& w, CDrawCanvas& canvas, int xDpi)
{
    CParamStore& store = w.Store();
    OverlapPatternShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = Groups(store);
    shape.scale = Scale(store);
    shape.firstHead = store.GetFirstHeadIndex();
    // Taken from the window's canvas and not from the one passed in, because only the window's
    // canvas was filled when the pattern started.
    shape.repeats = w.Canvas().m_overlapCount;  // read by the start
    shape.colour = store.GetStepPatternColor();
    shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
    BuildOverlapPattern(canvas, shape);
    return QueuedRows::Of(*canvas.m_bitmap, nullptr, xDpi);
}

QueuedRows HorCalibrationPrintRows(CQuenlo& w, CDrawCanvas& canvas, int xDpi)
{
    CParamStore& store = w.Store();
    HorCalibrationPrintShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = Groups(store);
    shape.scale = Scale(store);
    shape.firstHead = store.GetFirstHeadIndex();
    shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
    // Must choose the same variant as the program's start. The two HorCalibrationPrint families
    // use different printer types so that both the grouped and the one-group drawing are printed.
    if (w.GetHeadStackMode() != 0)
        BuildHorCalibrationPattern(canvas, shape, w.GetFirstGroupOverlap());
    else
        BuildHorCalibrationPatternOneGroup(canvas, shape, w.GetFirstGroupOverlap());
    return QueuedRows::Of(*canvas.m_bitmap, nullptr, xDpi);
}

QueuedRows StepExactRows(CQuenlo& w, CDrawCanvas& canvas, int xDpi)
{
    CParamStore& store = w.Store();
    StepExactShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.scale = Scale(store);
    shape.widthUnits = int(store.GetStepCalibrationWidth());
    shape.colour = store.GetStepPatternColor();
    const PatternBands bands =
        BuildStepExactPattern(canvas, shape, store.MapNozzleAcrossGroups(GetPassHeight(store, -1)), false);
    return QueuedRows::OfBands(bands, 1, xDpi);
}

// One pattern and the way to ask for it. The message alone does not choose the drawing: U(138)
// with wParam 1 is the horizontal test, while wParam 0 with lParam 3 is the two-pass line test.
struct FamilyCase {
    const char* name;
    const char* printerType;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    // The same drawing on a canvas of the test's own, through the row conversion.
    std::function<QueuedRows(CQuenlo&, CDrawCanvas&, int xDpi)> rows;
};

// GoogleTest finds this by its name and signature and prints the family's name in failures;
// without it the parameter would be shown as raw bytes.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

// "A_B_2H_2G" is one group of two heads, "A_B_2H_1G" two groups of one.
const FamilyCase kFamilies[] = {
    {"NozzleCheck", "A_B_1H_1G", request::kNozzleCheck, 0, 0,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) {
         BuildNozzleCheckPattern(canvas, NozzleShape(w));
         return QueuedRows::Of(*canvas.m_bitmap, nullptr, x);
     }},
    {"NozzleDiscardTest", "A_B_2H_2G", U(144), 0, 0,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) {
         // The last argument tells the builder whether the heads form one group, which is head
         // stack mode 0 here.
         BuildNozzleDiscardTestPattern(canvas, NozzleShape(w), w.GetHeadStackMode() == 0);
         return QueuedRows::Of(*canvas.m_bitmap, nullptr, x);
     }},
    {"StepRough", "A_B_1H_1G", U(122), 0, 0,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) {
         BuildStepRoughPattern(canvas, w.GetPatternHeadCount(), Scale(w.Store()));
         return QueuedRows::Of(*canvas.m_bitmap, nullptr, x);
     }},
    {"StepExact", "A_B_1H_1G", U(123), 0, 0, StepExactRows},
    {"HorizontalPrint", "A_B_2H_2G", U(119), 0, 0,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) { return HorizontalRows(w, canvas, x, 1); }},
    {"HorizontalTest", "A_B_2H_1G", U(138), 1, 0,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) { return HorizontalRows(w, canvas, x, 0); }},
    {"HorCalibrationPrintOneGroup", "A_B_2H_2G", U(129), 0, 0, HorCalibrationPrintRows},
    {"HorCalibrationPrintGroups", "A_B_2H_1G", U(129), 0, 0, HorCalibrationPrintRows},
    {"LineTestOnePass", "A_B_1H_1G", U(136), 0, 1,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) { return LineTestRows(w, canvas, x, false, 0x80000000u); }},
    {"LineTest2Pass", "A_B_2H_1G", U(138), 0, 3,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) { return LineTestRows(w, canvas, x, true, 0x80000001u); }},
    {"Overlap", "A_B_2H_2G", U(118), 0, 0, OverlapRows},
    {"Bidirectional", "A_B_1H_1G", U(120), 0, 0,
     [](CQuenlo& w, CDrawCanvas& canvas, int x) {
         const PatternBands bands = BuildBidirectionalPattern(canvas, w.GetPatternHeadCount(), Scale(w.Store()),
                                                              PatternColourOfCode(w.Store().GetTwowayColor()));
         return QueuedRows::OfBands(bands, 1, x);
     }},
};

class PatternPrintedDots : public PatternPrintRig, public ::testing::WithParamInterface<FamilyCase> {};

// The queued rows are the family's drawing; every dot of them reaches the media once with its
// value, and the drops the job counted by plane and size are the rows' dots.
TEST_P(PatternPrintedDots, MediaHoldsTheDotsOfTheDrawing)
{
    const FamilyCase& c = GetParam();
    // Under the sanitizers only the first entry of kFamilies is printed, so reordering the table
    // changes which one that is. The names are compared as strings because comparing the bare
    // pointers would not compare their text.
    if (std::string(c.name) != kFamilies[0].name) {
        SKIP_FAMILY_PRINT_UNDER_SANITIZERS();
    }
    ASSERT_NO_FATAL_FAILURE(StartRig(c.printerType));
    const PatternPrint p = Print([&] { return Request(c.message, c.wParam, c.lParam); });
    ASSERT_EQ(p.result, 0);
    ASSERT_TRUE(p.ended);
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    // Caption and dot code have to be set before the drawing is built, since they decide the text
    // and the dot values that end up in it.
    canvas.m_dotCode = window_->Store().GetCalibrationDotCode();
    // The resolution comes from the header of the rows just captured, so both sides are converted
    // with the same line length.
    const QueuedRows want = c.rows(*window_, canvas, int(p.rows.header.xDpi));
    EXPECT_EQ(want.header.height, p.rows.header.height);
    EXPECT_EQ(want.header.bytesPerLine, p.rows.header.bytesPerLine);
    // Checked before the loop, which indexes both lists by the same i. The loop then stops at the
    // first differing line instead of reporting thousands.
    ASSERT_EQ(want.lines.size(), p.rows.lines.size());
    for (size_t i = 0; i < want.lines.size(); ++i) ASSERT_EQ(want.lines[i], p.rows.lines[i]) << "line " << i;

    const PlaneDots dots = p.rows.Dots();
    // Without this, an empty drawing would agree with empty media and pass.
    EXPECT_GT(dots.Total(), 0u);
    ASSERT_FALSE(p.fired.empty()) << "shown: " << Shown();
    // Compared for each plane and value, so a dot that is lost, fired twice or fired by a row of
    // another plane changes a count. It does not check where on the media a dot landed.
    EXPECT_EQ(FiredPlaneDots(p.fired).n, dots.n) << p.fired.size() << " passes";
    EXPECT_EQ(p.sent, dots.BySize());
    EXPECT_EQ(p.repeatedCommands, 0u);
}

// The names become part of the test names, so they must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Families, PatternPrintedDots, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) { return std::string(info.param.name); });

// The nozzle check from each of its starts: the toolbar button, the panel's main-menu item and the
// request; each prints the same drawing and the media holds its dots.
class NozzleCheckStarts : public PatternPrintRig {
protected:
    // The root is replaced on the UI thread and the notifier added after it, so clicks on the
    // button reach the window's handler. SetUiReady follows once the button exists.
    void SetUp() override
    {
        PatternPrintRig::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartRig("A_B_1H_1G"));
        // Without the skin the window has no toolbar: a button of that name, and the program's
        // notification handler on the window as the skin loading puts it.
        ASSERT_TRUE(ui_->Loop().Send([this] {
            window_->Window().SetRoot(platform::ui::BuildSkin(R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300"><VerticalLayout name="root"><Button name="Toolbar_CheckNozzle"/></VerticalLayout></Window>)")
                                          .root);
            window_->Window().AddNotifier([this](const platform::ui::UiNotify& n) { window_->Notify(n); });
        }));
        window_->SetUiReady();  // clicks act only on a ready window
        // The links' first link-up is the start, not a reconnection: no configuration re-read.
        for (Cwinpcap* link : window_->Links().Boards()) link->TakeLinkUpEvent();
    }
    void EnableButton()
    {
        ASSERT_TRUE(ui_->Loop().Send([this] { window_->Window().FindControl(u"Toolbar_CheckNozzle")->SetEnabled(true); }));
    }
    // Plays panel keys into board 0 while the status step runs.
    void PlayKeys(const std::string& text)
    {
        auto script = KeyScript::Parse(text);
        ASSERT_TRUE(script);
        KeyScriptPlayer player(*sims_[0], *script, SteadySimClock());
        player.Begin();
        // Key playing and the status step take turns every 10 ms on this thread. The window
        // therefore gets several looks at a key held for 0.1 s and sees both its press and its
        // release.
        while (player.Step()) {
            window_->BoardStatusUiStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // About 100 ms of further status steps, so that the window can still act on the last key
        // after the script has ended.
        for (int i = 0; i < 10; ++i) {
            window_->BoardStatusUiStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(NozzleCheckStarts, EachStartPrintsTheDrawing)
{
    SKIP_FAMILY_PRINT_UNDER_TSAN();
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    canvas.m_dotCode = window_->Store().GetCalibrationDotCode();
    // Drawn once and reused for all three starts, since the settings behind the shape do not
    // change between them. Only the row conversion is repeated, with each job's own resolution.
    BuildNozzleCheckPattern(canvas, NozzleShape(*window_));
    struct Start {
        const char* name;
        std::function<intptr_t()> start;
    };
    // Only the request has an answer of its own. The other two return 0 so that Print goes on, and
    // a click or key that started nothing shows up there as "no rows queued".
    const Start starts[] = {
        {"request", [this] { return Request(request::kNozzleCheck); }},
        {"toolbar",
         [this] {
             EnableButton();
             EXPECT_TRUE(ui_->Loop().Send([this] { window_->OnToolbarClick("Toolbar_CheckNozzle", 0, 0); }));
             return intptr_t(0);
         }},
        // Menu, right into the first submenu, confirm its first item.
        {"panel item",
         [this] {
             EnableButton();
             PlayKeys("menu@0.02+0.1,right@0.3+0.1,confirm@0.6+0.1");
             return intptr_t(0);
         }},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        // Print joins the pattern thread before it takes the rows, so the toolbar and panel starts
        // need no wait for the drawing of their own, unlike Request.
        const PatternPrint p = Print(s.start);
        ASSERT_EQ(p.result, 0);
        ASSERT_TRUE(p.ended);
        const QueuedRows want = QueuedRows::Of(*canvas.m_bitmap, nullptr, int(p.rows.header.xDpi));
        ASSERT_EQ(want.lines.size(), p.rows.lines.size());
        EXPECT_TRUE(want.lines == p.rows.lines);
        const PlaneDots dots = p.rows.Dots();
        EXPECT_GT(dots.Total(), 0u);
        EXPECT_EQ(FiredPlaneDots(p.fired).n, dots.n);
        EXPECT_EQ(p.sent, dots.BySize());
        // The pending mark may clear a little after the job counts as ended, and a start made
        // before that could be refused. The wait keeps the next start in the loop independent of
        // that timing.
        EXPECT_TRUE(Eventually([&] { return !window_->IsPatternPending(); }));
    }
}

// The exact-step series (1202) repeats its bands a thousand times; every pass the board fires
// feeds the one step of its table. Its first passes are enough here, then the job is cancelled.
TEST_F(PatternPrintRig, StepSeriesFeedsEveryPassByTheTableStep)
{
    SKIP_WIDE_PASS_PRINT_UNDER_SANITIZERS();
    ASSERT_NO_FATAL_FAILURE(StartRig("A_B_1H_1G"));
    // The step expected of the series is the pass height less 100 nozzle rows; the feed checks
    // below rest on this number.
    const int rows = GetPassHeight(window_->Store(), -1) - 100;
    ASSERT_GT(rows, 0);
    // The cancel condition receives the board's running total, so the three passes are counted
    // from this reading.
    const size_t firedBefore = sims_[0]->FiredPasses();
    // Capture is off because it would join a feeder that still has most of its thousand repeats to
    // queue, before the job that makes room for them had started.
    const PatternPrint p = Print([&] { return Request(U(178)); }, false,
                                 [&](size_t fired) { return fired >= firedBefore + 3; });
    ASSERT_EQ(p.result, 0);
    ASSERT_TRUE(p.ended);
    ASSERT_GE(p.fired.size(), 3u);
    StepFactorState state;
    const double factor = GetStepFactorForNozzles(window_->Store(), rows, state, [](int, const std::string&) {});
    // Rows are 1/600 inch apart, so rows / 600 * 25.4 is the feed in millimetres, and the factor
    // is the millimetres per pulse. As an example, 600 rows are 25.4 mm, and a factor of 0.005
    // would make that 5080 pulses.
    const double pulses = rows / 600.0 * 25.4 / factor;
    // The last pass is left out: it has no successor to measure against, and the final pass of a
    // job feeds nothing. The size check above guarantees at least two passes to compare.
    for (size_t k = 0; k + 1 < p.fired.size(); ++k) {
        EXPECT_NEAR(p.fired[k].ystep, pulses, 1.0) << "pass " << k;
        // The first check reads the feed recorded with the pass, this one how far the media really
        // moved before the next pass. Both have to agree with the table's step to within one
        // pulse.
        EXPECT_NEAR(p.fired[k + 1].mediaAt - p.fired[k].mediaAt, pulses, 1.0) << "pass " << k;
        EXPECT_FALSE(p.fired[k].frames.empty());
    }
    EXPECT_TRUE(Eventually([&] { return !window_->IsPatternPending(); }));
}

}  // namespace
}  // namespace quenlotest
