// The program's menus and the windows behind them, in Chinese on one board, driven as an operator
// does: each menu button of the main window and each menu of its menu bar opens (a picture of each
// open menu is saved), each item reaches its window, question or file dialog, which is then closed,
// cancelled or answered No. The print history exports a CSV and an XLSX through the file dialog,
// the parameters go to a file and back to the board, every window the main window's buttons open
// shows once. ProgramLanguage (a program of its own): the language switch takes effect once the
// program is started again.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "MachineWaits.h"
#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

namespace fs = std::filesystem;

class ProgramMenus : public testing::Test {};

QMenu* ShownMenu()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu != nullptr && menu->isVisible()) return menu;
    return nullptr;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A path in the run's program folder (short enough for the save dialog's field).
std::string InExeDir(const std::string& name) { return Rig().ExeDir() + name; }

// What a chosen item brought up: the first new top-level window.
struct Seen {
    std::string kind;  // "file", "box", "window" or "" (nothing within the wait)
    QString title;     // the window's title, or the box's text
    QPointer<QWidget> window;
};

Seen WaitForNewWindow(double seconds)
{
    Seen seen;
    WaitUntil([&] {
        for (QWidget* top : OtherTopLevels()) {
            if (qobject_cast<QMenu*>(top) != nullptr) continue;
            seen.window = top;
            if (auto* box = qobject_cast<QMessageBox*>(top)) {
                seen.kind = "box";
                seen.title = box->text();
            } else {
                seen.kind = qobject_cast<QFileDialog*>(top) != nullptr ? "file" : "window";
                seen.title = top->windowTitle();
            }
            return true;
        }
        return false;
    }, seconds);
    return seen;
}

// Closes what an item brought up as a person would: a file dialog by Escape (cancel), a question
// by its No (or Cancel, or its only) button, a window by the window manager's close.
void CloseSeen(const Seen& seen)
{
    if (!seen.window) return;
    if (seen.kind == "file") {
        PressKey(seen.window, Qt::Key_Escape);
    } else if (seen.kind == "box") {
        QPointer<QWidget> answer = OnUi<QWidget*>([w = seen.window]() -> QWidget* {
            auto* box = qobject_cast<QMessageBox*>(w.data());
            if (box == nullptr) return nullptr;
            QAbstractButton* pick = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                const auto role = box->buttonRole(b);
                if (role == QMessageBox::NoRole || role == QMessageBox::RejectRole) pick = b;
            }
            if (pick == nullptr && box->buttons().size() == 1) pick = box->buttons().front();
            return pick;
        });
        if (answer) Click(answer);
    } else {
        CloseWindow(seen.window);
    }
}

// Opens a kit menu by a click on its button; the open popup, under the button.
QPointer<QMenu> OpenKitMenu(const char* button)
{
    QPointer<QWidget> widget = OnUi<QWidget*>([button] { return MainControl(QString::fromLatin1(button)); });
    if (!widget) {
        ADD_FAILURE() << button << " is not shown";
        return nullptr;
    }
    Click(widget);
    QPointer<QMenu> menu;
    if (!WaitUntil([&] { return (menu = ShownMenu()) != nullptr; }, 10)) {
        ADD_FAILURE() << button << ": no menu opens";
        return nullptr;
    }
    const auto [at, corner] = OnUi<std::pair<QPoint, QPoint>>([&] {
        return std::make_pair(menu ? menu->pos() : QPoint(), widget ? widget->mapToGlobal(QPoint(0, widget->height())) : QPoint());
    });
    EXPECT_LE(std::abs(at.x() - corner.x()), 2) << button << ": the menu is not under its button";
    EXPECT_LE(std::abs(at.y() - corner.y()), 3) << button << ": the menu is not under its button";
    return menu;
}

// Opens a menu of the main window's menu bar by a click on its title.
QPointer<QMenu> OpenBarMenu(const QString& title)
{
    QPointer<QWidget> bar;
    QPoint place;
    const bool found = OnUi<bool>([&] {
        QWidget* main = MainWindow();
        auto* menuBar = main != nullptr ? main->findChild<QMenuBar*>() : nullptr;
        if (menuBar == nullptr || !menuBar->isVisible()) return false;
        for (QAction* action : menuBar->actions()) {
            if (action->text() != title) continue;
            bar = menuBar;
            place = menuBar->actionGeometry(action).center();
            return true;
        }
        return false;
    });
    if (!found) {
        ADD_FAILURE() << "the menu bar has no \"" << title.toStdString() << "\"";
        return nullptr;
    }
    ClickAt(bar, place);
    QPointer<QMenu> menu;
    if (!WaitUntil([&] { return (menu = ShownMenu()) != nullptr; }, 10)) ADD_FAILURE() << "no menu under " << title.toStdString();
    return menu;
}

struct Item {
    const char* menu;   // the kit button's name or the menu bar's title
    const char* item;   // the item's text
    const char* kind;   // "file", "box" or "window"
    const char* title;  // a part of the window's title or the question's text
};

void PrintTo(const Item& c, std::ostream* out) { *out << c.menu << " / " << c.item; }

// Chooses the item from its open menu; what it brings up must be of the kind and title named.
void ChooseAndClose(const Item& c, const QPointer<QMenu>& menu, double seconds = 20)
{
    ASSERT_TRUE(menu) << c.menu;
    ClickMenuAction(QString::fromUtf8(c.item));
    const Seen seen = WaitForNewWindow(seconds);
    std::printf("%s / %s -> %s \"%s\"\n", c.menu, c.item, seen.kind.empty() ? "nothing" : seen.kind.c_str(),
                seen.title.toUtf8().constData());
    EXPECT_EQ(seen.kind, c.kind) << c.item << ": " << seen.title.toStdString();
    EXPECT_TRUE(seen.title.contains(QString::fromUtf8(c.title))) << c.item << ": \"" << seen.title.toStdString() << "\"";
    CloseSeen(seen);
    EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << c.item << ": still open: " << ShownTitles().toStdString();
}

// The main window shows alone, linked, once the start-up read is done.
TEST_F(ProgramMenus, TheMainWindowComesUp)
{
    ASSERT_TRUE(WaitUntil([] {
        QWidget* main = MainWindow();
        return main != nullptr && main->windowTitle().contains(QString::fromLatin1(ProgramRig::PrinterType())) &&
               OtherTopLevels().isEmpty();
    }, 120));
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("离线"); }, 60));
    // The board's settings are read (boardsim was given x_orgin=100).
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("x_orgin"))) == QStringLiteral("100"); }, 60));
}

class KitMenuItem : public testing::TestWithParam<Item> {};

// Each item of the four menu buttons reaches its window, question or file dialog. The first item
// of each menu takes the picture of the menu open.
TEST_P(KitMenuItem, OpensWhatItNames)
{
    const Item c = GetParam();
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    QPointer<QMenu> menu = OpenKitMenu(c.menu);
    ASSERT_TRUE(menu);
    static std::set<std::string> shot;
    if (shot.insert(c.menu).second) SaveScreenShot(std::string("menu-") + c.menu);
    ChooseAndClose(c, menu);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramMenus, KitMenuItem,
    testing::Values(Item{"file_menu", "添加作业", "file", "Open"},
                    Item{"file_menu", "退出", "box", "是否要退出打印程序"},
                    Item{"tool_menu", "运动测试", "window", "设置向导"}, Item{"tool_menu", "外设测试", "window", "设置向导"},
                    Item{"tool_menu", "纸宽测试", "window", "设置向导"}, Item{"tool_menu", "升级板卡", "window", "升级板卡"},
                    Item{"tool_menu", "喷头保湿", "window", "设置向导"},
                    Item{"option_menu", "导出参数(板卡->PC)", "file", "Save As"},
                    Item{"option_menu", "导入参数(PC->板卡)", "file", "Open"},
                    Item{"help_menu", "关于", "window", "关于"}, Item{"help_menu", "打印面积统计", "window", "打印面积统计"},
                    Item{"help_menu", "打印历史", "window", "PrintHistory"}, Item{"help_menu", "清洗记录", "window", "CleanHistory"},
                    Item{"help_menu", "错误记录", "window", "WarnHistory"}, Item{"help_menu", "电压记录", "window", "VoltagChangeHistory"}),
    [](const testing::TestParamInfo<Item>& info) { return std::to_string(info.index); });

class BarMenuItem : public testing::TestWithParam<Item> {};

// The menu bar above the main window: each of its menus opens and each item reaches its window,
// question or file dialog; the waveform editor and "关闭软件" only live here.
TEST_P(BarMenuItem, OpensWhatItNames)
{
    const Item c = GetParam();
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    QPointer<QMenu> menu = OpenBarMenu(QString::fromUtf8(c.menu));
    ASSERT_TRUE(menu);
    static std::set<std::string> shot;
    if (shot.insert(c.menu).second) {
        static const std::pair<const char*, const char*> names[] = {
            {"文件(F)", "file"}, {"工具(T)", "tool"}, {"选项(O)", "option"}, {"帮助(H)", "help"}, {"波形(W)", "wave"}};
        for (const auto& [title, name] : names)
            if (std::string(title) == c.menu) SaveScreenShot(std::string("menubar-") + name);
    }
    ChooseAndClose(c, menu);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramMenus, BarMenuItem,
    testing::Values(Item{"文件(F)", "添加作业", "file", "Open"}, Item{"文件(F)", "退出", "box", "是否要退出打印程序"},
                    Item{"工具(T)", "运动测试", "window", "设置向导"}, Item{"工具(T)", "外设测试", "window", "设置向导"},
                    Item{"工具(T)", "纸宽测试", "window", "设置向导"}, Item{"工具(T)", "升级板卡", "window", "升级板卡"},
                    Item{"工具(T)", "喷头保湿", "window", "设置向导"},
                    Item{"工具(T)", "关闭软件", "box", "是否要退出打印程序"},
                    Item{"选项(O)", "导出参数(板卡->PC)", "file", "Save As"},
                    Item{"选项(O)", "导入参数(PC->板卡)", "file", "Open"},
                    Item{"帮助(H)", "关于", "window", "关于"}, Item{"帮助(H)", "打印面积统计", "window", "打印面积统计"},
                    Item{"帮助(H)", "打印历史", "window", "PrintHistory"}, Item{"帮助(H)", "清洗记录", "window", "CleanHistory"},
                    Item{"帮助(H)", "参数记录", "window", "ParmChangeHistory"}, Item{"帮助(H)", "错误记录", "window", "WarnHistory"},
                    Item{"帮助(H)", "电压记录", "window", "VoltagChangeHistory"}, Item{"波形(W)", "波形调试", "window", "波形调试"}),
    [](const testing::TestParamInfo<Item>& info) { return std::to_string(info.index); });

// Types a path into the file dialog an action brought up; the dialog must be a save or open one.
void AnswerFileDialog(const std::string& path, QFileDialog::AcceptMode mode)
{
    ASSERT_TRUE(WaitUntil([] { return FileDialogWithTitle(QString()) != nullptr; }, 20))
        << "no file dialog; shown: " << ShownTitles().toStdString();
    EXPECT_EQ(OnUi<int>([] {
                  QFileDialog* dialog = FileDialogWithTitle(QString());
                  return dialog != nullptr ? int(dialog->acceptMode()) : -1;
              }),
              int(mode));
    SaveScreenShot(mode == QFileDialog::AcceptSave ? "file-dialog-save" : "file-dialog-open");
    TypePathIntoFileDialog(QString(), QString::fromStdString(path));
}

// The box that says how a step went, read and closed by its button.
QString CloseBoxSaying(const QString& text, double seconds)
{
    QString said;
    QPointer<QWidget> box;
    WaitUntil([&] {
        box = MessageBoxWith(text);
        if (box) said = static_cast<QMessageBox*>(box.data())->text();
        return !box.isNull();
    }, seconds);
    if (!box) return {};
    CloseSeen(Seen{"box", said, box});
    return said;
}

// The print history's two exports: each button asks for a file through the file dialog, the
// typed name is written, and what it holds is the list the window shows.
TEST_F(ProgramMenus, PrintHistoryExportsACsvAndAWorkbook)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    ASSERT_TRUE(OpenKitMenu("help_menu"));
    ClickMenuAction(QStringLiteral("打印历史"));
    const Seen history = WaitForNewWindow(20);
    ASSERT_EQ(history.kind, "window") << history.title.toStdString();
    // The list as shown: its column captions and its rows.
    const auto [captions, rows] = OnUi<std::pair<QStringList, int>>([w = history.window] {
        QStringList shown;
        int count = -1;
        if (!w) return std::make_pair(shown, count);
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || view->model() == nullptr || view->model()->columnCount() < 2) continue;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                shown << view->model()->headerData(c, Qt::Horizontal).toString();
            count = view->model()->rowCount();
            break;
        }
        return std::make_pair(shown, count);
    });
    ASSERT_FALSE(captions.isEmpty()) << "the history shows no list";
    const std::string csv = InExeDir("history.csv");
    const std::string xlsx = InExeDir("history.xlsx");

    QPointer<QWidget> toCsv = OnUi<QWidget*>([w = history.window] { return ButtonWithText(w, QStringLiteral("导出到CSV")); });
    ASSERT_TRUE(toCsv);
    Click(toCsv);
    AnswerFileDialog(csv, QFileDialog::AcceptSave);
    EXPECT_TRUE(CloseBoxSaying(QStringLiteral("已导出到"), 20).contains(QString::fromStdString(csv)));
    ASSERT_TRUE(fs::exists(csv)) << csv;
    // The header line: "ID" and the shown captions; then one line per shown row.
    std::string text = ReadFile(csv);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no UTF-8 mark";
    std::istringstream lines(text.substr(3));
    std::string line;
    std::getline(lines, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(QString::fromStdString(line), "ID," + captions.join(',') + ",");
    int dataLines = 0;
    while (std::getline(lines, line))
        if (!line.empty() && line != "\r") ++dataLines;
    EXPECT_EQ(dataLines, rows);
    std::printf("history: %d rows, header %s\n", rows, captions.join(',').toUtf8().constData());

    QPointer<QWidget> toExcel = OnUi<QWidget*>([w = history.window] { return ButtonWithText(w, QStringLiteral("导出到Excel")); });
    ASSERT_TRUE(toExcel);
    Click(toExcel);
    AnswerFileDialog(xlsx, QFileDialog::AcceptSave);
    EXPECT_TRUE(CloseBoxSaying(QStringLiteral("已导出到"), 20).contains(QString::fromStdString(xlsx)));
    ASSERT_TRUE(fs::exists(xlsx)) << xlsx;
    // A workbook is a zip: its sheet and its texts hold the captions.
    unzFile zip = unzOpen64(xlsx.c_str());
    ASSERT_NE(zip, nullptr) << "not a zip: " << xlsx;
    std::string sheets;
    bool hasSheet = false;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[256] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        const std::string entry = name;
        if (entry.rfind("xl/worksheets/sheet", 0) == 0) hasSheet = true;
        if (entry.rfind("xl/worksheets/", 0) != 0 && entry != "xl/sharedStrings.xml") continue;
        if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
        std::string bytes(size_t(info.uncompressed_size), '\0');
        const int got = unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
        unzCloseCurrentFile(zip);
        EXPECT_EQ(got, int(bytes.size())) << entry;
        sheets += bytes;
    }
    unzClose(zip);
    EXPECT_TRUE(hasSheet) << "the workbook holds no sheet";
    for (const QString& caption : captions)
        EXPECT_NE(sheets.find(caption.toStdString()), std::string::npos) << "the workbook lacks " << caption.toStdString();
    SaveScreenShot("history-exported");
    CloseWindow(history.window);
    EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << ShownTitles().toStdString();
}

// The board's parameter memory (9728 bytes) as its last report holds it, once a report has it.
std::string BoardMemory()
{
    std::string image;
    WaitUntil([&] {
        const std::vector<int> bytes = Rig().BoardEeprom(0, 0, 9728);
        if (std::count(bytes.begin(), bytes.end(), -1) != 0) return false;
        image.assign(bytes.begin(), bytes.end());
        return true;
    }, 20);
    return image;
}

// The bytes from `from` on where two images differ, "address:a->b", the first few; bytes
// `skip` returns true for are not compared.
std::string Differences(const std::string& a, const std::string& b, size_t from = 0,
                        const std::function<bool(size_t)>& skip = {}, size_t atMost = 40)
{
    std::string out;
    size_t n = 0;
    for (size_t i = from; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i] && !(skip && skip(i)) && n++ < atMost)
            out += std::to_string(i) + ":" + std::to_string(uint8_t(a[i])) + "->" + std::to_string(uint8_t(b[i])) + " ";
    if (a.size() != b.size()) out += "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    if (n > atMost) out += "(" + std::to_string(n) + " bytes)";
    return out;
}

// "刷新网卡" lists the adapters the boards are on: every name of "board_adapter.txt" (the PC's
// ends of the boards' veth pairs), each with its speed.
TEST_F(ProgramMenus, ReflashNicListsTheBoardsAdapters)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    std::vector<std::string> ends;
    std::istringstream names(ReadFile(InExeDir("board_adapter.txt")));
    for (std::string name; names >> name;) ends.push_back(name);
    ASSERT_FALSE(ends.empty());
    ASSERT_TRUE(OpenBarMenu(QStringLiteral("工具(T)")));
    ClickMenuAction(QStringLiteral("刷新网卡"));
    const QString said = CloseBoxSaying(QStringLiteral("网卡"), 20);
    ASSERT_FALSE(said.isEmpty()) << "no adapter list; shown: " << ShownTitles().toStdString();
    std::printf("刷新网卡: %s\n", said.toUtf8().constData());
    for (const std::string& end : ends)
        EXPECT_TRUE(said.contains(QRegularExpression(QString::fromStdString(end) + QStringLiteral("  \\d+ Mbit/s")))) << end;
    EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << ShownTitles().toStdString();
}

// The board holds no split ratios (blank fields): the settings pane keeps the width the skin gives
// it after the start-up read's layout, and no tick of the running window writes the layout's own
// ratios into the board ("m_height_ratio" at 271, "m_width_ratio" at 273).
TEST_F(ProgramMenus, TheBoardsBlankSplitRatiosLeaveTheSkinsPanesAndStayBlank)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    // The read's layout reaches the window's widgets after the window is shown: wait for it.
    int pane = -1, window = -1;
    const bool settled = WaitUntil([&] {
        QWidget* settings = MainControl(QStringLiteral("h_preview"));
        QWidget* main = MainWindow();
        pane = settings != nullptr ? settings->width() : -1;
        window = main != nullptr ? main->width() : -1;
        return std::abs(pane - 380) <= 2;
    }, 20);
    std::printf("settings pane %d px of %d\n", pane, window);
    EXPECT_TRUE(settled) << "the settings pane does not keep the skin's width: " << pane << " px";
    const std::vector<int> ratios = Rig().BoardEeprom(0, 271, 4);
    EXPECT_EQ(ratios, (std::vector<int>{255, 255, 255, 255})) << "the layout's ratios were written to the board";
}

// Parameters go from the board to a file and back: the exported file is the board's memory byte
// for byte from 845 on (the further settings, the cleaning procedures and the rest of the image,
// which no parameter the program sets at start-up covers), the import runs to its end and leaves
// those bytes of the board as they were, and a second export is the same file (the window still
// shows the values). Below 845 the program's image holds the values it gives blank fields at
// start-up, which the boards get with the next write of settings.
TEST_F(ProgramMenus, ParametersExportAndImportLeaveTheBoardAsItWas)
{
    const std::string first = InExeDir("params-a.bin");
    const std::string second = InExeDir("params-b.bin");
    const auto exportTo = [](const std::string& path) {
        ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
        ASSERT_TRUE(OpenKitMenu("option_menu"));
        ClickMenuAction(QStringLiteral("导出参数(板卡->PC)"));
        AnswerFileDialog(path, QFileDialog::AcceptSave);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; }, 30)) << path;
        Sleep(1);
        // Whatever it then says is read and closed.
        const Seen said = WaitForNewWindow(3);
        if (!said.kind.empty()) {
            std::printf("export says: %s\n", said.title.toUtf8().constData());
            CloseSeen(said);
        }
    };
    const std::string board = BoardMemory();
    ASSERT_EQ(board.size(), 9728u) << "no report of the board's memory";
    exportTo(first);
    const std::string exported = ReadFile(first);
    std::printf("exported %zu bytes\n", exported.size());
    constexpr size_t kBeyondStartupDefaults = 845;
    EXPECT_EQ(Differences(board, exported, kBeyondStartupDefaults), "") << "the file is not the board's memory";

    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    ASSERT_TRUE(OpenKitMenu("option_menu"));
    ClickMenuAction(QStringLiteral("导入参数(PC->板卡)"));
    AnswerFileDialog(first, QFileDialog::AcceptOpen);
    // Its progress window shows, and goes once the board has the image.
    EXPECT_TRUE(WaitUntil([] { return TopLevelWithTitle(QStringLiteral("参数导入板卡")) != nullptr; }, 120))
        << "no import progress; shown: " << ShownTitles().toStdString();
    SaveScreenShot("parameters-importing");
    const double began = SecondsSinceStart();
    EXPECT_TRUE(WaitUntil([] { return TopLevelWithTitle(QStringLiteral("参数导入板卡")) == nullptr; }, 120))
        << "the import does not end";
    std::printf("the import took %.1f s\n", SecondsSinceStart() - began);
    // Closed as the operator closes what shows.
    for (int i = 0; i < 3 && !OnUi<bool>(MainWindowAlone); ++i) {
        const Seen open = WaitForNewWindow(2);
        CloseSeen(open);
        Sleep(0.5);
    }
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 20)) << ShownTitles().toStdString();
    EXPECT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("x_orgin"))) == QStringLiteral("100"); }, 20));
    // A report written after the import's writes.
    Sleep(2.5);
    EXPECT_EQ(Differences(board, BoardMemory(), kBeyondStartupDefaults), "") << "the import changed the board's memory";
    exportTo(second);
    // The machine's own statistics (bytes 899-1099: printed area, length, time) are never taken
    // from a file and go on counting; byte 62 is the board's error status, which the board reports.
    EXPECT_EQ(Differences(exported, ReadFile(second), 0, [](size_t i) { return (i >= 899 && i <= 1099) || i == 62; }), "")
        << "the second export differs from the first";
}

struct ButtonWindow {
    const char* button;          // the skin's name of the button
    const char* kind;            // "window", "file" or "box"
    const char* title;           // a part of its title
    const char* shot = nullptr;  // the shot's name when not "button-<button>"
};

void PrintTo(const ButtonWindow& c, std::ostream* out) { *out << c.button; }

class ButtonOpens : public testing::TestWithParam<ButtonWindow> {};

// Every window the main window's toolbar and settings column open, once, then closed.
TEST_P(ButtonOpens, ItsWindowOnce)
{
    const ButtonWindow c = GetParam();
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    QPointer<QWidget> button = OnUi<QWidget*>([&] { return MainControl(QString::fromLatin1(c.button)); });
    ASSERT_TRUE(button) << c.button << " is not shown";
    ASSERT_TRUE(WaitUntil([button] { return button && button->isEnabled(); }, 30)) << c.button << " stays greyed out";
    Click(button);
    const Seen seen = WaitForNewWindow(20);
    std::printf("%s -> %s \"%s\"\n", c.button, seen.kind.empty() ? "nothing" : seen.kind.c_str(),
                seen.title.toUtf8().constData());
    EXPECT_EQ(seen.kind, c.kind);
    EXPECT_TRUE(seen.title.contains(QString::fromUtf8(c.title))) << seen.title.toStdString();
    SaveScreenShot(c.shot != nullptr ? std::string(c.shot) + "-cn" : std::string("button-") + c.button + "-cn");
    CloseSeen(seen);
    EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << c.button << ": still open: " << ShownTitles().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramMenus, ButtonOpens,
    testing::Values(ButtonWindow{"Toolbar_AddJob", "file", "Open"}, ButtonWindow{"Toolbar_Option", "window", "设置向导"},
                    ButtonWindow{"printer_config", "window", "喷头设置"}, ButtonWindow{"wendu_config", "window", "喷头温度"},
                    ButtonWindow{"config_btn", "window", "设置向导", "wizard-setup"},
                    ButtonWindow{"calibration_btn", "window", "校准向导", "wizard-calibration"},
                    ButtonWindow{"printerstatus_btn", "window", "喷头插线状态"}),
    [](const testing::TestParamInfo<ButtonWindow>& info) { return std::string(info.param.button); });

class ProgramLanguage : public testing::Test {};

// The language item asks for a restart; the program closed by "退出" and started again in the same
// folder on the same board shows its window in English.
TEST_F(ProgramLanguage, TheLanguageSwitchShowsAfterARestart)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 120)) << "open before: " << ShownTitles().toStdString();
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("x_orgin"))) == QStringLiteral("100"); }, 60));
    ASSERT_EQ(OnUi<QString>([] { return ShownText(MainControl(QStringLiteral("Toolbar_StartPrint"))); }), QStringLiteral("打印"));
    ASSERT_TRUE(OpenKitMenu("option_menu"));
    ClickMenuAction(QStringLiteral("English"));
    EXPECT_FALSE(CloseBoxSaying(QStringLiteral("请重启软件"), 20).isEmpty()) << "no restart question; shown: "
                                                                            << ShownTitles().toStdString();
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 20)) << ShownTitles().toStdString();
    // Closed by the operator: "退出", answered Yes.
    ASSERT_TRUE(OpenKitMenu("file_menu"));
    ClickMenuAction(QStringLiteral("退出"));
    QPointer<QWidget> yes;
    ASSERT_TRUE(WaitUntil([&] {
        auto* box = MessageBoxWith(QStringLiteral("是否要退出打印程序"));
        if (box == nullptr) return false;
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole || box->buttonRole(b) == QMessageBox::AcceptRole) yes = b;
        return !yes.isNull();
    }, 20)) << ShownTitles().toStdString();
    Click(yes);
    for (int i = 0; i < 600 && ProgramExitCode() < 0; ++i) Sleep(0.1);
    ASSERT_EQ(ProgramExitCode(), 0) << "the program did not end by its close";
    ASSERT_TRUE(StartProgramAgain(60)) << "the program's run did not return";
    // The new program's loop serves the looks once its start-up has begun.
    ASSERT_TRUE(OnUi<bool>([] { return true; }, 120)) << "the program did not start again";
    ASSERT_TRUE(WaitUntil([] {
        QWidget* main = MainWindow();
        return main != nullptr && main->isVisible() && OtherTopLevels().isEmpty();
    }, 120)) << "the program did not come up again; shown: " << ShownTitles().toStdString();
    EXPECT_TRUE(WaitUntil([] {
        return ShownText(MainControl(QStringLiteral("Toolbar_StartPrint"))) == QStringLiteral("Print") &&
               ShownText(MainControl(QStringLiteral("file_menu"))) == QStringLiteral("File");
    }, 30)) << OnUi<QString>([] { return ShownText(MainControl(QStringLiteral("Toolbar_StartPrint"))); }).toStdString();
    SaveScreenShot("language-switched-en");
    // The English menu button opens the English menu.
    ASSERT_TRUE(OpenKitMenu("option_menu"));
    SaveScreenShot("menu-option_menu-en");
    EXPECT_TRUE(OnUi<bool>([] { return MenuAction(QStringLiteral("简体中文")) != nullptr; }))
        << "the English option menu offers no way back";
    OnUiDo([] {});
    PressKey(OnUi<QWidget*>([] { return static_cast<QWidget*>(ShownMenu()); }), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return ShownMenu() == nullptr; }, 10));

    // The English close question answers in English: Yes and No, and No keeps the program.
    const auto askToCloseAndStay = [](const char* when) {
        ASSERT_TRUE(OpenKitMenu("file_menu"));
        ClickMenuAction(QStringLiteral("Exit"));
        const QString question = QStringLiteral("Do you want to exit the print program?");
        ASSERT_TRUE(WaitUntil([&] { return MessageBoxWith(question) != nullptr; }, 20)) << when << ": " << ShownTitles().toStdString();
        SaveScreenShot(std::string("close-question-en-") + when);
        const QStringList buttons = OnUi<QStringList>([&] {
            QStringList texts;
            if (QMessageBox* box = MessageBoxWith(question))
                for (QAbstractButton* b : box->buttons()) texts << b->text();
            return texts;
        });
        EXPECT_TRUE(buttons.size() == 2 && buttons.contains(QStringLiteral("&Yes")) && buttons.contains(QStringLiteral("&No")))
            << when << ": " << buttons.join(QStringLiteral(" | ")).toStdString();
        QPointer<QWidget> no = OnUi<QWidget*>([&] {
            QMessageBox* box = MessageBoxWith(question);
            QAbstractButton* answer = nullptr;
            if (box != nullptr)
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QMessageBox::NoRole) answer = b;
            return static_cast<QWidget*>(answer);
        });
        ASSERT_TRUE(no) << when << ": no No button";
        Click(no);
        EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << when << ": " << ShownTitles().toStdString();
    };
    askToCloseAndStay("restarted");
    // Chinese chosen for the next start, and the about window looked at (it takes the language of
    // "Language.ini" for its thread): this window still runs in English, its close question too.
    ASSERT_TRUE(OpenKitMenu("option_menu"));
    ClickMenuAction(QStringLiteral("简体中文"));
    EXPECT_FALSE(CloseBoxSaying(QStringLiteral("Please restart software"), 20).isEmpty())
        << "no restart question; shown: " << ShownTitles().toStdString();
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 20)) << ShownTitles().toStdString();
    ASSERT_TRUE(OpenKitMenu("help_menu"));
    ClickMenuAction(QStringLiteral("About"));
    const Seen about = WaitForNewWindow(20);
    EXPECT_EQ(about.kind, "window") << about.title.toStdString();
    CloseSeen(about);
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 20)) << ShownTitles().toStdString();
    askToCloseAndStay("after-about");
}

// The cleaning page of the setup wizard as an operator uses it: steps are added, edited, moved,
// removed and run through the window, and its OK writes the procedure into the board's memory
// (the step count and the 11-byte step records from byte 1100, as boardsim reports its EEPROM).

// A control a person can use: shown whole inside its window and on the screen.
bool Reachable(QWidget* widget)
{
    if (widget == nullptr || !widget->isVisible()) return false;
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QScreen* screen = widget->screen();
    return widget->visibleRegion().boundingRect() == widget->rect() && screen != nullptr &&
           screen->geometry().contains(global);
}

// Clicks a shown button of `window` by its text, once it can be used.
void ClickButton(QPointer<QWidget> window, const QString& text)
{
    QPointer<QWidget> button;
    ASSERT_TRUE(WaitUntil([&] {
        button = ButtonWithText(window, text);
        return button != nullptr && button->isEnabled();
    }, 20))
        << "no usable \"" << text.toStdString() << "\"";
    EXPECT_TRUE(OnUi<bool>([&] { return Reachable(button); })) << "\"" << text.toStdString() << "\" is cut or off the screen";
    Click(button);
}

// The list of `window` whose header shows `heading` in its last column.
QTreeWidget* ListWithHeading(QWidget* window, const QString& heading)
{
    if (window == nullptr) return nullptr;
    for (QTreeWidget* list : window->findChildren<QTreeWidget*>())
        if (list->isVisible() && list->headerItem()->text(list->columnCount() - 1) == heading) return list;
    return nullptr;
}

// The step names of the list's rows (on the GUI thread, as WaitUntil looks).
QStringList Rows(const QPointer<QTreeWidget>& list)
{
    QStringList names;
    for (int r = 0; list && r < list->topLevelItemCount(); ++r) names << list->topLevelItem(r)->text(0);
    return names;
}

QStringList RowNames(QPointer<QTreeWidget> list)
{
    return OnUi<QStringList>([list] { return Rows(list); });
}

// Clicks (or double-clicks) a row; returns once the list has it as its current row.
void ClickRow(QPointer<QTreeWidget> list, int row, bool twice = false)
{
    const QPoint at = OnUi<QPoint>([list, row] {
        QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
        return item != nullptr ? list->visualItemRect(item).center() : QPoint(-1, -1);
    });
    ASSERT_GE(at.x(), 0) << "no row " << row;
    QPointer<QWidget> port = OnUi<QWidget*>([list] { return list ? list->viewport() : nullptr; });
    if (twice) {
        DoubleClickAt(port, at);
        return;
    }
    ClickAt(port, at);
    ASSERT_TRUE(WaitUntil([&] { return list && list->currentItem() == list->topLevelItem(row); }, 10));
}

// The wait editor: its seconds typed over what it shows, then OK.
void AnswerWaitEditor(const QString& seconds)
{
    QPointer<QWidget> editor;
    ASSERT_TRUE(WaitUntil([&] { return (editor = TopLevelWithTitle(QStringLiteral("空操作"))) != nullptr; }, 120))
        << "no wait editor; shown: " << ShownTitles().toStdString();
    QPointer<QLineEdit> field = OnUi<QLineEdit*>([editor] {
        for (QLineEdit* edit : editor->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return static_cast<QLineEdit*>(nullptr);
    });
    ASSERT_TRUE(field);
    Click(field.data());
    OnUiDo([field] { field->selectAll(); });
    TypeText(field.data(), seconds);
    ClickButton(editor, QStringLiteral("确定"));
    ASSERT_TRUE(WaitUntil([] { return TopLevelWithTitle(QStringLiteral("空操作")) == nullptr; }, 120));
}

// "增加": the type chooser's item `choice` (counted from the first, by the keyboard), then OK.
void AddStep(QPointer<QWidget> wizard, int choice)
{
    ClickButton(wizard, QStringLiteral("增加"));
    QPointer<QWidget> chooser;
    ASSERT_TRUE(WaitUntil([&] { return (chooser = TopLevelWithTitle(QStringLiteral("添加清洗步骤"))) != nullptr; }, 120))
        << "no type chooser; shown: " << ShownTitles().toStdString();
    QPointer<QComboBox> types = OnUi<QComboBox*>([chooser] { return chooser ? chooser->findChild<QComboBox*>() : nullptr; });
    ASSERT_TRUE(types);
    for (int k = 0; k < choice; ++k) PressKey(types.data(), Qt::Key_Down);
    ASSERT_TRUE(WaitUntil([&] { return types && types->currentIndex() == choice; }, 10));
    ClickButton(chooser, QStringLiteral("确定"));
    ASSERT_TRUE(WaitUntil([] { return TopLevelWithTitle(QStringLiteral("添加清洗步骤")) == nullptr; }, 120));
}

TEST_F(ProgramMenus, CleaningStepsEditedInTheWindowReachTheBoardOnOk)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "open before: " << ShownTitles().toStdString();
    Click(OnUi<QWidget*>([] { return MainControl(QStringLiteral("config_btn")); }));
    QPointer<QWidget> wizard;
    ASSERT_TRUE(WaitUntil([&] { return (wizard = TopLevelWithTitle(QStringLiteral("设置向导"))) != nullptr; }, 120));
    ClickButton(wizard, QStringLiteral("清洗设置"));
    QPointer<QTreeWidget> steps, procedures;
    ASSERT_TRUE(WaitUntil([&] {
        steps = ListWithHeading(wizard, QStringLiteral("内容"));
        procedures = ListWithHeading(wizard, QStringLiteral("名称"));
        return steps && procedures && procedures->topLevelItemCount() > 0;
    }, 20));
    ClickRow(procedures, 0);
    const int before = int(RowNames(steps).size());
    const QString sleep = QStringLiteral("空操作"), xOrigin = QStringLiteral("小车回原点");

    // A wait of 7 s, then the carriage to its origin (the chooser's second type, no editor).
    AddStep(wizard, 0);
    AnswerWaitEditor(QStringLiteral("7"));
    AddStep(wizard, 1);
    ASSERT_TRUE(WaitUntil([&] { return Rows(steps).size() == before + 2; }, 10)) << RowNames(steps).join(',').toStdString();
    // The wait edited to 9 s (a double click on its row).
    ClickRow(steps, before);
    ClickRow(steps, before, true);
    AnswerWaitEditor(QStringLiteral("9"));
    EXPECT_TRUE(WaitUntil([&] { return steps && steps->topLevelItem(before) && steps->topLevelItem(before)->text(1).contains('9'); }, 10));
    // The origin moved up before the wait.
    ClickRow(steps, before + 1);
    ClickButton(wizard, QStringLiteral("上移"));
    EXPECT_TRUE(WaitUntil([&] { return Rows(steps).mid(before) == QStringList({xOrigin, sleep}); }, 10))
        << RowNames(steps).join(',').toStdString();
    // A third step added and removed again.
    AddStep(wizard, 0);
    AnswerWaitEditor(QStringLiteral("3"));
    ASSERT_TRUE(WaitUntil([&] { return Rows(steps).size() == before + 3; }, 10));
    ClickRow(steps, before + 2);
    ClickButton(wizard, QStringLiteral("删除"));
    EXPECT_TRUE(WaitUntil([&] { return Rows(steps).mid(before) == QStringList({xOrigin, sleep}); }, 10))
        << RowNames(steps).join(',').toStdString();
    // The origin step run on the machine: the day log tells the step.
    const int runsBefore = Rig().DayLogLines("执行清洗步骤");
    ClickRow(steps, before);
    ClickButton(wizard, QStringLiteral("执行"));
    EXPECT_TRUE(WaitUntil([&] { return Rig().DayLogLines("执行清洗步骤") > runsBefore; }, 30)) << "no step ran";
    SaveScreenShot("wizard-cleaning-steps-cn");

    // OK: the procedure goes to the board.
    ClickButton(wizard, QStringLiteral("确定"));
    const auto byte = [](int address) { return Rig().BoardFigure(0, "eeprom" + std::to_string(address)); };
    const auto count = [&] { return byte(1100) | byte(1101) << 8 | byte(1102) << 16 | byte(1103) << 24; };
    EXPECT_TRUE(WaitUntil([&] { return count() == before + 2; }, 60)) << "the board holds " << count() << " steps";
    const int first = 1104 + 11 * before, second = first + 11;
    EXPECT_TRUE(WaitUntil([&] { return byte(second + 2) == 9; }, 20));
    EXPECT_EQ(byte(first), 1) << "the origin step first";
    EXPECT_EQ(byte(first + 1), 0xFE);
    EXPECT_EQ(byte(second), 0) << "the wait second";
    EXPECT_EQ(byte(second + 1), 0xFF);
    EXPECT_EQ(byte(second + 2), 9) << "its edited seconds";
    CloseWindow(wizard);
    EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << "still open: " << ShownTitles().toStdString();
}

}  // namespace
}  // namespace progtest
