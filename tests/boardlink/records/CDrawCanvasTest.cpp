/*
 * Checks the drawing canvas pixel by pixel: its size and stamp, the scale patterns, the text and
 * the saved BMP. A test sets the scale first, then calls CreateBitmap, which divides the width by
 * that scale, and then draws into m_bitmap; SaveAsBmp writes the picture and releases it. The
 * fixture freezes the clock and the time zone, so a stamped picture can be compared with one drawn
 * by hand. The last two tests run the same path through DrawMarkPicture, which leaves its result
 * in test.bmp.
 */
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/records/MarkPrint.h"
#include "common/LogFile.h"
#include "common/TextConvert.h"
#include "platform/gfx/BmpFile.h"
#include "platform/gfx/Text.h"
#include "platform/os/Clock.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

// The end bounds are exclusive, and a negative one means the full width or height. The whole ARGB
// value is compared, so mark pixels with alpha 0xEE are counted apart from lines of the same
// colour with alpha 0xFF.
int CountOf(const Bitmap& b, Argb colour, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    if (x1 < 0) x1 = b.Width();
    if (y1 < 0) y1 = b.Height();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += b.GetPixel(x, y) == colour;
    return n;
}

// The sizes are compared first, because the row loop reads both pictures with the width and height
// of the first.
bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.Width()) * 4) != 0)
            return false;
    return true;
}

class CanvasTest : public ProgramFolderTest {
protected:
    ScopedTimeZone utc_{"UTC0"};
    platform::FakeClock clock_{0, 1786000000123}; // 2026-08-06 07:06:40.123 UTC
    // Declared after clock_, which it refers to, so it is destroyed before the clock is.
    platform::ScopedClock scoped_{clock_};
    CDrawCanvas canvas_;
};

} // namespace

TEST(CDrawCanvasDefaults, StartValues)
{
    CDrawCanvas c;
    EXPECT_EQ(c.m_scale, 2);
    EXPECT_EQ(c.m_overlapCount, 30);
    EXPECT_EQ(c.m_dotCode, 238);
    EXPECT_EQ(c.m_headCount, 2);
    EXPECT_EQ(c.m_bitmap, nullptr);
    EXPECT_TRUE(c.m_colorNames.empty());
    EXPECT_EQ(c.m_is8C1G, 0);
    EXPECT_TRUE(c.m_caption.empty());
    EXPECT_EQ(c.m_firstHead, 0);
}

TEST(CDrawCanvasDefaults, ScaleForResolutionAndSetScale)
{
    // The expected values are 720 / dpi cut to a whole number and never below 1: 300 gives 2,
    // while 1440 and 0 both give 1.
    const std::pair<int, int> table[] = {{720, 1}, {360, 2}, {240, 3}, {300, 2}, {180, 4}, {1440, 1}, {600, 1}, {0, 1}};
    for (auto [dpi, scale] : table)
        EXPECT_EQ(CDrawCanvas::ScaleForResolution(dpi), scale) << dpi;
    CDrawCanvas c;
    c.SetScale(0);
    EXPECT_EQ(c.m_scale, 1);
    c.SetScale(3);
    EXPECT_EQ(c.m_scale, 3);
}

TEST(CDrawCanvasDefaults, ColorNameIndex)
{
    CDrawCanvas c;
    c.m_colorNames.assign(8, u"Y");
    // With eight names, first arguments 1 and 3 both give 4, so the index stays inside the list.
    EXPECT_EQ(c.GetColorNameIndex(0, 0), 0);
    EXPECT_EQ(c.GetColorNameIndex(1, 0), 4);
    EXPECT_EQ(c.GetColorNameIndex(3, 1), 4);
    c.m_colorNames.assign(16, u"Y");
    c.m_is8C1G = 1;
    // With the flag set and 16 names, the second argument reaches the upper eight: 4 + 8 = 12.
    EXPECT_EQ(c.GetColorNameIndex(1, 1), 12);
    EXPECT_EQ(c.GetColorNameIndex(2, 0), 0);
    // An empty list also gives 0, so an index of 0 doesn't prove that there is a name to read.
    c.m_colorNames.clear();
    EXPECT_EQ(c.GetColorNameIndex(2, 1), 0);
}

TEST_F(CanvasTest, CreateBitmapDividesTheWidthAndStampsTheTime)
{
    canvas_.CreateBitmap(15000, 400, false);
    ASSERT_TRUE(canvas_.m_bitmap);
    // Only the width is divided by the default scale of 2; the height stays as asked.
    EXPECT_EQ(canvas_.m_bitmap->Width(), 7500);
    EXPECT_EQ(canvas_.m_bitmap->Height(), 400);

    // The stamp is the creation time in black, 50-pixel font at (75, 75).
    Bitmap want(7500, 400, platform::gfx::kWhite);
    // The font shrinks with the scale (100 at scale 1, 50 here), but the position stays at (75,
    // 75). The text can be fetched again for the comparison because the fake clock stands still.
    platform::gfx::DrawText(want, WideToAnsi(GetTimestampTextW()), {"Microsoft Sans Serif", 50}, 75, 75,
                            platform::gfx::kBlack);
    EXPECT_EQ(WideToAnsi(GetTimestampTextW()), "2026-08-06 07:06:40:123");
    EXPECT_TRUE(SamePixels(*canvas_.m_bitmap, want));
    EXPECT_GT(CountOf(*canvas_.m_bitmap, platform::gfx::kBlack), 50);
}

// Pattern sizes come from board settings: a nozzle check 65535 mm wide asked for a canvas of
// millions of pixels per row. Past the largest canvas none is made (and an earlier one is gone).
TEST_F(CanvasTest, CreateBitmapRefusesSizesPastTheLargestCanvas)
{
    struct Case {
        int width, height;
        bool made;
    };
    // The width cases straddle the limit after division by 2. The 20000 case has an allowed width
    // of 10000, but one row more than the pixel limit permits, so it is refused for its area.
    const Case cases[] = {
        {int(CDrawCanvas::kMaxCanvasWidth) * 2, 10, true},  // half of it after the scale of 2
        {int(CDrawCanvas::kMaxCanvasWidth) * 2 + 2, 10, false},
        {3717048, 800, false},
        {20000, int(CDrawCanvas::kMaxCanvasPixels / 10000) + 1, false},
        {0, 400, false},
    };
    for (const Case& c : cases) {
        // A small canvas is made first, so a null m_bitmap afterwards shows that the refusal also
        // dropped the earlier picture.
        canvas_.CreateBitmap(100, 10, true);
        canvas_.CreateBitmap(c.width, c.height, true);
        EXPECT_EQ(bool(canvas_.m_bitmap), c.made) << c.width << " x " << c.height;
    }
}

TEST_F(CanvasTest, CaptionReplacesTheTimeAndPlainStampsNothing)
{
    canvas_.SetScale(1);
    canvas_.SetCaption("Job 7 喷头");
    EXPECT_EQ(canvas_.m_caption, u"Job 7 喷头");
    canvas_.CreateBitmap(1200, 300, false);
    Bitmap want(1200, 300, platform::gfx::kWhite);
    platform::gfx::DrawText(want, "Job 7 喷头", {"Microsoft Sans Serif", 100}, 75, 75, platform::gfx::kBlack);
    EXPECT_TRUE(SamePixels(*canvas_.m_bitmap, want));

    // The caption is still set here, so an all-white canvas shows that the plain flag suppresses
    // it too.
    canvas_.CreateBitmap(1200, 300, true);
    EXPECT_EQ(CountOf(*canvas_.m_bitmap, platform::gfx::kWhite), 1200 * 300);
}

TEST_F(CanvasTest, RenderLabelTextScalesToThePrinterResolution)
{
    // The caption would leave black pixels if it survived; the yellow and white counts below add
    // up to the whole canvas only if it doesn't.
    canvas_.SetCaption("caption");
    canvas_.RenderLabelText(u"C:/jobs/a.prn   720X600dpi", 720, 600);
    EXPECT_EQ(canvas_.m_scale, 1);
    ASSERT_TRUE(canvas_.m_bitmap);
    EXPECT_EQ(canvas_.m_bitmap->Width(), 21600);
    EXPECT_EQ(canvas_.m_bitmap->Height(), 240);
    const int yellow = CountOf(*canvas_.m_bitmap, platform::gfx::kYellow);
    EXPECT_GT(yellow, 1000);
    EXPECT_EQ(yellow + CountOf(*canvas_.m_bitmap, platform::gfx::kWhite), 21600 * 240)
        << "only text and background: the stamp is covered";
}

TEST_F(CanvasTest, ResizeStretchesTheOldPicture)
{
    canvas_.SetScale(1);
    canvas_.CreateBitmap(10, 4, true);
    canvas_.m_bitmap->FillRect(0, 0, 5, 4, 0xFF00FFFF);
    canvas_.Resize(20, 2);
    ASSERT_EQ(canvas_.m_bitmap->Width(), 20);
    // Twice the width and half the height turn the 5 x 4 block into 10 x 2, again 20 pixels. Exact
    // colour counts also show that the edge isn't blended.
    EXPECT_EQ(CountOf(*canvas_.m_bitmap, 0xFF00FFFF), 20);
    EXPECT_EQ(CountOf(*canvas_.m_bitmap, 0xFF00FFFF, 0, 0, 10, 2), 20);
}

TEST_F(CanvasTest, OffsetScaleMarksLinesAndLabels)
{
    canvas_.SetScale(1);
    canvas_.CreateBitmap(12000, 800, true);
    const Argb cyan = 0xFF00FFFF, mark = 0xEE00FFFF; // mark alpha 238
    canvas_.DrawOffsetScale(4000, cyan, true, 100);
    const Bitmap& b = *canvas_.m_bitmap;
    for (int i : {0, 10, 20}) {
        const int base = 4000 + 300 * i;
        EXPECT_EQ(b.GetPixel(base + 149, 100), mark);
        EXPECT_EQ(b.GetPixel(base + 149, 698), mark);
        EXPECT_EQ(b.GetPixel(base + 149, 101), platform::gfx::kWhite);
        EXPECT_EQ(CountOf(b, cyan, base + 30, 100, base + 100, 101), 51) << "line from +40 to +90, both ends";
    }
    // Each of the 21 marks has a pixel on every second row from 100 to 698, which is 300 rows.
    EXPECT_EQ(CountOf(b, mark), 21 * 300);
    EXPECT_EQ(CountOf(b, platform::gfx::kWhite, 0, 0, 12000, 100), 12000 * 100) << "nothing above the top";
    // Labels "-10" .. "10" sit below the marks, left edge at base + 75.
    EXPECT_GT(CountOf(b, cyan, 4075, 700, 4300, 800), 20);
    EXPECT_GT(CountOf(b, cyan, 7075, 700, 7300, 800), 20);

    // A new canvas is needed, or the labels of the first drawing would still be counted.
    canvas_.CreateBitmap(12000, 800, true);
    canvas_.DrawOffsetScale(4000, cyan, false, 100);
    EXPECT_EQ(CountOf(*canvas_.m_bitmap, cyan, 0, 700, 12000, 800), 0);
}

TEST_F(CanvasTest, ShiftedScaleMovesEachMarkByItsValue)
{
    canvas_.SetScale(2);
    canvas_.CreateBitmap(24000, 800, true);
    const Argb black = 0xFF000000, mark = 0xEE000000;
    canvas_.DrawShiftedScale(4000, black, 0);
    const Bitmap& b = *canvas_.m_bitmap;
    // i = 0 (v = -10): pixel truncate(-10 + 4149 / 2.0) = 2064; i = 20 (v = 10): 10 + 10149 / 2.0 -> 5084.
    EXPECT_EQ(b.GetPixel(2064, 40), mark);
    EXPECT_EQ(b.GetPixel(5084, 598), mark);
    EXPECT_EQ(b.GetPixel(2064, 38), platform::gfx::kWhite) << "rows start at 40";
    // Every second row from 40 to 598 makes 280 pixels a mark.
    EXPECT_EQ(CountOf(b, mark), 21 * 280);
    // Both black pixels belong to the first mark and move with it by -10: 2104.5 becomes column
    // 2094 and 2129.5 becomes 2119.
    EXPECT_EQ(b.GetPixel(int(-10 + 4209 / 2.0), 40), black);
    EXPECT_EQ(b.GetPixel(int(-10 + 4259 / 2.0), 40), black);
    EXPECT_EQ(CountOf(b, black, 0, 600, 12000, 800), 0) << "no labels";
}

TEST_F(CanvasTest, SaveAsBmpWritesOnceAndLetsGo)
{
    canvas_.SetScale(1);
    canvas_.CreateBitmap(6, 3, true);
    canvas_.m_bitmap->SetPixel(1, 1, 0xCC00FFFF);
    canvas_.SaveAsBmp("out.bmp");
    EXPECT_EQ(canvas_.m_bitmap, nullptr);
    auto loaded = platform::gfx::LoadBmp(Exe("out.bmp"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPixel(1, 1), 0xCC00FFFFu);
    // The file is removed before the second save, so its absence shows that saving without a
    // bitmap writes nothing.
    std::filesystem::remove(Exe("out.bmp"));
    canvas_.SaveAsBmp("out.bmp");
    EXPECT_FALSE(std::filesystem::exists(Exe("out.bmp")));
}

TEST_F(CanvasTest, TransposeSwapsAxes)
{
    canvas_.SetScale(1);
    canvas_.CreateBitmap(3, 2, true);
    canvas_.m_bitmap->SetPixel(2, 0, 0xDDFF00FF);
    canvas_.m_bitmap->SetPixel(0, 1, 0xFF000000);
    // The arguments are the old width and height. Pixel (x, y) moves to (y, x), a plain swap of
    // axes and not a quarter turn: (2, 0) lands at (0, 2).
    canvas_.Transpose(3, 2);
    ASSERT_EQ(canvas_.m_bitmap->Width(), 2);
    ASSERT_EQ(canvas_.m_bitmap->Height(), 3);
    EXPECT_EQ(canvas_.m_bitmap->GetPixel(0, 2), 0xDDFF00FFu);
    EXPECT_EQ(canvas_.m_bitmap->GetPixel(1, 0), 0xFF000000u);
}

TEST_F(CanvasTest, RotatedTextIsCentredAndTurned)
{
    canvas_.SetScale(1);
    canvas_.CreateBitmap(150, 800, true);
    canvas_.DrawRotatedText(u"ABCDEF");
    const Bitmap& b = *canvas_.m_bitmap;
    // The limits start outside the canvas, so maxX stays -1 when no black pixel is found and the
    // assertion stops the test before the box is used.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == platform::gfx::kBlack) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxY - minY, 2 * (maxX - minX)) << "runs down the canvas";
    EXPECT_NEAR((minY + maxY) / 2.0, 400, 20);
    EXPECT_NEAR((minX + maxX) / 2.0, 75, 20);
}

TEST_F(CanvasTest, MarkPictureIsFullSizeAtDivisorOneWhateverCameBefore)
{
    canvas_.SetScale(2);
    ASSERT_TRUE(DrawMarkPicture(canvas_, "A"));
    EXPECT_EQ(canvas_.m_scale, 1);
    EXPECT_EQ(canvas_.m_bitmap, nullptr);
    auto bmp = platform::gfx::LoadBmp(Exe("test.bmp"));
    ASSERT_TRUE(bmp);
    // The scale of 2 set above would have given 75 columns; the full 150 show that the divisor is
    // reset before the canvas is made.
    EXPECT_EQ(bmp->Width(), 150);
    EXPECT_EQ(bmp->Height(), 800);
    EXPECT_GT(CountOf(*bmp, platform::gfx::kBlack), 20);
}

TEST_F(CanvasTest, MarkPictureTakesMarkTxtAndNeedsAText)
{
    EXPECT_FALSE(DrawMarkPicture(canvas_, ""));
    EXPECT_FALSE(std::filesystem::exists(Exe("test.bmp")));
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // DrawMarkPicture looks for it.
        std::ofstream(Exe("mark.txt")) << "MARK";
    }
    ASSERT_TRUE(DrawMarkPicture(canvas_, ""));
    auto bmp = platform::gfx::LoadBmp(Exe("test.bmp"));
    ASSERT_TRUE(bmp);

    // The saved picture is the turned text mirrored left to right.
    CDrawCanvas direct;
    direct.SetScale(1);
    direct.CreateBitmap(150, 800, false);
    direct.DrawRotatedText(u"MARK");
    direct.m_bitmap->MirrorLeftRight();
    // Every seventh row is enough to tell a mirrored picture from an unmirrored one and keeps the
    // number of checks down.
    for (int y = 0; y < 800; y += 7)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(bmp->GetPixel(x, y), direct.m_bitmap->GetPixel(x, y)) << x << "," << y;
}
