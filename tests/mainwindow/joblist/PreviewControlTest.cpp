// The preview control on the headless kit model: fitting, the print area in editing mode under
// the mouse, the static mode's cached drawing and the progress overlay.
#include <gtest/gtest.h>

#include "tests/mainwindow/JobViewFixture.h"
#include "mainwindow/joblist/PreviewControl.h"

namespace jobview_test {
namespace {

using platform::ui::UiEvent;

class PreviewControlTest : public JobViewTest {
protected:
    void SetUp() override
    {
        JobViewTest::SetUp();
        preview = std::make_shared<CPreviewUI>();
        window->GetRoot()->AddChild(preview);
        preview->SetPos({0, 0, 200, 100});
        window->AddImage(u"img.jpg", platform::ui::UiImage{200, 100, nullptr});
        window->AddNotifier([this](const platform::ui::UiNotify& n) {
            if (n.sender == preview.get())
                notes.push_back(n.type);
        });
        preview->SetPreviewImage(u"img.jpg");
        // 1000 x 500 dots at 254 dpi: 100 x 50 mm, shown at 2 pixels per mm.
        job.header = Header(1000, 500, 254, 254);
        job.area_print = 1;
        preview->SetMediaSize(100, 50);
    }

    void Mouse(UiEvent::Type type, int x, int y) { preview->DoEvent(UiEvent{type, x, y}); }
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Mouse(UiEvent::Type::ButtonDown, fromX, fromY);
        Mouse(UiEvent::Type::MouseMove, toX, toY);
        Mouse(UiEvent::Type::ButtonUp, toX, toY);
    }
    std::array<int, 4> Rect() const
    {
        std::array<int, 4> r{};
        preview->GetRect(r[0], r[1], r[2], r[3]);
        return r;
    }

    std::shared_ptr<CPreviewUI> preview;
    std::vector<std::string> notes;
    TaskInfo job;
};

TEST_F(PreviewControlTest, AJobWithoutAnAreaGetsTheWholeImage)
{
    preview->SetTask(&job);
    EXPECT_EQ(job.area_x_mm, 0);
    EXPECT_DOUBLE_EQ(job.area_width_mm, 100);
    EXPECT_DOUBLE_EQ(job.area_height_mm, 50);
}

TEST_F(PreviewControlTest, EditingMovesAndResizesTheAreaAndWritesItBackInMm)
{
    job.area_x_mm = 20;
    job.area_y_mm = 10;
    job.area_width_mm = 40;
    job.area_height_mm = 20;
    preview->SetTask(&job);
    preview->SetShowAreaRect(true);
    const std::vector<PreviewDraw> draw = preview->PaintForeImage();
    EXPECT_EQ(Rect(), (std::array<int, 4>{40, 20, 120, 60}));
    ASSERT_EQ(draw.size(), 2u);
    EXPECT_EQ(draw[0].text, u"dest='0,0,200,100'  res='img.jpg'  source='0,0,200,100'");
    EXPECT_EQ(draw[1].kind, PreviewDraw::Kind::Frame);

    // 5 px from the bottom-right corner: both x2 and y2 follow.
    Mouse(UiEvent::Type::ButtonDown, 115, 55);
    EXPECT_EQ(preview->GetCursor(), CPreviewUI::Cursor::SizeNwSe);
    Mouse(UiEvent::Type::MouseMove, 150, 80);
    Mouse(UiEvent::Type::ButtonUp, 150, 80);
    EXPECT_EQ(Rect(), (std::array<int, 4>{40, 20, 150, 80}));
    EXPECT_DOUBLE_EQ(job.area_width_mm, 55);
    EXPECT_DOUBLE_EQ(job.area_height_mm, 30);
    EXPECT_EQ(notes, (std::vector<std::string>{"click", "previewsizechanged"}));

    // A press inside moves the area; it stops at the image border.
    Drag(80, 40, 300, 40);
    EXPECT_EQ(Rect(), (std::array<int, 4>{90, 20, 200, 80}));
    EXPECT_DOUBLE_EQ(job.area_x_mm, 45);
    EXPECT_DOUBLE_EQ(job.area_width_mm, 55);

}

TEST_F(PreviewControlTest, TheLeftEdgeDraggedPastTheRightSwapsTheSides)
{
    job.area_x_mm = 20;
    job.area_y_mm = 10;
    job.area_width_mm = 40;
    job.area_height_mm = 20;
    preview->SetTask(&job);
    preview->PaintForeImage();
    Mouse(UiEvent::Type::ButtonDown, 40, 40);
    EXPECT_EQ(preview->GetCursor(), CPreviewUI::Cursor::SizeWe);
    Mouse(UiEvent::Type::MouseMove, 160, 40);
    EXPECT_EQ(Rect(), (std::array<int, 4>{160, 20, 120, 60}));
    EXPECT_DOUBLE_EQ(job.area_x_mm, 60);     // from the smaller x
    EXPECT_DOUBLE_EQ(job.area_width_mm, 20); // the absolute width

    // A drag that starts outside the area changes nothing but still reports and rewrites it.
    Mouse(UiEvent::Type::ButtonUp, 160, 40);
    notes.clear();
    Drag(5, 95, 30, 90);
    EXPECT_EQ(Rect(), (std::array<int, 4>{160, 20, 120, 60}));
    EXPECT_EQ(notes, (std::vector<std::string>{"click", "previewsizechanged"}));
    EXPECT_DOUBLE_EQ(job.area_x_mm, 60);
}

TEST_F(PreviewControlTest, StaticModeCachesItsDrawingAndIgnoresTheMouse)
{
    job.area_x_mm = 50;
    job.area_width_mm = 50;
    job.area_height_mm = 50;
    preview->SetMainPreview(true);
    preview->SetTask(&job);
    const std::vector<PreviewDraw> first = preview->PaintForeImage();
    ASSERT_EQ(first.size(), 1u);
    // The right half of the image (100 x 100 pixels) fitted into 200 x 100: 100 x 100 centred.
    EXPECT_EQ(first[0].text, u"dest='50,0,150,100'  res='img.jpg'  source='100,0,200,100'");
    EXPECT_TRUE(preview->HasCachedDraw());
    job.area_x_mm = 0;
    EXPECT_EQ(preview->PaintForeImage()[0].text, first[0].text);  // until the cache is emptied
    preview->ClearImageOverride();
    EXPECT_NE(preview->PaintForeImage()[0].text, first[0].text);

    Mouse(UiEvent::Type::ButtonDown, 10, 10);
    EXPECT_TRUE(notes.empty());

    preview->SetPreviewImage(u"not-loaded.jpg");
    preview->ClearImageOverride();
    const std::vector<PreviewDraw> kit = preview->PaintForeImage();
    ASSERT_EQ(kit.size(), 1u);
    EXPECT_EQ(kit[0].kind, PreviewDraw::Kind::KitForeImage);

    window->AddImage(u"empty.jpg", platform::ui::UiImage{0, 0, nullptr});
    preview->SetPreviewImage(u"empty.jpg");
    preview->SetTask(nullptr);
    EXPECT_TRUE(preview->PaintForeImage().empty());
}

TEST_F(PreviewControlTest, ProgressIsAtMostOneAndShowsAsAnOverlay)
{
    preview->SetPrintProgress(1.5);
    EXPECT_EQ(preview->GetPrintProgress(), 1.0);
    preview->SetPrintProgress(0.5);
    preview->SetPrintingFlag(true);
    std::vector<PreviewDraw> draw = preview->PaintForeImage();
    EXPECT_EQ(draw.size(), 1u);  // no overlay until a job enables it; the printing mark is cleared

    preview->SetOverlayEnabled(true);
    preview->SetPrintingFlag(true);
    draw = preview->PaintForeImage();
    int vertical = 0, horizontal = 0;
    for (const PreviewDraw& d : draw) {
        if (d.kind != PreviewDraw::Kind::GridLine)
            continue;
        if (d.x1 == d.x2) {
            ++vertical;
            EXPECT_EQ(d.y1, 50);  // from the printed part down
        } else {
            ++horizontal;
            EXPECT_GT(d.y1, 50);
        }
    }
    EXPECT_EQ(vertical, 11);    // k = 0 .. 200 / 20
    EXPECT_EQ(horizontal, 3);   // k = 0 .. 100 / 20 where 0.5 < k / 5: 3, 4 and 5
    ASSERT_EQ(draw.back().kind, PreviewDraw::Kind::ProgressText);
    EXPECT_EQ(draw.back().text, u"50%");
}

}  // namespace
}  // namespace jobview_test
