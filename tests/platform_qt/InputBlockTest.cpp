/*
 * Sends clicks and close requests while a ScopedMouseBlock is alive, and again after it has gone.
 * Blocked input must have no effect, and the same input must work once the scope ends, which shows
 * that the block caused the silence. One test uses the kit's window, the other a plain Qt widget.
 */
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "KitFixture.h"

namespace kit_test {
namespace {

// Input arrives through the window, as the window system delivers it.
void ClickThroughWindow(QWidget& window, QWidget& target) {
  QWindow* handle = window.windowHandle();
  // A widget has no window handle until its native window exists, so the callers show it first.
  ASSERT_NE(handle, nullptr);
  // The click goes to the window, so the target's centre is converted to window coordinates.
  QTest::mouseClick(handle, Qt::LeftButton, {}, target.mapTo(&window, target.rect().center()));
  qt_test::Pump(10);
}

TEST_F(KitWindowFixture, WhileInputIsBlockedClicksReachNoModelAndCloseRequestsAreIgnored) {
  QWidget& window = kit->Window();
  QWidget* print = Widget(u"Toolbar_StartPrint");
  {
    ScopedMouseBlock block(loop);
    ClickThroughWindow(window, *print);
    EXPECT_TRUE(seen.empty());
    window.windowHandle()->close();  // the window manager's close request
    qt_test::Pump(10);
    EXPECT_TRUE(window.isVisible());
  }
  ClickThroughWindow(window, *print);
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"click", u"Toolbar_StartPrint"}), seen.end());
  window.windowHandle()->close();
  qt_test::Pump(10);
  EXPECT_FALSE(window.isVisible());
}

TEST(InputBlock, CoversEveryWindowOfTheProgram) {
  platform::qt::QtUiLoop loop;
  // A window that the kit knows nothing about: the block must hold for it too.
  QWidget other;
  other.resize(200, 100);
  auto* button = new QPushButton(QStringLiteral("Go"), &other);
  button->setGeometry(10, 10, 100, 30);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  {
    ScopedMouseBlock block(loop);
    ClickThroughWindow(other, *button);
    EXPECT_EQ(clicks, 0);
  }
  ClickThroughWindow(other, *button);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kit_test
