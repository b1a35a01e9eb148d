// The main window of the running program is maximised: a window manager then keeps its title bar
// and close box on the screen (its frame lies inside the screen), and without one it takes the
// screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;

class MainWindowOnX : public ProgramOnXTest {};

TEST_F(MainWindowOnX, TheMainWindowIsMaximisedWithItsFrameOnTheScreen)
{
    StartBoards(1);
    RunProgram([&](WindowedProgram& program) {
        QWidget* button = program.MainWindowWidget(u"config_btn");
        ASSERT_NE(button, nullptr);
        QWidget* window = button->window();
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " in " << screen.width() << "x"
            << screen.height();
        EXPECT_GE(window->width(), screen.width() * 9 / 10);
    });
}

}  // namespace
