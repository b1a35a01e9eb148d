// The per-job settings dialog and the print-area picker as the operator sees them, in English and
// in Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "codec/Decode.h"
#include "mainwindow/JobPreviewFiles.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "settings/CPrintAreaSelect.h"
#include "settings/CPrintConfig.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using namespace platform::ui;

std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// 500 x 1000 mm at 254 dpi with an area, and a striped preview image beside the program.
TaskInfo ShotJob() {
    TaskInfo t;
    t.name = "shot.prn";
    t.header.width = 5000;
    t.header.height = 10000;
    t.header.xDpi = 254;
    t.header.yDpi = 254;
    t.area_print = 1;
    t.area_x_mm = 100;
    t.area_y_mm = 200;
    t.area_width_mm = 250;
    t.area_height_mm = 400;
    t.copies_x = 2;
    return t;
}

class JobSettingsShot : public ProgramFolderTest, public ::testing::WithParamInterface<DialogLanguage> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        messages_[CMessageInfoBase::kEepromMessage] = codec_->create_msg_by_ShowName(CMessageInfoBase::kEepromMessage);
        ASSERT_TRUE(platform::MakeDir(Exe("preview")));
        QImage image(200, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter paint(&image);
        for (int i = 0; i < 4; ++i)
            paint.fillRect(0, i * 100, 200, 50, QColor::fromHsv(i * 90, 200, 220));
        paint.end();
        ASSERT_TRUE(image.save(QString::fromStdString(JobPreviewImagePath(job_.name, 0)), "JPG"));
    }
    bool English() const { return GetParam() == DialogLanguage::English; }

    std::unique_ptr<Decode> codec_;
    ::MessageMap messages_;
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    TaskInfo job_ = ShotJob();
};

TEST_P(JobSettingsShot, DialogShowsTheJob) {
    TaskInfo snapshot = job_;
    CPrintConfig dialog(loop);
    dialog.BindMessages(codec_.get(), &messages_);
    dialog.SetGroupCount(2);
    dialog.SetJob(&job_, &snapshot, 1000);
    dialog.SetLanguage(GetParam());
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    host.Sync(dialog);
    QWidget* window = host.WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    qt_test::Pump(50);
    const QImage shot = qt_test::Grab(*window);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(English() ? "job_settings_en.png" : "job_settings_zh.png"))));
    for (int id : {int(CPrintConfig::IDC_COPY_X), int(CPrintConfig::IDC_AREA_W), int(CPrintConfig::IDC_INK)}) {
        const UiRect r = dialog.GetDlgItem(id)->GetRect();
        EXPECT_GT(qt_test::InkPixels(shot, QRect(r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4),
                                     qt_test::Rgb(shot, r.left + 3, r.top + 3)),
                  5)
            << id;
    }
    dialog.DestroyWindow();
}

TEST_P(JobSettingsShot, PickerShowsThePreviewAndTheArea) {
    CPrintAreaSelect picker(loop, English());
    ASSERT_TRUE(picker.Create()) << picker.GetError();
    picker.SetTask(job_);
    platform::qt::QtKitWindow kit(picker.Window());
    kit.Window().resize(1000, 700);
    kit.Show();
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
