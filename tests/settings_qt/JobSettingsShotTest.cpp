// The per-job settings dialog and the print-area picker as the operator sees them, in English and
// in Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <string>

#include "DialogShotFixture.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtKitWindow.h"
#include "settings/CPrintAreaSelect.h"
#include "settings/CPrintConfig.h"

namespace {

using namespace platform::ui;
using namespace shottest;

// 500 x 1000 mm at 254 dpi with an area, and a striped preview image beside the program.
TaskInfo ShotJob() {
    // At 254 dpi there are 10 dots to the millimetre, so 5000 by 10000 dots is 500 by 1000 mm, the
    // size the picker's title is checked for.
    TaskInfo t;
    t.name = "shot.prn";
    t.header.width = 5000;
    t.header.height = 10000;
    t.header.xDpi = 254;
    t.header.yDpi = 254;
    // The area lies inside the job: it ends at 100 + 250 = 350 mm across and 200 + 400 = 600 mm
    // down.
    t.area_print = 1;
    t.area_x_mm = 100;
    t.area_y_mm = 200;
    t.area_width_mm = 250;
    t.area_height_mm = 400;
    t.copies_x = 2;
    return t;
}

class JobSettingsShot : public DialogShotTest, public ::testing::WithParamInterface<DialogLanguage> {
protected:
    void SetUp() override {
        SetUpShot(nullptr);
        // An ASSERT inside SetUpShot returns from that function only, so without this check the
        // set-up would carry on after a failure.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(platform::MakeDir(Exe("preview")));
        QImage image(200, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter paint(&image);
        // Four coloured bands, each 50 pixels high, start at 0, 100, 200 and 300 with white
        // between them, so the preview cannot pass for a plain background.
        for (int i = 0; i < 4; ++i)
            paint.fillRect(0, i * 100, 200, 50, QColor::fromHsv(i * 90, 200, 220));
        // Painting has to be finished before the image is saved.
        paint.end();
        ASSERT_TRUE(image.save(QString::fromStdString(JobPreviewImagePath(job_.name, 0)), "JPG"));
    }
    bool English() const { return GetParam() == DialogLanguage::English; }

    TaskInfo job_ = ShotJob();
};

TEST_P(JobSettingsShot, DialogShowsTheJob) {
    // A separate copy, as the dialog is given pointers to both the job and the snapshot. Both are
    // declared outside the dialog's lifetime and outlive it.
    TaskInfo snapshot = job_;
    CPrintConfig dialog(loop);
    dialog.BindMessages(codec_.get(), &messages_);
    dialog.SetGroupCount(2);
    dialog.SetJob(&job_, &snapshot, 1000);
    dialog.SetLanguage(GetParam());
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    const QImage shot = Shoot(dialog, English() ? "job_settings_en.png" : "job_settings_zh.png");
    ASSERT_FALSE(shot.isNull());
    // More than 5 pixels must differ from the colour near the box's corner, which shows that
    // something is drawn without tying the test to fonts or exact text.
    for (int id : {int(CPrintConfig::IDC_COPY_X), int(CPrintConfig::IDC_AREA_W), int(CPrintConfig::IDC_INK)})
        EXPECT_GT(InkInside(shot, dialog.GetDlgItem(id)->GetRect()), 5) << id;
    dialog.DestroyWindow();
}

TEST_P(JobSettingsShot, PickerShowsThePreviewAndTheArea) {
    CPrintAreaSelect picker(loop, English());
    ASSERT_TRUE(picker.Create()) << picker.GetError();
    picker.SetTask(job_);
    platform::qt::QtKitWindow kit(picker.Window());
    kit.Window().resize(1000, 700);
    kit.Show();
    // The first pump delivers the show and resize events, Sync then runs on the settled window,
    // and the second pump lets its changes be painted.
    qt_test::Pump(100);
    kit.Sync();
    qt_test::Pump(50);
    const QImage shot = qt_test::Grab(kit.Window());
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(English() ? "print_area_en.png" : "print_area_zh.png"))));
    EXPECT_EQ(picker.Window().FindControl(u"titlelabel")->GetText(),
              English() ? u"Print area selection 500mmX1000mm" : u"打印区域选择 500mmX1000mm");
    for (const char16_t* name : {u"titlelabel", u"x", u"preview"}) {
        QWidget* widget = kit.WidgetOf(picker.Window().FindControl(name));
        ASSERT_NE(widget, nullptr);
        // Each control is grabbed by itself, so its pixel at (1, 1) serves as the background and
        // ink from a neighbour cannot count.
        const QImage part = qt_test::Grab(*widget);
        EXPECT_GT(qt_test::InkPixels(part, part.rect().adjusted(2, 2, -2, -2), qt_test::Rgb(part, 1, 1)), 5)
            << platform::Utf16ToUtf8(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, JobSettingsShot, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const ::testing::TestParamInfo<DialogLanguage>& info) {
                             return std::string(info.param == DialogLanguage::English ? "English" : "Chinese");
                         });

}  // namespace
