// The preview control painted by the display backend from its draw commands: the fitted image,
// the job's print area, and the progress overlay while it prints. The control sits 50 pixels
// right of the window's edge, so commands in window pixels must land shifted.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "QtTestSupport.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/SkinBuilder.h"
#include "platform/ui/UiWindowModel.h"

namespace {

using namespace platform::ui;

constexpr char kSkin[] = R"(<Window size="450,300">
  <HorizontalLayout bkcolor="#FF808080">
    <Control width="50" bkcolor="#FF0000FF" />
    <PreviewUI name="preview" />
  </HorizontalLayout>
</Window>)";

constexpr QRgb kGrey = 0x808080, kRed = 0xFF0000, kBlack = 0x000000;

class PreviewPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        imagePath = dir.filePath("preview0.png");
        QImage image(200, 100, QImage::Format_RGB32);  // twice as wide as high
        image.fill(QColor(255, 0, 0));
        ASSERT_TRUE(image.save(imagePath));

        CustomControls custom;
        custom.Register("PreviewUI", [this] {
            preview = std::make_shared<CPreviewUI>();
            return preview;
        });
        SkinBuild build = BuildSkin(kSkin, &custom);
        ASSERT_NE(build.root, nullptr) << build.error;
        model.SetRoot(build.root);
        ASSERT_NE(preview, nullptr);
        preview->SetPreviewImage(imagePath.toStdU16String());
        kit = std::make_unique<platform::qt::QtKitWindow>(model);
        kit->Show();
        qt_test::Pump(50);
    }
    void TearDown() override
    {
        preview->SetTask(nullptr);
        kit.reset();
    }
    QImage Shot()
    {
        kit->WidgetOf(preview.get())->update();
        qt_test::Pump(50);
        return qt_test::Grab(kit->Window());
    }

    QTemporaryDir dir;
    QString imagePath;
    platform::qt::QtUiLoop loop;
    UiWindowModel model{loop};
    std::shared_ptr<CPreviewUI> preview;
    std::unique_ptr<platform::qt::QtKitWindow> kit;
    TaskInfo job;
};

TEST_F(PreviewPaint, StaticModeFitsTheImageIntoTheControl)
{
    preview->SetMainPreview(true);
    const QImage shot = Shot();
    // 400 x 300 pixels take the 2:1 image as 400 x 200, centred: bands of ground above and below.
    EXPECT_EQ(qt_test::Rgb(shot, 250, 20), kGrey);
    EXPECT_EQ(qt_test::Rgb(shot, 250, 60), kRed);
    EXPECT_EQ(qt_test::Rgb(shot, 250, 240), kRed);
    EXPECT_EQ(qt_test::Rgb(shot, 250, 280), kGrey);
    EXPECT_EQ(qt_test::Rgb(shot, 55, 150), kRed);
    EXPECT_EQ(qt_test::Rgb(shot, 20, 150), 0x0000FFu);  // the control left of it is untouched
}

TEST_F(PreviewPaint, EditingModeDrawsTheJobsAreaAndTheProgressOverlay)
{
    // A 100 x 50 mm image whose area starts 25 mm in, 10 mm down, 50 x 25 mm large: on the
    // 400 x 200 image at (50, 50) of the window that is (150, 90) to (350, 190).
    job.area_x_mm = 25;
    job.area_y_mm = 10;
    job.area_width_mm = 50;
    job.area_height_mm = 25;
    preview->SetTask(&job);
    preview->SetMediaSize(100, 50);
    preview->SetShowAreaRect(true);
    preview->SetOverlayEnabled(true);
    preview->SetPrintingFlag(true);
    preview->SetPrintProgress(0.5);
    Shot();  // the first paint fits the image
    const QImage shot = Shot();

    for (QPoint on : {QPoint(150, 140), QPoint(350, 140), QPoint(250, 90), QPoint(250, 190)})
        EXPECT_EQ(qt_test::Rgb(shot, on.x(), on.y()), kBlack) << on.x() << "," << on.y();
    EXPECT_EQ(qt_test::Rgb(shot, 250, 140 - 25), kRed);  // inside the frame, above the text
    // Grid lines only over the part still to print (the lower half of the image).
    EXPECT_EQ(qt_test::InkPixels(shot, QRect(52, 52, 396, 34), kRed), 0);
    EXPECT_GT(qt_test::InkPixels(shot, QRect(52, 200, 90, 48), kRed), 50);
    // "50%" in white at the image's centre, with its outline around it.
    int white = 0;
    for (int y = 135; y < 165; ++y)
        for (int x = 215; x < 285; ++x) white += qt_test::Rgb(shot, x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 30);
}

}  // namespace
