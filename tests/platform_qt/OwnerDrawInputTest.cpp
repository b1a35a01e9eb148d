// The operator's mouse and keys over an owner-drawn button reach the control's input handler as
// the model's records, in the widget's pixels with the key state; the button still clicks, takes
// the focus when pressed, and keys the dialog keeps (Tab, Esc) stay with the dialog.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

#include "QtTestSupport.h"
#include "platform/qt/OwnerDrawInput.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"

namespace {

using namespace platform::ui;
using platform::qt::OwnerInputOf;

constexpr int kAllControls = 9000;
constexpr int kSurface = 1097;

// Each test gets a fresh dialog with one added owner-drawn button. The input handler appends to
// seen and the click map counts in clicks, so a test sends events to widget and reads both; steps
// within one test call seen.clear() first, so that index 0 is the new step's first record.
class OwnerDrawnSurface : public ::testing::Test {
 protected:
  // The ASSERT lines here are fatal: when one fails, gtest skips the test body, so the tests may
  // use widget without checking it for null.
  void SetUp() override {
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    ControlTemplate surface;
    surface.id = kSurface;
    surface.kind = ControlKind::PushButton;
    surface.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    // The rectangle is left, top, right, bottom, so the button is 200 by 100 pixels and every
    // point the tests use lies inside it. The cast is unchecked and relies on the PushButton kind
    // set above.
    auto* made = static_cast<ButtonControl*>(dialog.CreateDlgItem(surface, UiRect{10, 10, 210, 110}));
    ASSERT_NE(made, nullptr);
    made->SetOwnerInput([this](const OwnerInputEvent& event) { seen.push_back(event); });
    dialog.AddMessageMap({ON_BN_CLICKED(kSurface, [this] { ++clicks; })});
    // The button was added after the dialog was created and shown, so the host has to sync before
    // its widget can be looked up.
    host.Sync(dialog);
    widget = host.WidgetOf(made);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    // Focus starts on another control, otherwise the check that a press takes the focus could pass
    // without any change.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(1001));  // the name edit
    host.Sync(dialog);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  // Reduces the records to their kinds, so one comparison checks both how many came and in what
  // order.
  std::vector<OwnerInputKind> Kinds() const {
    std::vector<OwnerInputKind> kinds;
    for (const OwnerInputEvent& e : seen) kinds.push_back(e.kind);
    return kinds;
  }

  // The dialog is built on loop, so loop must be declared before it; members are destroyed in
  // reverse order, the dialog first.
  platform::qt::QtUiLoop loop;
  platform::qt::QtDialogHost host;
  Dialog dialog{loop, kAllControls};
  QWidget* widget = nullptr;
  std::vector<OwnerInputEvent> seen;
  int clicks = 0;
};

TEST_F(OwnerDrawnSurface, MouseAndKeysReachTheHandlerAndAPressTakesTheFocus) {
  QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 12));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, OwnerInputKind::LButtonDown);
  EXPECT_EQ(seen[0].x, 30);
  EXPECT_EQ(seen[0].y, 12);
  EXPECT_EQ(seen[0].buttons, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(dialog.GetFocus(), dialog.GetDlgItem(kSurface));
  EXPECT_EQ(widget->window()->focusWidget(), widget);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(30, 12));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].kind, OwnerInputKind::LButtonUp);
  // The release names no modifier and its own button is already up, so nothing is left in the key
  // state.
  EXPECT_EQ(seen[1].buttons, 0u);
  EXPECT_EQ(clicks, 1);  // still a button

  seen.clear();
  QTest::mouseClick(widget, Qt::RightButton, Qt::ControlModifier, QPoint(5, 6));
  ASSERT_EQ(Kinds(), (std::vector{OwnerInputKind::RButtonDown, OwnerInputKind::RButtonUp}));
  EXPECT_EQ(seen[0].buttons, MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(seen[0].x, 5);

  seen.clear();
  QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(50, 40));
  const std::vector<OwnerInputKind> kinds = Kinds();
  // QTest sends ordinary presses and releases around a double click, so the kind is searched for
  // instead of comparing the whole sequence.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), OwnerInputKind::LButtonDblClk), kinds.end());

  // Moves come without a button held too.
  seen.clear();
  QMouseEvent move(QEvent::MouseMove, QPointF(77, 8), widget->mapToGlobal(QPointF(77, 8)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  ASSERT_EQ(Kinds(), (std::vector{OwnerInputKind::MouseMove}));
  EXPECT_EQ(seen[0].x, 77);
  EXPECT_EQ(seen[0].buttons, 0u);
  // Qt drops moves with no button held for a widget that does not track the mouse, so the record
  // above depends on this setting.
  EXPECT_TRUE(widget->hasMouseTracking());

  // A wheel step the control took goes no further.
  seen.clear();
  QWheelEvent wheel(QPointF(20, 20), widget->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
  ASSERT_EQ(Kinds(), (std::vector{OwnerInputKind::MouseWheel}));
  EXPECT_EQ(seen[0].wheelDelta, -WHEEL_DELTA);
  EXPECT_EQ(seen[0].buttons, MK_SHIFT);
  // Qt passes a wheel event that was not accepted on to the parent widget.
  EXPECT_TRUE(wheel.isAccepted());

  seen.clear();
  QTest::keyClick(widget, Qt::Key_Right);
  QTest::keyClick(widget, Qt::Key_A, Qt::ShiftModifier);
  QTest::keyClick(widget, Qt::Key_Tab);  // the dialog's
  // Three keys give two records: Tab leaves none, and neither do the key releases that keyClick
  // also sends.
  ASSERT_EQ(Kinds(), (std::vector{OwnerInputKind::KeyDown, OwnerInputKind::KeyDown}));
  EXPECT_EQ(seen[0].key, 0x27);
  EXPECT_EQ(seen[1].key, 0x41);
  EXPECT_EQ(seen[1].buttons, MK_SHIFT);
}

TEST_F(OwnerDrawnSurface, TheInputBlockStopsTheMouseButNotTheKeys) {
  {
    ScopedMouseBlock block(loop);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 12));
    QTest::keyClick(widget, Qt::Key_Left);
  }
  // A single record means the click left neither a press nor a release in seen; the zero clicks
  // below show that the button did not react to it either.
  ASSERT_EQ(Kinds(), (std::vector{OwnerInputKind::KeyDown}));
  EXPECT_EQ(seen[0].key, 0x25);
  EXPECT_EQ(clicks, 0);
}

// Events the model has no message for are not turned into records.
TEST(OwnerInputOf, ButtonsAndWheelsWithoutAMessageGiveNoRecord) {
  // These events go straight to the translating function, with no dialog or widget, so one point
  // serves as both local and global position.
  const QPointF at(3, 4);
  QMouseEvent middle(QEvent::MouseButtonPress, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
  EXPECT_FALSE(OwnerInputOf(middle).has_value());
  QMouseEvent rightDouble(QEvent::MouseButtonDblClick, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  ASSERT_TRUE(OwnerInputOf(rightDouble).has_value());
  EXPECT_EQ(OwnerInputOf(rightDouble)->kind, OwnerInputKind::RButtonDblClk);
  QWheelEvent sideways(at, at, QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  EXPECT_FALSE(OwnerInputOf(sideways).has_value());
  // A platform that turns Shift + wheel sideways still gives the step.
  QWheelEvent shifted(at, at, QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
  // Here x = -120 with Shift becomes wheelDelta -120, while x = 120 without Shift gave no record
  // above.
  ASSERT_TRUE(OwnerInputOf(shifted).has_value());
  EXPECT_EQ(OwnerInputOf(shifted)->wheelDelta, -120);
  // Backtab is the separate key code Qt reports for Shift + Tab, so it has to be listed beside
  // Tab.
  for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    EXPECT_FALSE(OwnerInputOf(press).has_value()) << key;
  }
  struct Key {
    int qt, vk;
  };
  // Digits and capital letters have the same value in both code sets, such as 0x39 for 9; arrows,
  // Delete and F12 have other values in Qt and need a real mapping.
  for (const Key k : {Key{Qt::Key_Left, 0x25}, Key{Qt::Key_Up, 0x26}, Key{Qt::Key_Down, 0x28}, Key{Qt::Key_Delete, 0x2E},
                      Key{Qt::Key_9, 0x39}, Key{Qt::Key_Z, 0x5A}, Key{Qt::Key_F12, 0x7B}})
    EXPECT_EQ(platform::qt::VirtualKeyOf(k.qt), k.vk) << k.qt;
}

}  // namespace
