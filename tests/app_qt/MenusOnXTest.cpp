// The program's menus on an X display, used as an operator would: each menu button of the main
// window opens its popup under the button, and each item chosen with the mouse opens its window,
// file dialog or question; the dialog's menu bar does the same for its own items (the waveform
// editor and "关闭软件" only live there). The buttons that ask for files (parameter export, history
// exports, board upgrade, cleaning files, waveform editor) get the Qt file dialog, which takes a
// typed name. With ZORVIK_SHOT_DIR set, a picture of each menu open is saved there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "settings/CConfigWnd.h"
#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;

// What an item opened: the title and kind of the first new window, or the question asked.
struct Opened {
    QString title;
    std::string kind;  // "file", "window", "box" or "" for nothing
};

class MenusOnX : public ProgramOnXTest {
protected:
    static std::string BarShotName(const std::string& title)
    {
        const std::pair<const char*, const char*> names[] = {
            {"文件(F)", "file"}, {"工具(T)", "tool"}, {"选项(O)", "option"}, {"帮助(H)", "help"}, {"波形(W)", "wave"}};
        for (const auto& [shown, name] : names)
            if (title == shown) return name;
        return "other";
    }
    static QMenu* ShownMenu(QMenu* except = nullptr)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible() && menu != except)
                return menu;
        return nullptr;
    }
    static QMenu* WaitForMenu(QMenu* except = nullptr)
    {
        QMenu* menu = nullptr;
        qt_test::PumpUntil([&] { return (menu = ShownMenu(except)) != nullptr; }, 10000);
        return menu;
    }
    static QAction* ActionOf(QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    static QStringList Texts(QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            if (!action->isSeparator()) texts << action->text();
        return texts;
    }
    static void Shot(const std::string& name)
    {
        const char* folder = std::getenv("ZORVIK_SHOT_DIR");
        if (folder == nullptr || *folder == '\0') return;
        qt_test::Pump(100);
        QDir().mkpath(QString::fromUtf8(folder));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromStdString(std::string(folder) + "/" + name + ".png"), "PNG");
    }

    // Clicks the action of a shown menu; every new window it opens is handed to `handle` (closed
    // when there is none) from inside whatever modal loop then runs, and is waited for until it
    // has gone. Message boxes are the fixture's: noted and dismissed.
    Opened Choose(QMenu& menu, QAction* action, const std::function<void(QWidget&)>& handle = {}, int waitMs = 60000)
    {
        Opened opened;
        if (action == nullptr) {
            ADD_FAILURE() << "no such item";
            return opened;
        }
        // Windows are known by guarded pointers: a window that goes frees its address, which a
        // window made later may get (the board upgrade's, made from its opener thread once the
        // popup menu is gone, is the same size as the menu). A raw address would hide it.
        std::vector<QPointer<QWidget>> known;
        const auto isKnown = [&known](const QWidget* widget) {
            return std::any_of(known.begin(), known.end(), [widget](const QPointer<QWidget>& k) { return k.data() == widget; });
        };
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible()) known.emplace_back(widget);
        std::vector<QPointer<QWidget>> handled;
        const size_t boxes = boxes_.size();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A handler runs nested loops, where other windows may be deleted.
            std::vector<QPointer<QWidget>> tops;
            for (QWidget* widget : QApplication::topLevelWidgets()) tops.emplace_back(widget);
            for (const QPointer<QWidget>& top : tops) {
                QWidget* widget = top.data();
                if (widget == nullptr || !widget->isVisible() || isKnown(widget) || qobject_cast<QMenu*>(widget) != nullptr ||
                    qobject_cast<QMessageBox*>(widget) != nullptr)
                    continue;
                known.emplace_back(widget);
                handled.emplace_back(widget);
                if (opened.kind.empty()) {
                    opened.title = widget->windowTitle();
                    opened.kind = qobject_cast<QFileDialog*>(widget) != nullptr ? "file" : "window";
                }
                if (handle) {
                    handle(*widget);
                } else if (auto* files = qobject_cast<QFileDialog*>(widget)) {
                    files->reject();
                } else {
                    widget->close();
                }
            }
        });
        watch.start(50);
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
        qt_test::PumpUntil([&] { return !opened.kind.empty() || boxes_.size() > boxes; }, waitMs);
        // What opened has gone again (a box once the fixture answered it).
        const bool gone = qt_test::PumpUntil([&] {
            for (const QPointer<QWidget>& window : handled)
                if (window && window->isVisible()) return false;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) return false;
            return true;
        }, 60000);
        watch.stop();
        EXPECT_TRUE(gone) << "still shown after its close: " << opened.title.toStdString();
        if (opened.kind.empty() && boxes_.size() > boxes) {
            opened.kind = "box";
            opened.title = QString::fromStdString(boxes_[boxes]);
        }
        return opened;
    }

    // Types a path into the shown Qt file dialog and presses Enter, as a person would.
    static void TypePathAndEnter(QFileDialog& dialog, const QString& path)
    {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        dialog.activateWindow();
        name->setFocus();
        ASSERT_TRUE(qt_test::PumpUntil([&] { return name->hasFocus(); }, 5000));
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    }
    static QPushButton* ButtonWithText(QWidget& window, const QString& text)
    {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == text && button->isVisible()) return button;
        return nullptr;
    }

    // The popup of a kit menu button, opened by a click on the button.
    QMenu* OpenKitMenu(WindowedProgram& program, const char16_t* button)
    {
        QWidget* widget = program.MainWindowWidget(button);
        Click(widget);
        QMenu* menu = WaitForMenu();
        if (menu == nullptr) return nullptr;
        // Under the button, left edges aligned.
        const QPoint corner = widget->mapToGlobal(QPoint(0, widget->height()));
        EXPECT_LE(std::abs(menu->pos().x() - corner.x()), 2);
        EXPECT_LE(std::abs(menu->pos().y() - corner.y()), 3);
        return menu;
    }
    QMenu* OpenBarMenu(WindowedProgram& program, const QString& title)
    {
        QMenuBar* bar = program.MainFrameWidget() != nullptr ? program.MainFrameWidget()->findChild<QMenuBar*>() : nullptr;
        if (bar == nullptr) return nullptr;
        for (QAction* action : bar->actions()) {
            if (action->text() != title) continue;
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
            return WaitForMenu();
        }
        return nullptr;
    }
};

TEST_F(MenusOnX, EveryKitMenuItemOpensWhatItNames)
{
    StartBoards(1);
    const std::string exported = Exe("board-params.bin");
    RunProgram([&](WindowedProgram& program) {
        struct Case {
            const char16_t* button;
            const char* item;
            const char* kind;   // what must open ("*": whatever the window's state gives)
            const char* title;  // part of its title or question, when it says
        };
        const Case cases[] = {
            {u"file_menu", "添加作业", "file", ""},
            {u"file_menu", "移除作业", "*", ""},
            {u"file_menu", "移除全部", "*", ""},
            {u"file_menu", "打印", "*", ""},
            {u"file_menu", "取消", "*", ""},
            {u"file_menu", "属性", "*", ""},
            {u"file_menu", "退出", "box", "是否要退出打印程序"},
            {u"tool_menu", "运动测试", "window", ""},
            {u"tool_menu", "外设测试", "window", ""},
            {u"tool_menu", "纸宽测试", "window", ""},
            {u"tool_menu", "升级板卡", "window", ""},
            {u"tool_menu", "喷头保湿", "window", ""},
            {u"option_menu", "导入参数(PC->板卡)", "file", ""},
            {u"option_menu", "English", "box", "请重启软件"},
            {u"help_menu", "关于", "window", ""},
            {u"help_menu", "打印面积统计", "window", ""},
            {u"help_menu", "打印历史", "window", ""},
            {u"help_menu", "清洗记录", "window", ""},
            {u"help_menu", "错误记录", "window", ""},
            {u"help_menu", "电压记录", "window", ""},
        };
        std::set<std::u16string> shot;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item);
            QMenu* menu = OpenKitMenu(program, c.button);
            ASSERT_NE(menu, nullptr);
            if (shot.insert(c.button).second) Shot("menu-" + platform::Utf16ToUtf8(c.button));
            QPointer<QMenu> popup(menu);
            const Opened opened =
                Choose(*menu, ActionOf(*menu, QString::fromUtf8(c.item)), {}, std::string(c.kind) == "*" ? 1500 : 60000);
            std::cerr << c.item << " -> " << (opened.kind.empty() ? "nothing" : opened.kind) << " "
                      << opened.title.toStdString() << "\n";
            if (std::string(c.kind) != "*") {
                EXPECT_EQ(opened.kind, c.kind) << opened.title.toStdString();
            }
            EXPECT_TRUE(opened.title.contains(QString::fromUtf8(c.title))) << opened.title.toStdString();
            // The popup goes once its close has reached the menu control (the next click opens anew).
            ASSERT_TRUE(qt_test::PumpUntil([&] { return popup.isNull(); }, 20000));
        }
        // Parameters exported: a name typed into the Qt file dialog, Enter, and the file is there.
        QMenu* options = OpenKitMenu(program, u"option_menu");
        ASSERT_NE(options, nullptr);
        const Opened saved = Choose(*options, ActionOf(*options, QStringLiteral("导出参数(板卡->PC)")), [&](QWidget& w) {
            auto* dialog = qobject_cast<QFileDialog*>(&w);
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            dialog->activateWindow();
            name->setFocus();
            ASSERT_TRUE(qt_test::PumpUntil([&] { return name->hasFocus(); }, 5000));
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, QString::fromStdString(exported));
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(saved.kind, "file");
        EXPECT_TRUE(qt_test::PumpUntil([&] { return platform::IsFile(exported); }, 120000));
    });
}

TEST_F(MenusOnX, TheMenuBarReachesItsCommandsAndTheWaveformEditor)
{
    StartBoards(1);
    RunProgram([&](WindowedProgram& program) {
        QWidget* frame = program.MainFrameWidget();
        ASSERT_NE(frame, nullptr);
        QMenuBar* bar = frame->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        QStringList titles;
        for (QAction* action : bar->actions()) titles << action->text();
        EXPECT_EQ(titles, QStringList({QStringLiteral("文件(F)"), QStringLiteral("工具(T)"), QStringLiteral("选项(O)"),
                                       QStringLiteral("帮助(H)"), QStringLiteral("波形(W)")}));
        struct Case {
            const char* menu;
            const char* item;
            const char* kind;
            const char* title;
        };
        const Case cases[] = {
            {"文件(F)", "添加作业", "file", ""},
            {"文件(F)", "退出", "box", "是否要退出打印程序"},
            {"工具(T)", "运动测试", "window", ""},
            {"工具(T)", "升级板卡", "window", ""},
            {"工具(T)", "关闭软件", "box", "是否要退出打印程序"},
            {"选项(O)", "导出参数(板卡->PC)", "file", ""},
            {"帮助(H)", "关于", "window", ""},
            {"帮助(H)", "参数记录", "window", ""},
            {"波形(W)", "波形调试", "window", ""},
        };
        std::set<std::string> shot;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item);
            QMenu* menu = OpenBarMenu(program, QString::fromUtf8(c.menu));
            ASSERT_NE(menu, nullptr);
            if (shot.insert(c.menu).second) Shot(std::string("menubar-") + BarShotName(c.menu));
            const Opened opened = Choose(*menu, ActionOf(*menu, QString::fromUtf8(c.item)));
            std::cerr << c.menu << " " << c.item << " -> " << (opened.kind.empty() ? "nothing" : opened.kind) << " "
                      << opened.title.toStdString() << "\n";
            EXPECT_EQ(opened.kind, c.kind) << opened.title.toStdString();
            EXPECT_TRUE(opened.title.contains(QString::fromUtf8(c.title))) << opened.title.toStdString();
            ASSERT_TRUE(qt_test::PumpUntil([] { return ShownMenu() == nullptr; }, 5000));
            qt_test::Pump(200);
        }
        // The language popup holds the other language.
        QMenu* options = OpenBarMenu(program, QStringLiteral("选项(O)"));
        ASSERT_NE(options, nullptr);
        QAction* language = ActionOf(*options, QStringLiteral("语言"));
        ASSERT_NE(language, nullptr);
        ASSERT_NE(language->menu(), nullptr);
        EXPECT_EQ(Texts(*language->menu()), QStringList({QStringLiteral("English")}));
        QTest::keyClick(options, Qt::Key_Escape);
        ASSERT_TRUE(qt_test::PumpUntil([] { return ShownMenu() == nullptr; }, 5000));
    });
}

TEST_F(MenusOnX, HistoryExportsAndTheUpgradeFileAskThroughTheQtFileDialog)
{
    StartBoards(1);
    const std::string csv = Exe("history-export.csv");
    const std::string xlsx = Exe("history-export.xlsx");
    RunProgram([&](WindowedProgram& program) {
        // The print history: each export button asks for a file, the typed name is written.
        QMenu* help = OpenKitMenu(program, u"help_menu");
        ASSERT_NE(help, nullptr);
        const Opened history = Choose(*help, ActionOf(*help, QStringLiteral("打印历史")), [&](QWidget& window) {
            for (const auto& [button, path] : {std::pair{QStringLiteral("导出到CSV"), csv}, std::pair{QStringLiteral("导出到Excel"), xlsx}}) {
                QPushButton* pressed = ButtonWithText(window, button);
                ASSERT_NE(pressed, nullptr) << button.toStdString();
                qt_test::WhenShown<QFileDialog> save([&](QFileDialog& dialog) {
                    TypePathAndEnter(dialog, QString::fromStdString(path));
                });
                QTest::mouseClick(pressed, Qt::LeftButton);
                EXPECT_TRUE(qt_test::PumpUntil([&] { return save.Seen() && platform::IsFile(path); }, 120000)) << path;
            }
            window.close();
        });
        EXPECT_EQ(history.kind, "window");
        EXPECT_TRUE(platform::IsFile(csv));
        EXPECT_TRUE(platform::IsFile(xlsx));
        ASSERT_TRUE(qt_test::PumpUntil([] { return ShownMenu() == nullptr; }, 5000));

        // The board upgrade's "..." opens the file dialog; Cancel leaves the window as it was.
        QMenu* tools = OpenKitMenu(program, u"tool_menu");
        ASSERT_NE(tools, nullptr);
        bool asked = false;
        const Opened upgrade = Choose(*tools, ActionOf(*tools, QStringLiteral("升级板卡")), [&](QWidget& window) {
            QPushButton* browse = ButtonWithText(window, QStringLiteral("..."));
            ASSERT_NE(browse, nullptr);
            qt_test::WhenShown<QFileDialog> cancel([&](QFileDialog& dialog) {
                asked = true;
                dialog.reject();
            });
            QTest::mouseClick(browse, Qt::LeftButton);
            EXPECT_TRUE(qt_test::PumpUntil([&] { return cancel.Seen(); }, 120000));
            window.close();
        });
        EXPECT_EQ(upgrade.kind, "window");
        EXPECT_TRUE(asked);
    });
}

TEST_F(MenusOnX, CleaningFilesAndTheWaveformEditorFileGoThroughTheQtFileDialog)
{
    StartBoards(1);
    const std::string cin = Exe("procedures.cin");
    RunProgram([&](WindowedProgram& program) {
        // The cleaning page: "导出" saves a ".cin" under the typed name, "导入" reads it back.
        CConfigWnd* wizard = OpenSetupWizard(program);
        ASSERT_NE(wizard, nullptr);
        Dialog* cleaning = ShowSetupPage(*wizard, CConfigWnd::kCleanPage);
        ASSERT_NE(cleaning, nullptr);
        {
            qt_test::WhenShown<QFileDialog> save([&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                TypePathAndEnter(dialog, QString::fromStdString(cin));
            });
            ClickControl(*cleaning, 1241);
            EXPECT_TRUE(qt_test::PumpUntil([&] { return save.Seen() && platform::IsFile(cin); }, 120000));
        }
        {
            qt_test::WhenShown<QFileDialog> open([&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
                TypePathAndEnter(dialog, QString::fromStdString(cin));
            });
            ClickControl(*cleaning, 1240);
            EXPECT_TRUE(qt_test::PumpUntil([&] { return open.Seen(); }, 120000));
            qt_test::Pump(300);
        }
        CloseWindowOf(*wizard);

        // The waveform editor from the menu bar: its "..." asks for a waveform file.
        QMenu* wave = OpenBarMenu(program, QStringLiteral("波形(W)"));
        ASSERT_NE(wave, nullptr);
        bool asked = false;
        const Opened editor = Choose(*wave, ActionOf(*wave, QStringLiteral("波形调试")), [&](QWidget& window) {
            QPushButton* browse = ButtonWithText(window, QStringLiteral("..."));
            ASSERT_NE(browse, nullptr);
            {
                qt_test::WhenShown<QFileDialog> cancel([&](QFileDialog& dialog) {
                    asked = dialog.acceptMode() == QFileDialog::AcceptOpen;
                    dialog.reject();
                });
                QTest::mouseClick(browse, Qt::LeftButton);
                EXPECT_TRUE(qt_test::PumpUntil([&] { return cancel.Seen(); }, 120000));
            }
            window.close();
        });
        EXPECT_EQ(editor.kind, "window");
        EXPECT_TRUE(asked);
    });
}

}  // namespace
