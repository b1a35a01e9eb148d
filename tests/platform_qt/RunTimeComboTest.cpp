// A drop-down combo made after its dialog shows: its rectangle, like a template's, includes the
// list, but the widget shows only the field, as high as the same dialog's template combo.
#include <gtest/gtest.h>

#include <QComboBox>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"

namespace {

using namespace platform::ui;
using platform::qt::QtDialogHost;

constexpr int kAllControls = 9000;
constexpr int kTemplateDropList = 1020;

class RunTimeCombo : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { g_skinSuppressed = false; }
};

TEST_P(RunTimeCombo, ADropDownListMadeLateShowsItsFieldOnly) {
  platform::qt::QtUiLoop loop;
  QtDialogHost host;
  g_skinSuppressed = !GetParam();
  Dialog dialog(loop, kAllControls);
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  host.Sync(dialog);

  ControlTemplate box;
  box.id = 2000;
  box.kind = ControlKind::ComboBox;
  box.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  box.items = {u"None", u"S1"};
  DialogControl* made = dialog.CreateDlgItem(box, UiRect{10, 200, 110, 400});
  ASSERT_NE(made, nullptr);
  host.Sync(dialog);
  QWidget* widget = host.WidgetOf(made);
  QWidget* templateWidget = host.WidgetOf(dialog.GetDlgItem(kTemplateDropList));
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(templateWidget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->height(), templateWidget->height());
  EXPECT_EQ(widget->geometry().topLeft(), QPoint(10, 200));
  // The model knows the shown field, and the next sync keeps it.
  EXPECT_EQ(made->GetRect().Height(), widget->height());
  host.Sync(dialog);
  qt_test::Pump(20);
  EXPECT_EQ(host.WidgetOf(made)->height(), templateWidget->height());
  dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(PlainAndSkinned, RunTimeCombo, ::testing::Bool());

}  // namespace
