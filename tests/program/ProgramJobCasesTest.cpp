// Jobs as an operator meets them, in Chinese on one board whose machine has the step mark on (the
// colour strip mode with its step), flash spray every second pass while printing, and a fault the
// board raises on a signal (error bit 2, fatal by default): a PRN file added through the file
// dialog prints with the step mark (pass by pass against a print with the setup wizard's step
// check unticked) and sprays on its span; pause holds it, the same button resumes, cancel ends it;
// a file short of its rows is refused with its message at every start, the print time standing;
// a print click during the end steps of the job before prints once that job has ended;
// a board that falls silent mid-job is told in one box; the board's fatal error ends a job with
// its message. The cases run in this order on one program; the fatal error stays on the board, so
// it comes last.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTreeWidget>

#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MachineWaits.h"
#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

using Clock = std::chrono::steady_clock;

QTreeWidget* JobList() { return qobject_cast<QTreeWidget*>(MainControl(QStringLiteral("task_list"))); }

// The list's rows (GUI thread).
int ListedJobs()
{
    QTreeWidget* list = JobList();
    return list != nullptr ? list->topLevelItemCount() : -1;
}

int JobRows() { return OnUi<int>(ListedJobs); }

void PutLe32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// A PRN file as a RIP writes it: the 84-byte "VKDR" header (4 channels of 2 bits, 720 x 600 dpi)
// and `height` rows without ink, so every dot the board fires is the machine's own (the mark).
std::string WriteBlankPrn(const std::string& name, uint32_t width, uint32_t height)
{
    const uint32_t lineBytes = (width * 2 + 7) / 8;
    std::vector<char> bytes(84, 0);
    const uint32_t words[12] = {0x52444B56u /* VKDR */, 1, width, height, 4, 2, 720, 600, 0, lineBytes, 0, 1};
    for (size_t i = 0; i < 12; ++i) PutLe32(bytes, 4 * i, words[i]);
    bytes.resize(bytes.size() + size_t(lineBytes) * 4 * height, 0);
    const std::string path = Rig().DataDir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

int DayLogLines(const std::string& text) { return Rig().DayLogLines(text); }

QString Seen()
{
    return OnUi<QString>([] {
        QString titles;
        for (QWidget* top : OtherTopLevels()) {
            titles += "\"" + top->windowTitle() + "\"";
            if (auto* box = qobject_cast<QMessageBox*>(top)) titles += ": " + box->text();
            titles += " ";
        }
        return titles;
    });
}

// Adds the file through the toolbar's add button and its file dialog; true once its row is there.
bool AddJobByFileDialog(const std::string& path)
{
    const int rows = JobRows();
    QPointer<QWidget> add = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_AddJob")); });
    if (!add) {
        ADD_FAILURE() << "no add button";
        return false;
    }
    if (!WaitUntil([add] { return add && add->isEnabled(); }, 30)) {
        ADD_FAILURE() << "the add button stays greyed out";
        return false;
    }
    if (!ClickUntilTaken(add, ToolbarClickLogged("Toolbar_AddJob"))) {
        ADD_FAILURE() << "the add button's click was never taken";
        return false;
    }
    QString title;
    if (!WaitUntil([&title] {
            for (QWidget* top : OtherTopLevels())
                if (auto* dialog = qobject_cast<QFileDialog*>(top)) title = dialog->windowTitle();
            return !title.isNull();
        }, 20)) {
        ADD_FAILURE() << "no file dialog; shown: " << Seen().toStdString();
        return false;
    }
    SaveScreenShot("add-job-file-dialog-cn");
    TypePathIntoFileDialog(title, QString::fromStdString(path));
    if (!WaitUntil([rows] { return ListedJobs() > rows; }, 120)) {
        ADD_FAILURE() << "the job did not join the list; shown: " << Seen().toStdString();
        return false;
    }
    return WaitUntil([] { return OtherTopLevels().isEmpty(); }, 10);
}

// Selects the list's last row and presses the toolbar's print button.
bool PrintLastJob()
{
    QPointer<QWidget> viewport;
    QPoint place;
    if (!OnUi<bool>([&] {
            QTreeWidget* list = JobList();
            if (list == nullptr || list->topLevelItemCount() == 0) return false;
            viewport = list->viewport();
            place = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1)).center();
            return true;
        }))
        return false;
    ClickAt(viewport, place);
    QPointer<QWidget> print = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_StartPrint")); });
    if (!print || !WaitUntil([print] { return print && print->isEnabled(); }, 30)) {
        ADD_FAILURE() << "the print button is not there or stays greyed out";
        return false;
    }
    if (!ClickUntilTaken(print, ToolbarClickLogged("Toolbar_StartPrint"))) {
        ADD_FAILURE() << "the print button's click was never taken";
        return false;
    }
    return true;
}

// The dots of board 0's passes `first` .. `first` + `count` - 1 (boardsim reports the last ones).
std::vector<long> PassDots(long first, long count)
{
    std::vector<long> dots;
    for (long k = first; k < first + count; ++k) dots.push_back(Rig().BoardFigure(0, "pass_dots" + std::to_string(k)));
    return dots;
}

std::string Joined(const std::vector<long>& values)
{
    std::string text;
    for (long v : values) text += (text.empty() ? "" : "/") + std::to_string(v);
    return text;
}

// The board's colour strip settings (EEPROM 16..20: mode, offset, width, concentration, overlap)
// and its step check (25), as the group's report holds them.
constexpr int kStripFrom = 16, kStripCount = 5, kStepCheckAt = 25;
std::vector<int> StripBytes() { return Rig().BoardEeprom(0, kStripFrom, kStripCount); }
int StepCheckByte() { return Rig().BoardEeprom(0, kStepCheckAt, 1)[0]; }

// Ticks or unticks "步进校验" on the setup wizard's print settings page, presses the page's OK and
// closes the wizard; the board holds the setting once the OK's writes have reached it.
void SetStepCheck(bool on)
{
    QPointer<QWidget> option = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_Option")); });
    ASSERT_TRUE(option);
    ASSERT_TRUE(WaitUntil([option] { return option && option->isEnabled(); }, 30)) << "the wizard's button stays greyed out";
    ASSERT_TRUE(ClickUntilTaken(option, ToolbarClickLogged("Toolbar_Option"))) << "the wizard's button's click was never taken";
    QPointer<QWidget> wizard;
    ASSERT_TRUE(WaitUntil([&wizard] { return !(wizard = TopLevelWithTitle(QStringLiteral("设置向导"))).isNull(); }, 120))
        << Seen().toStdString();
    QPointer<QWidget> page = OnUi<QWidget*>([wizard] { return ButtonWithText(wizard, QStringLiteral("打印设置")); });
    ASSERT_TRUE(page) << "no print settings page";
    Click(page);
    QPointer<QAbstractButton> check;
    ASSERT_TRUE(WaitUntil([&] {
        return !(check = qobject_cast<QAbstractButton*>(ButtonWithText(wizard, QStringLiteral("步进校验")))).isNull();
    }, 10)) << "no 步进校验 on the print settings page";
    if (OnUi<bool>([check] { return check && check->isChecked(); }) != on) Click(QPointer<QWidget>(check.data()));
    ASSERT_TRUE(WaitUntil([check, on] { return check && check->isChecked() == on; }, 5));
    QPointer<QWidget> ok = OnUi<QWidget*>([wizard] { return ButtonWithText(wizard, QStringLiteral("确定")); });
    ASSERT_TRUE(ok);
    Click(ok);
    EXPECT_TRUE(WaitUntil([on] { return StepCheckByte() == (on ? 1 : 0); }, 30))
        << "the board's step check reads " << StepCheckByte();
    for (QWidget* top : OnUi<QWidgetList>([] { return OtherTopLevels(); })) CloseWindow(top);
    ASSERT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 120)) << Seen().toStdString();
}

// Adds a blank file and prints it to its end; the dots of each of its passes (none when it did
// not print).
std::vector<long> PrintBlankJob(const std::string& name)
{
    const std::string path = WriteBlankPrn(name, 400, 1800);
    if (!AddJobByFileDialog(path)) return {};
    const long passes = Rig().BoardFigure(0, "passes");
    if (!PrintLastJob()) return {};
    if (!PassesGrowBeyond(passes, 60)) {
        ADD_FAILURE() << "no pass reached the board; shown: " << Seen().toStdString();
        return {};
    }
    // A spray holds the passes for a few seconds.
    EXPECT_TRUE(BoardsSettle(12, 180)) << "the job did not end";
    const long fired = Rig().BoardFigure(0, "passes") - passes;
    return PassDots(passes, fired);
}

class ProgramJobCases : public testing::Test {};

TEST_F(ProgramJobCases, TheMainWindowComesUpLinked)
{
    ASSERT_TRUE(WaitUntil([] {
        QWidget* main = MainWindow();
        return main != nullptr && main->isVisible() && OtherTopLevels().isEmpty();
    }, 120)) << Seen().toStdString();
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("离线"); }, 60));
    // The start-up read is over once the window shows the board's settings (boardsim's x_orgin).
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("x_orgin"))) == QStringLiteral("100"); }, 60));
}

// A file without ink, added by the file dialog and printed: the board fires the step mark's dots,
// and the flash spray runs on its span while the job prints (the day log's line for it, and the
// board takes spray commands). The same file printed again with "步进校验" unticked, the colour
// strip left as it is, shows the mark pass by pass: every pass after the first (but the last, which
// holds only the job's last rows) fires more dots with it than without it.
TEST_F(ProgramJobCases, AFileJobPrintsItsStepMarkAndSpraysOnItsSpan)
{
    const std::vector<int> strip = StripBytes();
    ASSERT_EQ(strip.size(), size_t(kStripCount));
    ASSERT_EQ(strip[0], 1) << "the group's colour strip mode";
    ASSERT_EQ(StepCheckByte(), 1) << "the group's step check";
    const std::string path = WriteBlankPrn("marked.prn", 400, 1800);
    ASSERT_TRUE(AddJobByFileDialog(path));
    // The new job's row is highlighted and its details show without a click.
    EXPECT_TRUE(WaitUntil([] {
        QTreeWidget* list = JobList();
        if (list == nullptr || list->topLevelItemCount() == 0) return false;
        QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
        return last->isSelected() && ShownText(MainControl(QStringLiteral("prn_path"))).contains(QStringLiteral("marked.prn")) &&
               !ShownText(MainControl(QStringLiteral("prn_size"))).isEmpty();
    }, 10)) << "details shown: \"" << OnUi<QString>([] { return ShownText(MainControl(QStringLiteral("prn_path"))); }).toStdString()
            << "\"";
    SaveScreenShot("file-job-added-cn");
    const long passes = Rig().TotalFigure("passes"), dots = Rig().TotalFigure("dots");
    const long inked = Rig().TotalFigure("inked_passes");
    const long sprays = Rig().TotalFigure("sprays");
    const int sprayLines = DayLogLines("打印中自动闪喷");
    ASSERT_TRUE(PrintLastJob());
    ASSERT_TRUE(PassesGrowBeyond(passes, 60)) << "no pass reached the board; shown: " << Seen().toStdString();
    // A spray holds the passes for a few seconds.
    EXPECT_TRUE(BoardsSettle(12, 180)) << "the job did not end";
    const long fired = Rig().TotalFigure("passes") - passes;
    const int sprayed = DayLogLines("打印中自动闪喷") - sprayLines;
    const long marked = Rig().TotalFigure("inked_passes") - inked;
    const std::vector<long> markedDots = PassDots(passes, fired);
    std::printf("file job: %ld passes, %ld with dots, %ld dots, %d sprays while printing, %ld spray commands\n",
                fired, marked, Rig().TotalFigure("dots") - dots, sprayed, Rig().TotalFigure("sprays") - sprays);
    EXPECT_GE(fired, 4);
    // The mark is drawn into the first pass and laid into every pass after it.
    EXPECT_GT(Rig().TotalFigure("dots"), dots) << "the step mark's dots did not reach the board";
    EXPECT_GE(marked, fired - 1) << "passes after the first carry no step mark";
    // Every second pass: at least once in the job, never more often than its span.
    EXPECT_GE(sprayed, 1) << "no flash spray while the job printed";
    EXPECT_LE(sprayed, (fired + 1) / 2);
    EXPECT_GT(Rig().TotalFigure("sprays"), sprays) << "the board took no spray command";
    SaveScreenShot("file-job-printed-cn");

    SetStepCheck(false);
    EXPECT_EQ(StripBytes(), strip) << "the colour strip changed with the step check";
    // The same file under another name (the list takes a file once).
    const std::vector<long> plainDots = PrintBlankJob("plain.prn");
    SetStepCheck(true);
    EXPECT_EQ(StripBytes(), strip);
    std::printf("dots by pass: with the mark %s, without it %s\n", Joined(markedDots).c_str(), Joined(plainDots).c_str());
    ASSERT_EQ(plainDots.size(), markedDots.size());
    // The mark is drawn while the first pass is sent, so that pass goes without it. It is laid by
    // head row, and the last pass holds only the job's last rows: there it may add nothing.
    EXPECT_EQ(markedDots[0], plainDots[0]);
    for (size_t k = 1; k + 1 < markedDots.size(); ++k)
        EXPECT_GT(markedDots[k], plainDots[k]) << "pass " << k << " carries no step mark";
    EXPECT_GE(markedDots.back(), plainDots.back());
}

// Pause holds the passes, the same button resumes them, and cancel (its question answered Yes)
// ends the job.
TEST_F(ProgramJobCases, AFileJobPausesResumesAndCancels)
{
    const std::string path = WriteBlankPrn("long.prn", 400, 9000);
    ASSERT_TRUE(AddJobByFileDialog(path));
    const long before = Rig().TotalFigure("passes");
    ASSERT_TRUE(PrintLastJob());
    ASSERT_TRUE(PassesGrowBeyond(before, 60)) << "no pass reached the board; shown: " << Seen().toStdString();

    QPointer<QWidget> pause = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_Pause")); });
    ASSERT_TRUE(pause);
    ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "pause stays greyed out";
    ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "pause was never taken";
    EXPECT_TRUE(BoardsSettle(3, 30)) << "the passes go on after pause";
    const long paused = Rig().TotalFigure("passes");
    Sleep(3);
    EXPECT_EQ(Rig().TotalFigure("passes"), paused) << "a pass fired while paused";
    SaveScreenShot("file-job-paused-cn");

    ASSERT_TRUE(WaitUntil([pause] { return pause && pause->isEnabled(); }, 30)) << "no resume while paused";
    ASSERT_TRUE(ClickUntilTaken(pause, ToolbarClickLogged("Toolbar_Pause"))) << "resume was never taken";
    ASSERT_TRUE(PassesGrowBeyond(paused, 30)) << "the job did not resume; shown: " << Seen().toStdString();

    QPointer<QWidget> cancel = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_CancelJob")); });
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(WaitUntil([cancel] { return cancel && cancel->isEnabled(); }, 30)) << "cancel stays greyed out";
    ASSERT_TRUE(ClickUntilTaken(cancel, QuestionAsked(QStringLiteral("是否停止所有打印任务"))))
        << "no cancel question; shown: " << Seen().toStdString();
    QPointer<QWidget> yes = OnUi<QWidget*>([] {
        return ButtonWithText(MessageBoxWith(QStringLiteral("是否停止所有打印任务")), QStringLiteral("是(Y)"));
    });
    ASSERT_TRUE(yes);
    Click(yes);
    EXPECT_TRUE(BoardsSettle(3, 60)) << "the passes go on after cancel";
    const long cancelled = Rig().TotalFigure("passes");
    Sleep(3);
    EXPECT_EQ(Rig().TotalFigure("passes"), cancelled);
    std::printf("long job: %ld passes before the pause, %ld in all\n", paused - before, cancelled - before);
    EXPECT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 10)) << Seen().toStdString();
}

// The setup wizard's ink order page lists the board's colours in its channel boxes, and its OK
// keeps the board's ink sequence (EEPROM "m_ink_sequence0..3" at 627-630, 0 1 2 3 from the set-up).
TEST_F(ProgramJobCases, TheInkOrderPagesOkKeepsTheBoardsInkSequence)
{
    auto sequence = [] {
        std::vector<long> bytes;
        for (int a = 627; a <= 630; ++a) bytes.push_back(Rig().BoardFigure(0, "eeprom" + std::to_string(a)));
        return bytes;
    };
    const std::vector<long> before = sequence();
    ASSERT_EQ(before, (std::vector<long>{0, 1, 2, 3}));
    QPointer<QWidget> option = OnUi<QWidget*>([] { return MainControl(QStringLiteral("Toolbar_Option")); });
    ASSERT_TRUE(option);
    // The cancelled job before may still be ending (its moves home), with the toolbar greyed out.
    ASSERT_TRUE(WaitUntil([option] { return option && option->isEnabled(); }, 60)) << "the wizard's button stays greyed out";
    ASSERT_TRUE(ClickUntilTaken(option, ToolbarClickLogged("Toolbar_Option"))) << "the wizard's button's click was never taken";
    QPointer<QWidget> wizard;
    ASSERT_TRUE(WaitUntil([&wizard] { return !(wizard = TopLevelWithTitle(QStringLiteral("设置向导"))).isNull(); }, 120))
        << Seen().toStdString();
    QPointer<QWidget> page = OnUi<QWidget*>([wizard] { return ButtonWithText(wizard, QStringLiteral("墨序设置")); });
    ASSERT_TRUE(page);
    Click(page);
    // The channel boxes of the one head show its four colours.
    const auto colourBoxes = [wizard] {
        QStringList shown;
        if (wizard)
            for (QComboBox* box : wizard->findChildren<QComboBox*>())
                if (box->isVisible() && box->width() < 120 && box->currentText().size() <= 2) shown << box->currentText();
        return shown;
    };
    EXPECT_TRUE(WaitUntil([&] {
        const QStringList shown = colourBoxes();
        return shown.size() >= 4 && !shown.contains(QString());
    }, 10)) << OnUi<QString>([&] { return colourBoxes().join(','); }).toStdString();
    const QStringList shown = OnUi<QStringList>(colourBoxes);
    for (const char* colour : {"Y", "M", "C", "K"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(colour))) << colour << " not among " << shown.join(',').toStdString();
    SaveScreenShot("ink-order-page-cn");
    QPointer<QWidget> ok = OnUi<QWidget*>([wizard] { return ButtonWithText(wizard, QStringLiteral("确定")); });
    ASSERT_TRUE(ok);
    Click(ok);
    // The page writes what it holds at once; give the board a few reports' time.
    Sleep(4);
    std::printf("after OK: %s\n", Seen().toStdString().c_str());
    EXPECT_EQ(sequence(), before);
    for (QWidget* top : OnUi<QWidgetList>([] { return OtherTopLevels(); })) CloseWindow(top);
    EXPECT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 120)) << Seen().toStdString();
}

// No job runs: the job's cancel button is greyed out again (GUI thread).
bool JobOver()
{
    QWidget* cancel = MainControl(QStringLiteral("Toolbar_CancelJob"));
    return cancel != nullptr && !cancel->isEnabled();
}

QString PrintTime() { return OnUi<QString>([] { return ShownText(MainControl(QStringLiteral("print_time"))); }); }

// Answers every message box that shows until `done` holds (then `watch` seconds more, as a box
// queued behind the last one or repeated by a monitor comes after it), at most `seconds` in all;
// the texts of the boxes in the order they came.
QStringList AnswerBoxesUntil(const std::function<bool()>& done, double watch, double seconds)
{
    QStringList texts;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::optional<Clock::time_point> watchEnd;
    while (Clock::now() < end && (!watchEnd || Clock::now() < *watchEnd)) {
        QPointer<QMessageBox> box = OnUi<QMessageBox*>([] { return MessageBoxWith(QString()); });
        if (box) {
            texts << OnUi<QString>([box] { return box ? box->text().trimmed() : QString(); });
            QPointer<QWidget> first = OnUi<QWidget*>([box] {
                return box && !box->buttons().isEmpty() ? static_cast<QWidget*>(box->buttons().first()) : nullptr;
            });
            if (first) Click(first);
            WaitUntil([box] { return !box || !box->isVisible(); }, 10);
            continue;
        }
        if (!watchEnd && done()) watchEnd = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(watch));
        Sleep(0.1);
    }
    return texts;
}

// A file whose data ends before its header's rows is refused at its start, every time it is
// started, with its message; the print time does not count for a job that never ran.
TEST_F(ProgramJobCases, AShortFileIsRefusedEveryTimeWithItsMessageAndNoPrintTime)
{
    const std::string path = WriteBlankPrn("short.prn", 400, 1800);
    std::filesystem::resize_file(path, 84 + 100 * 4 * 100);  // 100 of its 1800 rows
    ASSERT_TRUE(AddJobByFileDialog(path));
    const QString message = QStringLiteral("PRN文件数据不完整");
    const long passes = Rig().TotalFigure("passes");
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const QString before = PrintTime();
        ASSERT_TRUE(PrintLastJob());
        ASSERT_TRUE(WaitUntil([&message] { return MessageBoxWith(message) != nullptr; }, 30))
            << "the refusal was not shown; shown: " << Seen().toStdString()
            << "; day-log lines of it: " << DayLogLines("PRN文件数据不完整");
        if (start == 1) SaveScreenShot("short-file-refused-cn");
        // The refusal waits for its answer: the print time must not run meanwhile. (Selecting the
        // job may show 00:00:00.)
        const auto standing = [&before](const QString& shown) {
            return shown == before || shown == QStringLiteral("00:00:00");
        };
        EXPECT_FALSE(WaitUntil([&] { return !standing(ShownText(MainControl(QStringLiteral("print_time")))); }, 3))
            << "print time \"" << PrintTime().toStdString() << "\" counts for a refused job (before: \""
            << before.toStdString() << "\")";
        QPointer<QWidget> ok = OnUi<QWidget*>([&message] {
            QMessageBox* box = MessageBoxWith(message);
            return box != nullptr && !box->buttons().isEmpty() ? static_cast<QWidget*>(box->buttons().first()) : nullptr;
        });
        ASSERT_TRUE(ok);
        Click(ok);
        ASSERT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 120)) << Seen().toStdString();
        ASSERT_TRUE(WaitUntil(JobOver, 30)) << "the refused job did not end";
        EXPECT_TRUE(standing(PrintTime())) << PrintTime().toStdString();
    }
    EXPECT_EQ(Rig().TotalFigure("passes"), passes) << "a refused job fired passes";
}

// A print click while the job before is still in its end steps (a refused start: the print
// button is enabled again while the heads are parked) is not lost: the job starts once the one
// before has ended, and is refused again with its message.
TEST_F(ProgramJobCases, APrintClickWhileTheJobBeforeEndsStartsItOnceThatHasEnded)
{
    const std::string path = WriteBlankPrn("again.prn", 400, 1800);
    std::filesystem::resize_file(path, 84 + 100 * 4 * 100);  // refused at every start
    ASSERT_TRUE(AddJobByFileDialog(path));
    const QString message = QStringLiteral("PRN文件数据不完整");
    const auto answer = [&message] {
        QPointer<QWidget> ok;
        if (!WaitUntil([&] {
                QMessageBox* box = MessageBoxWith(message);
                ok = box != nullptr && box->isVisible() && !box->buttons().isEmpty()
                         ? static_cast<QWidget*>(box->buttons().first())
                         : nullptr;
                return !ok.isNull();
            }, 10))
            return false;
        Click(ok);
        return true;
    };
    ASSERT_TRUE(PrintLastJob());
    ASSERT_TRUE(WaitUntil([&message] { return MessageBoxWith(message) != nullptr; }, 30)) << Seen().toStdString();
    const int ends = DayLogLines("MoUp");  // the first of the end steps
    ASSERT_TRUE(answer());
    // Clicked at once, as the job's end steps begin.
    ASSERT_TRUE(PrintLastJob());
    const bool inEndSteps = DayLogLines("MoUp") > ends || !OnUi<bool>(JobOver);
    EXPECT_TRUE(WaitUntil([&message] { return MessageBoxWith(message) != nullptr; }, 60))
        << "the print click during the end of the job before was lost (clicked during its end steps: " << inEndSteps
        << "); shown: " << Seen().toStdString();
    answer();
    EXPECT_TRUE(WaitUntil(JobOver, 60)) << "the second start did not end";
    EXPECT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 120)) << Seen().toStdString();
}

// The board falls silent while a job prints (its process stopped) and comes back: the operator is
// told once, that the network failed and printing was cancelled; the commands the silence made
// fail (pass commands, sprays) are the same event and show no box of their own, then or after the
// link returns, whether the box is answered while the board is silent or once it answers again, or
// the board answers again just as the first command failed (the job may then print on: no box).
TEST_F(ProgramJobCases, ALinkCutMidJobIsToldInOneBox)
{
    const auto linkBack = [] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("离线"); };
    const struct {
        const char* name;
        bool answerWhileSilent;
        bool resumeAtFirstFailure;
        uint32_t rows;
    } orders[] = {{"answered while the board is silent", true, false, 9000},
                  {"answered once the board answers again", false, false, 9000},
                  {"board back as the first command fails", false, true, 3000}};
    int round = 0;
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        const std::string path = WriteBlankPrn("cut" + std::to_string(++round) + ".prn", 400, order.rows);
        ASSERT_TRUE(AddJobByFileDialog(path));
        const long before = Rig().TotalFigure("passes");
        ASSERT_TRUE(PrintLastJob());
        ASSERT_TRUE(PassesGrowBeyond(before + 1, 60)) << "no pass reached the board; shown: " << Seen().toStdString();
        const int failuresBefore = DayLogLines("发送指令失败");
        ASSERT_TRUE(Rig().SignalBoard(0, SIGSTOP));
        QStringList boxes;
        if (order.resumeAtFirstFailure) {
            // Its message then waits out its settle while the board answers again.
            const auto end = Clock::now() + std::chrono::seconds(40);
            while (DayLogLines("发送指令失败") == failuresBefore && Clock::now() < end) Sleep(0.005);
            ASSERT_TRUE(Rig().SignalBoard(0, SIGCONT));
            EXPECT_TRUE(WaitUntil(linkBack, 60)) << "the link did not return";
            boxes << AnswerBoxesUntil([&] { return OnUi<bool>([&] { return linkBack() && JobOver(); }); }, 12, 150);
            std::printf("boxes for one link cut, %s: %s\n", order.name, boxes.join(QStringLiteral(" | ")).toStdString().c_str());
            // The job either ended for the network failure, which is told, or printed on.
            EXPECT_LE(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
            for (const QString& box : boxes) EXPECT_TRUE(box.contains(QStringLiteral("网络连接失败"))) << box.toStdString();
            EXPECT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 10)) << Seen().toStdString();
            continue;
        }
        const bool told = WaitUntil([] { return MessageBoxWith(QString()) != nullptr; }, 40);
        SaveScreenShot("link-cut-told-cn");
        if (order.answerWhileSilent) boxes << AnswerBoxesUntil([] { return true; }, 0.5, 5);
        ASSERT_TRUE(Rig().SignalBoard(0, SIGCONT));
        if (!order.answerWhileSilent) {
            EXPECT_TRUE(WaitUntil(linkBack, 60)) << "the link did not return";
        }
        // The link is back and the job has ended: what comes after that is still this event's.
        boxes << AnswerBoxesUntil([&] { return OnUi<bool>([&] { return linkBack() && JobOver(); }); }, 12, 120);
        std::printf("boxes for one link cut, %s: %s\n", order.name, boxes.join(QStringLiteral(" | ")).toStdString().c_str());
        EXPECT_TRUE(told) << "no box while the board was silent";
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(boxes.front().contains(QStringLiteral("网络连接失败"))) << boxes.front().toStdString();
        EXPECT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 10)) << Seen().toStdString();
    }
}

// The board raises a fatal error bit while a job prints: the job ends (no pass fires afterwards)
// and the window says which error and that printing was cancelled.
TEST_F(ProgramJobCases, ABoardsFatalErrorMidJobEndsTheJobWithItsMessage)
{
    const std::string path = WriteBlankPrn("fault.prn", 400, 9000);
    ASSERT_TRUE(AddJobByFileDialog(path));
    const long before = Rig().TotalFigure("passes");
    ASSERT_TRUE(PrintLastJob());
    ASSERT_TRUE(PassesGrowBeyond(before + 1, 60)) << "no pass reached the board; shown: " << Seen().toStdString();
    const long atSignal = Rig().TotalFigure("passes");
    ASSERT_TRUE(Rig().SignalBoard(0, SIGHUP));
    const QString message = QStringLiteral("打印取消,请重启打印机");
    EXPECT_TRUE(WaitUntil([&message] { return MessageBoxWith(message) != nullptr; }, 30))
        << "no message; shown: " << Seen().toStdString();
    SaveScreenShot("board-fatal-error-cn");
    EXPECT_TRUE(BoardsSettle(4, 60)) << "the passes go on after the fatal error";
    const long ended = Rig().TotalFigure("passes");
    Sleep(3);
    EXPECT_EQ(Rig().TotalFigure("passes"), ended);
    // The 9000 rows take over twenty passes; a pass or two may be under way when the bit rises.
    std::printf("faulted job: %ld passes, %ld after the fault\n", ended - before, ended - atSignal);
    EXPECT_LE(ended - atSignal, 3);
    const std::string text = OnUi<QString>([&message] {
        QMessageBox* box = MessageBoxWith(message);
        return box != nullptr ? box->text() : QString();
    }).toStdString();
    std::printf("message: %s\n", text.c_str());
    QPointer<QWidget> ok = OnUi<QWidget*>([&message] {
        QMessageBox* box = MessageBoxWith(message);
        return box != nullptr && !box->buttons().isEmpty() ? static_cast<QWidget*>(box->buttons().first()) : nullptr;
    });
    if (ok) Click(ok);
}

}  // namespace
}  // namespace progtest
