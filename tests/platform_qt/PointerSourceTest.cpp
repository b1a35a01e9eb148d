// The display's pointer as the dialog model sees it: in the dialog's client pixels while the
// pointer is over the dialog's window or a control in it, none elsewhere or once the display
// has gone.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include <memory>
#include <optional>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PointerPosition.h"

namespace {

using namespace platform::ui;
using platform::qt::QtDialogHost;

constexpr int kAllControls = 9000;

bool Same(const std::optional<PointerPoint>& a, const QPoint& b) { return a && a->x == b.x() && a->y == b.y(); }

class PointerSource : public ::testing::Test {
 protected:
  void Show(QtDialogHost& host, Dialog& dialog) {
    dialog.SetLanguage(DialogLanguage::English);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    host.Sync(dialog);
    QWidget* window = host.WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  platform::qt::QtUiLoop loop_;
};

TEST_F(PointerSource, ClientPixelsOverTheWindowAndItsControlsNoneElsewhere) {
  QtDialogHost host;
  Dialog dialog(loop_, kAllControls);
  Show(host, dialog);
  QWidget* window = host.WindowOf(dialog);
  QWidget* ok = host.WidgetOf(dialog.GetDlgItem(IDOK));
  ASSERT_NE(ok, nullptr);
  const QPoint okCentre = ok->mapTo(window, ok->rect().center());
  for (const QPoint at : {QPoint(3, 4), okCentre}) {
    QCursor::setPos(window->mapToGlobal(at));
    EXPECT_TRUE(qt_test::PumpUntil([&] { return Same(GetPointerIn(dialog), at); }, 2000))
        << at.x() << "," << at.y();
  }
  // Beyond the window, and over it once it is hidden.
  QCursor::setPos(window->mapToGlobal(QPoint(window->width() + 40, window->height() + 40)));
  EXPECT_TRUE(qt_test::PumpUntil([&] { return !GetPointerIn(dialog); }, 2000));
  QCursor::setPos(window->mapToGlobal(QPoint(3, 4)));
  ASSERT_TRUE(qt_test::PumpUntil([&] { return GetPointerIn(dialog).has_value(); }, 2000));
  dialog.ShowWindow(SW_HIDE);
  host.Sync(dialog);
  EXPECT_FALSE(GetPointerIn(dialog));
}

TEST_F(PointerSource, ADisplayThatGoesTakesOnlyItsOwnSource) {
  auto first = std::make_unique<QtDialogHost>();
  QtDialogHost second;  // the one the program uses now
  Dialog dialog(loop_, kAllControls);
  Show(second, dialog);
  QWidget* window = second.WindowOf(dialog);
  QCursor::setPos(window->mapToGlobal(QPoint(5, 6)));
  ASSERT_TRUE(qt_test::PumpUntil([&] { return Same(GetPointerIn(dialog), QPoint(5, 6)); }, 2000));
  first.reset();
  EXPECT_TRUE(Same(GetPointerIn(dialog), QPoint(5, 6)));
  dialog.DestroyWindow();
}

TEST_F(PointerSource, AGoneDisplayLeavesNoSource) {
  Dialog dialog(loop_, kAllControls);
  {
    QtDialogHost host;
    ASSERT_TRUE(dialog.Create());
  }
  // The display went: the model asks no dead source.
  EXPECT_FALSE(GetPointerIn(dialog));
  dialog.DestroyWindow();
}

}  // namespace
