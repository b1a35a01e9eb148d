#pragma once
// What the dialog screenshot tests share: a program folder with the board codec and the EEPROM
// settings message bound to the dialog, the offscreen display, the shot of a dialog's window saved
// under ZORVIK_SHOT_DIR (else /tmp), and the check that a control's rectangle shows ink.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "codec/Decode.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "shell/CMessageInfoBase.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace shottest {

inline std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// Pixels inside `r` (2 pixels in from its edges) that differ from the colour just inside its corner.
inline int InkInside(const QImage& shot, const platform::ui::UiRect& r) {
    return qt_test::InkPixels(shot, QRect(r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4),
                              qt_test::Rgb(shot, r.left + 3, r.top + 3));
}

// A parameterised test's name from its case's shot file, without ".png".
struct NameFromFile {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        const std::string name = info.param.file;
        return name.substr(0, name.size() - 4);
    }
};

class DialogShotTest : public ProgramFolderTest {
protected:
    // The program folder with `printerdef` as its printer list (none when null), the codec and the
    // settings message.
    void SetUpShot(const char* printerdef) {
        ProgramFolderTest::SetUp();
        if (printerdef != nullptr) std::ofstream(Exe("printerdef.txt")) << printerdef;
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        settings_ = codec_->create_msg_by_ShowName(CMessageInfoBase::kEepromMessage);
        ASSERT_NE(settings_, nullptr);
        messages_[CMessageInfoBase::kEepromMessage] = settings_;
    }

    // The shown dialog's window as the display draws it, saved as `file`; `window` gets the widget.
    QImage Shoot(platform::ui::Dialog& dialog, const std::string& file, QWidget** window = nullptr) {
        host.Sync(dialog);
        QWidget* widget = host.WindowOf(dialog);
        if (window != nullptr) *window = widget;
        if (widget == nullptr) {
            ADD_FAILURE() << "no window for " << file;
            return QImage();
        }
        qt_test::Pump(50);
        const QImage shot = qt_test::Grab(*widget);
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(file))));
        return shot;
    }

    std::unique_ptr<Decode> codec_;
    _Message* settings_ = nullptr;
    ::MessageMap messages_;
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

}  // namespace shottest
