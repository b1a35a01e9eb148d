// The horizontal calibration starts on a window over a simulated board: their pass tables, the
// offsets flag each leaves for the job, and the queued rows, which are the pattern's bitmaps ORed.
#include <gtest/gtest.h>

#include "patterns/HorizontalCalibrationPattern.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrinting.h"
#include "patterns/PatternRows.h"
#include "printdata/RipDataQueue.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternWindowFixture.h"

namespace quenlotest {
namespace {

using platform::gfx::Bitmap;

// Fixture for requests sent to a running window. Start has to come first, since the other steps
// work on window_; Set then changes a stored setting before the request that reads it, and
// TakeLines empties the queue once the printer has been joined.
class HorizontalStart : public PatternWindowTest {
protected:
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartWindow("", false));
        window_->Canvas().SetCaption("T");  // no time stamp in the pixels
    }
    // Writes one value into the stored settings message. An unknown key has a negative index and
    // fails here, so a misspelt name cannot leave the old value in place unnoticed.
    void Set(const char* key, double value)
    {
        _Message* settings = window_->Store().FindMessage("EEPROM设置");
        ASSERT_NE(settings, nullptr);
        ASSERT_GE(window_->Messages().GetCodec()->getIndex(settings, key), 0) << key;
        window_->Messages().GetCodec()->setValue(settings, key, value);
    }
    // Pops lines until none is pending, each into a fresh buffer of the given size. Callers join
    // the printer beforehand, so that no line arrives after the loop has ended.
    std::vector<std::vector<uint8_t>> TakeLines(RipDataQueue& queue, size_t bytes)
    {
        std::vector<std::vector<uint8_t>> lines;
        while (queue.GetPendingCount() > 0) {
            lines.emplace_back(bytes);
            queue.PopInto(lines.back().data(), bytes);
        }
        return lines;
    }

};

TEST_F(HorizontalStart, PrintAndTestFillThePassTableAndTheOffsetsFlag)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    Start();
    // Three different overlaps make the expected feed depend on each of them: 3200 - 121 = 3079,
    // less 50 gives the 3029 of the test cases.
    Set("m_overlapt0", 30);
    Set("m_overlapt1", 41);
    Set("m_overlapt2", 50);
    const int H = window_->GetPatternHeadCount();
    const int G = window_->Store().GetGroupCount();
    ASSERT_EQ(G, 1);
    ASSERT_EQ(H, 4);
    ASSERT_EQ(window_->Store().GetFirstHeadIndex(), 0);
    ASSERT_EQ(window_->Store().GetOverlapT(1), 41.0) << "the board's settings are read";
    // No value is set for the group overlap, so the expectation takes whatever the store holds.
    const int groupOverlap = window_->Store().GetGroupOverlap(0);
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        uint32_t direction;
        std::vector<uint16_t> feeds;
        bool offsetsSkipped;
    };
    // Test: (3200 - (0 + 30 + 41 + 50)) / 1 - 50.
    const Case cases[] = {
        {request::U(119), 0, 1, {3200, uint16_t(groupOverlap)}, true},
        {request::U(121), 0, 0, {3200, uint16_t(groupOverlap)}, true},
        {request::U(136), 1, 1, {3029, 0}, false},
        {request::U(138), 1, 0, {3029, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both flags are first set to the opposite of what is expected, so the checks pass only if
        // the request itself writes them.
        window_->JobWindow().patternNoRowOffsets = !c.offsetsSkipped;
        window_->JobWindow().patternInkByGroup = false;
        ASSERT_EQ(Request(c.message, c.wParam), 0);
        patterns_->Printer().Join();
        EXPECT_TRUE(window_->IsPatternPending());
        EXPECT_EQ(window_->GetPatternPassStep(0).direction, c.direction);
        for (size_t k = 0; k < c.feeds.size(); ++k) EXPECT_EQ(window_->GetPatternPassStep(int(k)).feed, c.feeds[k]) << k;
        EXPECT_EQ(window_->JobWindow().patternNoRowOffsets.load(), c.offsetsSkipped);
        EXPECT_TRUE(window_->JobWindow().patternInkByGroup.load());
        EXPECT_EQ(Request(c.message, c.wParam), 1) << "pending: refused";
        TakeLines(window_->RipQueue(), 16);
        // Without this the next case would be refused with 1, just as the repeated request above
        // is.
        window_->SetPatternPending(false);
    }
}

TEST_F(HorizontalStart, QueuedRowsAreTheBitmapsOred)
{
    Start();
    ASSERT_EQ(Request(request::U(119)), 0);
    patterns_->Printer().Join();
    RipDataQueue& queue = window_->RipQueue();
    // The header is copied before the lines are taken out, for the comparison of heights below.
    const PRN_HEADER header = queue.GetHeader();

    // The same drawing on a canvas of its own, through the same conversion.
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    // The drop size is part of the queued data, so the private canvas must use the store's dot
    // code to give equal lines.
    canvas.m_dotCode = window_->Store().GetCalibrationDotCode();
    HorizontalPatternShape shape{1, window_->GetPatternHeadCount(),
                                 CDrawCanvas::ScaleForResolution(int(window_->Store().GetXPrintResolution())),
                                 window_->Store().GetHorColor()};
    // Direction 1 is the one that request 119 leaves in its first pass step.
    std::unique_ptr<Bitmap> reference = BuildHorizontalColorPattern(canvas, shape, 1);
    RipDataQueue expected;
    ASSERT_TRUE(QueuePatternBitmap(*canvas.m_bitmap, expected, 1, 0, 0, int(window_->GetXPrintResolution()), 600,
                                   reference.get(), nullptr));
    EXPECT_EQ(expected.GetHeader().height, header.height);
    EXPECT_EQ(header.height, uint32_t(800 * shape.heads));
    // Four pixels share a byte, rounded up: 7500 columns need 1875 bytes and 7501 would need 1876.
    const size_t bytes = (size_t(canvas.m_bitmap->Width()) + 3) / 4;
    const auto got = TakeLines(queue, bytes);
    const auto want = TakeLines(expected, bytes);
    // Equal counts are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), want.size());
    size_t inked = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << "line " << i;
        for (uint8_t b : got[i]) inked += b != 0;
    }
    // Two blank queues would also compare equal, so some ink is required.
    EXPECT_GT(inked, 0u);
    window_->SetPatternPending(false);
}

TEST_F(HorizontalStart, FeedOutsideSixteenBitsIsRefusedWithAMessage)
{
    Start();
    // The feed is passed as 64 bits, so values just outside 0 to 65535 arrive unwrapped; 65536 cut
    // to 16 bits would look like a valid 0.
    for (int64_t feed : {int64_t(-1), int64_t(-2450), int64_t(65536)}) {
        const size_t before = script_.Shown().size();
        EXPECT_FALSE(CheckedPatternFeed(*window_, feed, "test").has_value()) << feed;
        // The message is waited for, not expected at once, and the next line waits until it has
        // closed so that the following value starts with no box open.
        EXPECT_TRUE(Eventually([&] { return script_.Shown().size() > before; }, 10)) << feed;
        EXPECT_TRUE(Eventually([&] { return window_->State().messageBoxShown.load() == 0; }, 10));
    }
    // Both limits are accepted. An empty result never equals a number, so these comparisons also
    // prove that the feed was not refused.
    EXPECT_EQ(CheckedPatternFeed(*window_, 0, "test"), uint16_t(0));
    EXPECT_EQ(CheckedPatternFeed(*window_, 65535, "test"), uint16_t(65535));
}

} // namespace
} // namespace quenlotest
