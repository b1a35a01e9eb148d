// The main window on a real X display (run under xvfb-run with QT_QPA_PLATFORM=xcb and a
// 1280 x 800 screen; skipped elsewhere): it maps at the screen's size, the operator's clicks and
// keys reach the models, and the X screen shows every control at its model rectangle.
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <iostream>

#include "MainWindowRig.h"
#include "QtTestSupport.h"
#include "common/FileIO.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtPrompts.h"

namespace mainwindow_qt {
namespace {

// Real file dialogs; message boxes are noted and closed, as nobody sits at this screen.
class DialogsOnly : public platform::ui::PromptBackend {
public:
    int ShowMessageBox(const platform::ui::MessageBoxRequest& request) override
    {
        std::cerr << "message box: " << platform::Utf16ToUtf8(request.text) << "\n";
        return platform::ui::DismissAnswer(request.flags);
    }
    std::optional<std::u16string> AskForFile(const FilePromptRequest& request) override
    {
        return dialogs_.AskForFile(request);
    }
    std::optional<std::u16string> AskForFolder(const platform::ui::FolderPromptRequest& request) override
    {
        return dialogs_.AskForFolder(request);
    }

private:
    platform::qt::QtPrompts dialogs_;
};

class OnX : public MainWindowRig {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display (xvfb-run)";
        MainWindowRig::SetUp();
        if (HasFatalFailure()) return;
        Open("en", &qtPrompts_);
        if (HasFatalFailure()) return;
        // As the tool shows it: over the whole screen.
        TopLevel().setGeometry(QGuiApplication::primaryScreen()->geometry());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&TopLevel()));
        TopLevel().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&TopLevel()));
        Pump(200);
    }

    DialogsOnly qtPrompts_;
};

TEST_F(OnX, TheWindowMapsAtTheScreensSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(TopLevel().windowHandle()->isExposed());
    EXPECT_EQ(TopLevel().geometry(), screen);
    EXPECT_EQ(screen.size(), QSize(1280, 800));  // the layout's size: offscreen and X rectangles agree
    const platform::ui::UiRect root = window_->Window().GetRoot()->GetPos();
    EXPECT_EQ(QSize(root.Width(), root.Height()), screen.size());
}

TEST_F(OnX, AddJobOpensTheFileDialogAndTheChosenJobIsListed)
{
    // A fourth job beside the others, chosen in the dialog the toolbar button opens.
    const std::string fourth = Exe("jobs/extra.prn");
    int32_t length = 0;
    const auto bytes = ReadBinaryFile(Exe("jobs/") + kJobNames[0], length);
    ASSERT_TRUE(bytes != nullptr);
    ASSERT_TRUE(WriteBinaryFile(fourth, bytes.get(), length));

    bool shown = false;
    qt_test::WhenShown<QFileDialog> choose([&](QFileDialog& dialog) {
        shown = true;
        dialog.setDirectory(QString::fromStdString(Exe("jobs")));
        dialog.selectFile(QStringLiteral("extra.prn"));
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    QWidget* add = WidgetOf(u"Toolbar_AddJob");
    ASSERT_NE(add, nullptr);
    // The button is off while the boards' link is down, and a click on it then does nothing: on a
    // loaded machine the rig's boards may answer late.
    ASSERT_TRUE(PumpUntil([&] { return add->isEnabled(); }, 60000)) << "the add-job button stayed off";
    // The window drops clicks while the boards' status is more than a second old (late on a loaded
    // machine), as it does a person's, who clicks again. A click it takes opens the dialog, and the
    // watch above accepts it, before mouseClick returns.
    for (int attempt = 0; !shown && attempt < 60; ++attempt) {
        QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, add->rect().center());
        if (shown) break;
        std::cerr << "click " << attempt + 1 << " on the add-job button dropped; clicking again\n";
        Pump(1000);
    }
    ASSERT_TRUE(shown) << "the file dialog did not open";
    // Ceilings for a loaded machine: the job's header is read before it is listed.
    ASSERT_TRUE(PumpUntil([&] { return window_->Jobs().GetCount() == 4; }, 120000))
        << "the chosen job was not added: " << window_->Jobs().GetCount() << " jobs";
    auto* list = qobject_cast<QTreeWidget*>(WidgetOf(u"task_list"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return list->topLevelItemCount() == 4; }, 120000));
}

TEST_F(OnX, AValueTypedIntoASettingsFieldAndLeftIsWrittenToTheBoard)
{
    // Where "trim0" lies in board 0's EEPROM and its bytes for 3.5.
    _Message* m = defs_->create_msg_by_Name("EEPROM设置");
    const int index = defs_->getIndex(m, "trim0");
    ASSERT_GE(index, 0);
    defs_->setValue(m, "trim0", 3.5);
    std::vector<uint8_t> raw(size_t(defs_->getMsgRawLength(m)));
    defs_->recode_msg(m, raw.data());
    const int at = defs_->getParmStartByte(m, index) - 1;
    const int count = defs_->getParmByteCount(m, index);
    defs_->ReleaseMessage(m);
    auto boardHolds = [&] {
        for (int n = 0; n < count; ++n)
            if (sims_[0]->EepromByte(uint32_t(at + n)) != raw[size_t(at + n)]) return false;
        return true;
    };
    ASSERT_FALSE(boardHolds());

    auto* field = qobject_cast<QLineEdit*>(WidgetOf(u"trim0"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    QWidget* list = WidgetOf(u"task_list");
    // The window drops the field's write-back, as every event, while the boards' status is more
    // than a second old (late on a loaded machine); the write-back takes the value into the settings
    // before the leaving click returns. So the field is left again until it is taken.
    bool taken = false;
    for (int attempt = 0; !taken && attempt < 30; ++attempt) {
        if (attempt > 0) {
            std::cerr << "leaving the field " << attempt << ": the value was not taken; again\n";
            Pump(1000);
        }
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
        ASSERT_TRUE(PumpUntil([&] { return field->hasFocus(); }, 5000));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("3.5"));
        EXPECT_EQ(Control(u"trim0")->GetText(), u"3.5");
        // Left by a click elsewhere in the window.
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(5, list->height() - 5));
        taken = window_->Store().GetValue("trim0") == 3.5;
    }
    ASSERT_TRUE(taken) << "the typed value never reached the settings";
    EXPECT_TRUE(PumpUntil([&] { return window_->GetEepromQueueSize() == 0 && boardHolds(); }, 120000));
}

TEST_F(OnX, TheXScreenShowsEveryControlAtItsRectangle)
{
    // The window and the X screen, side by side: per control, the share of its pixels that are the
    // same. A loaded X server shows a repaint late (the toolbar greys as the boards' status
    // comes in), so the two are compared again until they agree or a minute has passed.
    struct Compared {
        std::string name;
        double share;
    };
    std::vector<Compared> shares;
    QImage screen;
    auto compare = [&] {
        kit_->Sync();
        const QImage drawn = Shot();
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        shares.clear();
        if (screen.size() != drawn.size()) return false;
        bool agree = true;
        for (const Shown& s : ShownControls()) {
            if (s.rect.width() < 4 || s.rect.height() < 4 || !drawn.rect().contains(s.rect)) continue;
            int same = 0;
            for (int y = s.rect.top(); y <= s.rect.bottom(); ++y)
                for (int x = s.rect.left(); x <= s.rect.right(); ++x) same += screen.pixel(x, y) == drawn.pixel(x, y);
            const double share = double(same) / (s.rect.width() * s.rect.height());
            shares.push_back({platform::Utf16ToUtf8(s.control->GetName()) + " " + s.control->GetClass(), share});
            agree = agree && share > 0.97;
        }
        return agree;
    };
    PumpUntil(compare, 60000);
    ASSERT_EQ(screen.size(), Shot().size());
    EXPECT_EQ(TopLevel().mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
    int compared = 0;
    for (const Compared& c : shares) {
        // The control's pixels on the X screen at its model rectangle are the window's own.
        EXPECT_GT(c.share, 0.97) << c.name;
        ++compared;
    }
    EXPECT_GT(compared, 50);
    EXPECT_TRUE(screen.save(QString::fromStdString(ShotPath("main_window_xvfb.png"))));
}

}  // namespace
}  // namespace mainwindow_qt
