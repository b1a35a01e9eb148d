// The menus, the About dialog with three boards, the head-socket panels and the print totals shown
// by the display backend (offscreen) in English and Chinese, saved as screenshots (ZORVIK_SHOT_DIR,
// else /tmp). The socket buttons' faces are sampled: red for a faulty socket, green for one in order.
#include <gtest/gtest.h>

#include <QColor>
#include <QMenu>
#include <QMenuBar>

#include "QtTestSupport.h"
#include "common/FlagGuard.h"
#include "common/LangText.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/ui/ControlSkinFlag.h"
#include "shell/CAboutDlgAll.h"
#include "shell/CAreaStatistics.h"
#include "shell/CHBSocketStatus.h"
#include "shell/MainDialogCommands.h"
#include "shell/MenuResources.h"
#include "tests/mainwindow_qt/MainWindowRig.h"

namespace {

using namespace platform::ui;

// Turns the program's menu descriptions into Qt menus and shows the board dialogs over a main
// window with simulated boards, saving each as a picture. AddItems walks a menu tree, calling
// itself for every popup. Tests that need boards prepare the simulators first, then call Open,
// then Container, which builds a dialog on the codec and message map of the open window. They end
// in the reverse order, destroying the dialog before CloseWindow.
void AddItems(QMenu& menu, const MenuItems& items)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator())
            menu.addSeparator();
        else if (item.IsPopup())
            AddItems(*menu.addMenu(QString::fromStdString(item.text)), item.items);
        else
            menu.addAction(QString::fromStdString(item.text));
    }
}

class BoardInfoShot : public mainwindow_qt::MainWindowRig, public ::testing::WithParamInterface<bool> {
protected:
    bool English() const { return GetParam(); }
    std::string Name(const std::string& what) const { return ShotPath(what + (English() ? "_en.png" : "_zh.png")); }
    DialogLanguage Language() const { return English() ? DialogLanguage::English : DialogLanguage::Chinese; }
    // The container made and shown as a window of its own.
    std::unique_ptr<CAboutDlgAll> Container(int mode)
    {
        // The codec and the map belong to the main window, so Open must have run before a
        // container is made.
        MessageSet& messages = window_->Messages();
        auto dialog = std::make_unique<CAboutDlgAll>(*window_, messages.GetCodec(), messages.GetMap());
        dialog->SetLanguage(Language());
        // The mode decides whether the container shows the About pages or the socket panels, and
        // is set before Create builds them.
        dialog->SetMode(mode);
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this function
        // has to return the dialog.
        EXPECT_TRUE(dialog->Create()) << dialog->GetLastError();
        dialog->ShowWindow(SW_SHOW);
        host_.Sync(*dialog);
        Pump(100);
        return dialog;
    }

    // A member of the derived fixture, so it outlives the dialogs, which are locals of the tests,
    // and is gone before the rig is taken down.
    platform::qt::QtDialogHost host_;
};

TEST_P(BoardInfoShot, Menus)
{
    QMenuBar bar;
    // Top-level entries that are not popups are left out of the bar.
    for (const MenuItem& item : MainMenuBar(English()))
        if (item.IsPopup()) AddItems(*bar.addMenu(QString::fromStdString(item.text)), item.items);
    // The bar is never shown, so it has to be given the size of its contents before it is grabbed.
    bar.adjustSize();
    EXPECT_TRUE(qt_test::Grab(bar).save(QString::fromStdString(Name("menu_bar"))));
    QMenu tool;
    // Picked by position: the fourth top-level entry. A menu inserted before it would put another
    // one in this picture.
    AddItems(tool, MainMenuBar(English())[3].items);
    tool.adjustSize();
    EXPECT_TRUE(qt_test::Grab(tool).save(QString::fromStdString(Name("menu_tool"))));
    QMenu job;
    // The resource wraps its entries in one top-level popup; front().items unwraps it, so the shot
    // shows the entries themselves.
    AddItems(job, LoadMenuResource(menu::kJobMenu, English()).front().items);
    job.adjustSize();
    EXPECT_TRUE(qt_test::Grab(job).save(QString::fromStdString(Name("menu_job"))));
}

TEST_P(BoardInfoShot, AboutWithThreeBoards)
{
    Open(English() ? "en" : "cn");
    auto dialog = Container(CAboutDlgAll::kAboutMode);
    ASSERT_EQ(dialog->Pages().size(), 3u);
    QWidget* shown = host_.WindowOf(*dialog);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(qt_test::Grab(*shown).save(QString::fromStdString(Name("about_three_boards"))));
    // The pages are shown together, one for each board, and not one at a time as in a tab sheet.
    for (Dialog* page : dialog->Pages()) {
        QWidget* pageWidget = host_.WindowOf(*page);
        ASSERT_NE(pageWidget, nullptr);
        EXPECT_TRUE(pageWidget->isVisible());
    }
    dialog->DestroyWindow();
    CloseWindow();
}

TEST_P(BoardInfoShot, SocketPanelsShowRedAndGreenFaces)
{
    sims_[0]->SetSocketFault(8, true);  // button "1" of the 8-button row
    Open(English() ? "en" : "cn");
    std::unique_ptr<CAboutDlgAll> dialog;
    {
        // The inner block limits the flag to the creation and first showing of the container,
        // while the dialog is declared outside so that it survives the block.
        FlagGuard plain(&g_skinSuppressed, true, false);
        dialog = Container(CAboutDlgAll::kSocketMode);
    }
    ASSERT_EQ(dialog->Pages().size(), 3u);
    QWidget* shown = host_.WindowOf(*dialog);
    ASSERT_NE(shown, nullptr);
    const QImage shot = qt_test::Grab(*shown);
    EXPECT_TRUE(shot.save(QString::fromStdString(Name("socket_status"))));
    // The face colour beside a button's label: red for socket 8, green for socket 7.
    Dialog& page = *dialog->Pages()[0];
    // Samples one pixel of a button's face in the shot of the whole container: a quarter across
    // and halfway down, so (10, 10) for a button of 40 by 20, mapped to the container's
    // coordinates.
    const auto centre = [&](int id) {
        QWidget* button = host_.WidgetOf(page.GetDlgItem(id));
        // Left of the label, clear of the border.
        const QPoint at(button->width() / 4, button->height() / 2);
        return QColor(shot.pixel(button->mapTo(shown, at)));
    };
    const QColor faulty = centre(CHBSocketStatus::kEightFirstId);
    // Ids run against the socket numbers: the first button stands for socket 8, the next for
    // socket 7.
    const QColor good = centre(CHBSocketStatus::kEightFirstId + 1);
    // A lead of 60 between the channels tolerates shading but rejects grey or white, where red and
    // green are about equal.
    EXPECT_GT(faulty.red(), faulty.green() + 60) << faulty.name().toStdString();
    EXPECT_GT(good.green(), good.red() + 60) << good.name().toStdString();
    dialog->DestroyWindow();
    CloseWindow();
}

TEST_P(BoardInfoShot, ARightClickOnASelectedJobShowsTheJobMenuAndRunsItsChoice)
{
    Open(English() ? "en" : "cn");
    SelectJobRow(0);
    ASSERT_NE(window_->UiCommands().GetSelectedTaskIndex(), -1);
    std::vector<std::string> texts;
    int attributes = 0;
    MainDialogCommands::DialogSide side;
    side.languageId = English() ? 1033 : 2052;
    // Stands in for the popup on screen: it records the texts offered and returns a command as if
    // the operator had chosen it, so the test does not wait for a real menu.
    side.trackPopup = [&](const MenuItems& popup, int, int) {
        for (const MenuItem& item : popup) texts.push_back(item.text);
        return command::kJobAttribute;
    };
    MainDialogCommands commands(*window_, side);
    // The opener only counts, so the chosen command can be seen to arrive without opening a
    // settings dialog.
    commands.GetOpeners().jobSettings = [&] { ++attributes; };
    commands.OnJobMenu(10, 10);
    // The whole list is compared, so the order of the entries matters as much as their texts.
    EXPECT_EQ(texts, English() ? (std::vector<std::string>{"Print", "Cancel", "Remove", "Remove all", "Attribute",
                                                           "Open fold"})
                               : (std::vector<std::string>{"打印", "取消", "移除作业", "移除全部", "属性", "打开文件夹"}));
    EXPECT_EQ(attributes, 1);
    CloseWindow();
}

TEST_P(BoardInfoShot, AreaStatistics)
{
    CAreaStatistics dialog(*loop_);
    dialog.SetLanguage(Language());
    // The totals are set before Create, so they are there when the dialog fills its texts.
    dialog.SetTotals(12.9, 0.99, 7200);
    ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
    dialog.ShowWindow(SW_SHOW);
    host_.Sync(dialog);
    Pump(50);
    QWidget* shown = host_.WindowOf(dialog);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(qt_test::Grab(*shown).save(QString::fromStdString(Name("area_statistics"))));
    dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, BoardInfoShot, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "English" : "Chinese"; });

}  // namespace
