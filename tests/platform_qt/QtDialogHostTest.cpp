/*
 * Runs model dialogs through the Qt host and checks both directions: that widgets match the
 * model's rectangles, text and visibility, and that clicks and keys on the widgets change the
 * model. Tests without a modal run create and show the dialog, sync the host, then look widgets up
 * by their model control. Modal tests block in DoModal, so their input comes from a timer that
 * fires inside that run. The skin switch is a global flag, raised just around Create and lowered
 * again so that later dialogs are skinned.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <memory>

#include "QtTestSupport.h"
#include "platform/qt/ControlSkin.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogResources.h"

namespace {

using namespace platform::ui;
using platform::qt::QtDialogHost;

constexpr int kAllControls = 9000;

// Built from a corner and a size, because QRect's own right and bottom edges are inclusive: {12,
// 14, 72, 30} becomes 60 by 16 at (12, 14).
QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Acts as the operator once the dialog's window shows, from inside its modal run.
class OnceShown {
 public:
  // The host and dialog are held by reference and must outlive this object, while act is copied.
  // The timer is a member, so destroying the object also ends the connection that captures this.
  OnceShown(QtDialogHost& host, const Dialog& dialog, std::function<void()> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, &host, &dialog, act] {
      QWidget* window = host.WindowOf(dialog);
      // The timer starts before DoModal has made the window, so early ticks find none and wait for
      // the next one.
      if (window == nullptr || !window->isVisible()) return;
      // Stopped before acting, since act may process events or end the dialog, and another tick
      // must not run it again.
      timer_.stop();
      act();
    });
    timer_.start(5);
  }

 private:
  QTimer timer_;
};

// The parameter is the dialog's language. Each test makes its dialog as a local, so it goes before
// host and loop do.
class DialogDisplay : public ::testing::TestWithParam<DialogLanguage> {
 protected:
  platform::qt::QtUiLoop loop;
  QtDialogHost host;
};

TEST_P(DialogDisplay, EveryControlShowsAtItsRectangleOnTheSkinnedGround) {
  Dialog dialog(loop, kAllControls);
  dialog.SetLanguage(GetParam());
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  host.Sync(dialog);
  QWidget* window = host.WindowOf(dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // Just the size is compared; the window's position on the screen is not checked.
  EXPECT_EQ(window->size(), ToQRect(dialog.GetWindowRect()).size());
  EXPECT_EQ(window->windowTitle(), QString::fromStdU16String(dialog.GetWindowText()));
  EXPECT_EQ(platform::qt::AppliedSkinProc(*window), platform::qt::SkinProc::Dialog);
  for (DialogControl* control : dialog.GetControls()) {
    QWidget* widget = host.WidgetOf(control);
    ASSERT_NE(widget, nullptr) << control->GetDlgCtrlID();
    EXPECT_EQ(widget->geometry(), ToQRect(control->GetRect())) << control->GetDlgCtrlID();
    EXPECT_EQ(widget->isVisible(), control->IsWindowVisible()) << control->GetDlgCtrlID();
  }
  // Push buttons took the skin's height, and the model knows it.
  EXPECT_EQ(dialog.GetDlgItem(IDOK)->GetRect().Height(), 24);
  // Samples one pixel in from the bottom left corner, where the dialog's ground should show.
  EXPECT_EQ(qt_test::Rgb(qt_test::Grab(*window), 1, window->height() - 2), 0xF7F5F6u);
  dialog.DestroyWindow();
  // The host gives up the window as part of DestroyWindow, with no further Sync.
  EXPECT_EQ(host.WindowOf(dialog), nullptr);
}

TEST_P(DialogDisplay, WithoutTheSkinControlsLieWhereTheirDialogUnitsPutThem) {
  g_skinSuppressed = true;
  Dialog dialog(loop, kAllControls);
  dialog.SetLanguage(GetParam());
  ASSERT_TRUE(dialog.Create());
  g_skinSuppressed = false;
  // The same template in the same language supplies the expected rectangles in dialog units, which
  // are then scaled by this dialog's own base units.
  const auto layout = LoadDialogTemplate(kAllControls, GetParam());
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(platform::qt::AppliedSkinProc(*host.WindowOf(dialog)), platform::qt::SkinProc::None);
  int compared = 0;
  for (const ControlTemplate& entry : layout->controls) {
    const DialogControl* control = dialog.GetDlgItem(entry.id);
    if (control == nullptr || entry.kind == ControlKind::ComboBox || entry.kind == ControlKind::Spin ||
        entry.kind == ControlKind::Edit)
      continue;  // combos show their field only; spins sit on their buddies
    EXPECT_EQ(host.WidgetOf(control)->geometry(), ToQRect(DialogUnitsToPixels(entry.rect, dialog.GetBaseUnits())))
        << entry.id;
    ++compared;
  }
  // Guards against a loop that skips nearly everything and so passes without comparing.
  EXPECT_GT(compared, 15);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogDisplay, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "English" : "Chinese"; });

TEST(DialogDisplayInput, OperatorInputReachesTheDialogAndOkEndsTheModalRun) {
  platform::qt::QtUiLoop loop;
  QtDialogHost host;
  Dialog dialog(loop, kAllControls);
  dialog.SetLanguage(DialogLanguage::English);
  std::u16string typed;
  // The starting values differ from the expected results, so a step that never ran cannot pass.
  // The lambda stores what it reads, because the checks come after the modal run has ended.
  int heater = -1;
  int align = -2;
  OnceShown operatorHand(host, dialog, [&] {
    auto* name = qobject_cast<QLineEdit*>(host.WidgetOf(dialog.GetDlgItem(1001)));
    auto* check = qobject_cast<QCheckBox*>(host.WidgetOf(dialog.GetDlgItem(1003)));
    auto* combo = qobject_cast<QComboBox*>(host.WidgetOf(dialog.GetDlgItem(1020)));
    ASSERT_TRUE(name && check && combo);
    QTest::keyClicks(name, QStringLiteral("Job 7"));
    typed = dialog.GetDlgItemText(1001);
    QTest::mouseClick(check, Qt::LeftButton);
    heater = dialog.IsDlgButtonChecked(1003);
    // Emits the signal Qt sends when a user picks an item, without opening the list. It does not
    // move the combo's own index, so the 2 read back from the model comes from the signal's
    // argument.
    emit combo->activated(2);
    align = dialog.GetDlgItemAs<ComboBoxControl>(1020)->GetCurSel();
    // Must come last, as it ends the modal run.
    QTest::mouseClick(host.WidgetOf(dialog.GetDlgItem(IDOK)), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(typed, u"Job 7");
  EXPECT_EQ(heater, BST_CHECKED);
  EXPECT_EQ(align, 2);
}

TEST(DialogDisplayInput, EscapeCancelsAndTheCloseBoxAsksTheDialog) {
  platform::qt::QtUiLoop loop;
  QtDialogHost host;
  Dialog dialog(loop, kAllControls);
  {
    OnceShown escape(host, dialog, [&] { QTest::keyClick(host.WindowOf(dialog), Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  {
    // Closes through the window handle, the route a close request from the desktop takes, instead
    // of calling into the dialog.
    OnceShown close(host, dialog, [&] { host.WindowOf(dialog)->windowHandle()->close(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // WM_CLOSE of a dialog is its Cancel
  }
}

TEST(DialogDisplayInput, ADialogThatDestroysItsWindowFromItsOwnButtonIsSafe) {
  struct ClosingDialog : Dialog {
    using Dialog::Dialog;
    // Destroys the window while the button's click is still being handled.
    void OnOK() override { DestroyWindow(); }
  };
  platform::qt::QtUiLoop loop;
  QtDialogHost host;
  ClosingDialog dialog(loop, kAllControls);
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  host.Sync(dialog);
  // QPointer turns null when the widget is deleted, so the deletion can be observed without
  // holding a dangling pointer.
  QPointer<QWidget> window = host.WindowOf(dialog);
  QTest::mouseClick(host.WidgetOf(dialog.GetDlgItem(IDOK)), Qt::LeftButton);
  EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
  EXPECT_EQ(host.WindowOf(dialog), nullptr);
  // The model and the host let go at once, but the widget itself may be deleted later from the
  // event loop, so events are pumped until it is gone.
  ASSERT_TRUE(qt_test::PumpUntil([&] { return window.isNull(); }));
}

}  // namespace

namespace {

// A box made after the window shows gets its widget at the next sync, where the model put it,
// and a click on it reaches the model.
TEST(DialogDisplayRunTime, AControlMadeAfterTheWindowShowsIsShownAndClickable) {
  platform::qt::QtUiLoop loop;
  QtDialogHost host;
  g_skinSuppressed = true;  // plain look: the widget keeps the model's rectangle
  Dialog dialog(loop, kAllControls);
  ASSERT_TRUE(dialog.Create());
  g_skinSuppressed = false;
  dialog.ShowWindow(SW_SHOW);
  host.Sync(dialog);

  ControlTemplate box;
  box.id = 1098;
  box.kind = ControlKind::CheckBox;
  box.text = u"H1";
  box.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  DialogControl* made = dialog.CreateDlgItem(box, UiRect{12, 14, 72, 30});
  ASSERT_NE(made, nullptr);
  // The first sync ran before the box existed; this one gives it a widget.
  host.Sync(dialog);
  auto* widget = qobject_cast<QCheckBox*>(host.WidgetOf(made));
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->geometry(), QRect(12, 14, 60, 16));
  EXPECT_EQ(widget->text(), QString("H1"));

  // Clicks near the left edge, where the check mark is drawn, because the middle of the widget may
  // lie beyond so short a text.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
  QCoreApplication::processEvents();
  // BS_AUTOCHECKBOX makes the box toggle itself, so no click handler is needed for the state to
  // change.
  EXPECT_EQ(dialog.IsDlgButtonChecked(1098), BST_CHECKED);
  dialog.DestroyWindow();
}

}  // namespace
