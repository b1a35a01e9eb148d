// The main window in English on one board: a job's details once its row is selected, and every
// window its buttons open: each button clicked once opens its window, which shows and closes
// again by the window manager's close (Alt+F4, as the close box), leaving the main window alone
// and usable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "MachineWaits.h"
#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

class ProgramDialogs : public testing::Test {};

// The main window shows alone once the start-up read is done.
TEST_F(ProgramDialogs, TheMainWindowComesUp)
{
    ASSERT_TRUE(WaitUntil([] {
        QWidget* main = MainWindow();
        return main != nullptr && main->windowTitle().contains(QString::fromLatin1(ProgramRig::PrinterType())) &&
               OtherTopLevels().isEmpty();
    }, 120));
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("Offline"); }, 60));
    SaveScreenShot("main-window-en");
}

QTreeWidget* JobList() { return qobject_cast<QTreeWidget*>(MainControl(QStringLiteral("task_list"))); }

// A job a RIP sends joins the list; its row clicked, the job details panel shows it. The job then
// prints to its end, so the buttons below find the machine idle.
TEST_F(ProgramDialogs, ASelectedJobShowsItsDetails)
{
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30));
    const int rows = OnUi<int>([] { return JobList() != nullptr ? JobList()->topLevelItemCount() : -1; });
    ASSERT_GE(rows, 0) << "no job list";
    const long before = Rig().TotalFigure("passes");
    std::string output;
    ASSERT_TRUE(Rig().SendJob(400, 600, output)) << output;
    ASSERT_TRUE(WaitUntil([rows] { return JobList() != nullptr && JobList()->topLevelItemCount() > rows; }, 30))
        << "the job did not join the list";
    QPointer<QWidget> viewport;
    QPoint place;
    ASSERT_TRUE(OnUi<bool>([&] {
        QTreeWidget* list = JobList();
        if (list == nullptr || list->topLevelItemCount() == 0) return false;
        viewport = list->viewport();
        place = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1)).center();
        return true;
    }));
    ClickAt(viewport, place);
    const char* details[] = {"print_count", "print_length", "print_area", "prn_gamma", "color_count", "pass_num", "prn_size"};
    EXPECT_TRUE(WaitUntil([&] {
        for (const char* name : details)
            if (ShownText(MainControl(QString::fromLatin1(name))).isEmpty()) return false;
        return true;
    }, 10)) << "the job details stay blank";
    EXPECT_EQ(OnUi<QString>([] { return ShownText(MainControl(QStringLiteral("color_count"))); }), QStringLiteral("4"));
    SaveScreenShot("job-details-en");
    // Printed once its passes stand still for four seconds.
    long last = -1;
    auto still = std::chrono::steady_clock::now();
    const auto end = still + std::chrono::seconds(180);
    while (std::chrono::steady_clock::now() < end) {
        const long passes = Rig().TotalFigure("passes");
        if (passes != last) {
            last = passes;
            still = std::chrono::steady_clock::now();
        } else if (passes > before && std::chrono::steady_clock::now() - still > std::chrono::seconds(4)) {
            break;
        }
        Sleep(0.3);
    }
    EXPECT_GT(Rig().TotalFigure("passes"), before) << "the job did not print";
}

struct ButtonWindow {
    const char* button;          // the skin's name of the button
    const char* title;           // a part of the window's title
    const char* shot = nullptr;  // the shot's name when not "button-<button>"
};

void PrintTo(const ButtonWindow& c, std::ostream* out) { *out << c.button << " -> \"" << c.title << "\""; }

// The buttons of this machine (one board, its printer type) that open a window; the others start
// a procedure or are hidden on it.
class ButtonOpensWindow : public testing::TestWithParam<ButtonWindow> {};

TEST_P(ButtonOpensWindow, OpensAndClosesByTheCloseBox)
{
    const ButtonWindow c = GetParam();
    ASSERT_TRUE(WaitUntil(MainWindowAlone, 30)) << "another window is open before the click";
    QPointer<QWidget> button = OnUi<QWidget*>([&] { return MainControl(QString::fromLatin1(c.button)); });
    ASSERT_TRUE(button) << c.button << " is not shown";
    ASSERT_TRUE(WaitUntil([button] { return button && button->isEnabled(); }, 30)) << c.button << " stays greyed out";
    Click(button);
    QPointer<QWidget> window;
    const bool opened = WaitUntil([&] {
        for (QWidget* top : OtherTopLevels())
            if (top->windowTitle().contains(QString::fromUtf8(c.title))) window = top;
        return !window.isNull();
    }, 20);
    const std::string seen = OnUi<QString>([] {
        QString titles;
        for (QWidget* top : OtherTopLevels()) titles += "\"" + top->windowTitle() + "\" ";
        return titles;
    }).toStdString();
    ASSERT_TRUE(opened) << c.button << ": no window \"" << c.title << "\"; shown: " << seen;
    std::printf("%s opens %s\n", c.button, seen.c_str());
    SaveScreenShot(c.shot != nullptr ? std::string(c.shot) + "-en" : std::string("button-") + c.button + "-en");
    CloseWindow(window);
    EXPECT_TRUE(WaitUntil(MainWindowAlone, 20)) << c.button << ": still open: "
        << OnUi<QString>([] {
               QString titles;
               for (QWidget* top : OtherTopLevels()) titles += "\"" + top->windowTitle() + "\" ";
               return titles;
           }).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramDialogs, ButtonOpensWindow,
    testing::Values(ButtonWindow{"Toolbar_Option", "Setup wizard"}, ButtonWindow{"printer_config", "HeadSet"},
                    ButtonWindow{"wendu_config", "PrinterTemperat"}, ButtonWindow{"config_btn", "Setup wizard", "wizard-setup"},
                    ButtonWindow{"calibration_btn", "Calibration Wizards", "wizard-calibration"},
                    ButtonWindow{"printerstatus_btn", "Printer plug-in status"}),
    [](const testing::TestParamInfo<ButtonWindow>& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace progtest
