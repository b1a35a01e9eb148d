// Every window the main window's buttons open, in English on one board: each button clicked once
// opens its window, which shows and closes again by the window manager's close (Alt+F4, as the
// close box), leaving the main window alone and usable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <ostream>
#include <string>

#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

class ProgramDialogs : public testing::Test {};

bool MainWindowAlone()
{
    QWidget* main = MainWindow();
    return main != nullptr && main->isVisible() && OtherTopLevels().isEmpty();
}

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

struct ButtonWindow {
    const char* button;  // the skin's name of the button
    const char* title;   // a part of the window's title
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
    SaveScreenShot(std::string("button-") + c.button + "-en");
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
                    ButtonWindow{"wendu_config", "PrinterTemperat"}, ButtonWindow{"config_btn", "Setup wizard"},
                    ButtonWindow{"calibration_btn", "Calibration Wizards"},
                    ButtonWindow{"printerstatus_btn", "Printer plug-in status"}),
    [](const testing::TestParamInfo<ButtonWindow>& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace progtest
