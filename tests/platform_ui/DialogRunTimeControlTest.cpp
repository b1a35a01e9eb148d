#include <gtest/gtest.h>

#include "DialogFixture.h"

namespace {

using namespace dialog_test;

ControlTemplate CheckBox(int id, const char16_t* text) {
  ControlTemplate box;
  box.id = id;
  box.kind = ControlKind::CheckBox;
  box.text = text;
  box.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  return box;
}

// Pages that make rows of boxes at run time: the boxes are controls like the template's, found
// by id, placed where asked and clicked like the others.
TEST(DialogRunTimeControls, AMadeBoxIsFoundPlacedAndClickable) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  const size_t before = dialog.GetControls().size();

  DialogControl* box = dialog.CreateDlgItem(CheckBox(1098, u"H1"), UiRect{10, 20, 60, 36});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(dialog.GetDlgItem(1098), box);
  EXPECT_EQ(box->GetRect(), (UiRect{10, 20, 60, 36}));
  EXPECT_EQ(dialog.GetControls().size(), before + 1);
  EXPECT_EQ(dialog.GetControls().back(), box);

  dialog.log.clear();
  ASSERT_TRUE(DialogInput(dialog).Click(1098));
  EXPECT_EQ(dialog.IsDlgButtonChecked(1098), BST_CHECKED);
  // The focus moves to the box first (the field that had it is told), then the click.
  ASSERT_FALSE(dialog.log.empty());
  EXPECT_EQ(dialog.log.back(), "BN_CLICKED 1098");
  EXPECT_EQ(dialog.GetFocus(), box);
}

TEST(DialogRunTimeControls, ATakenIdOrAMissingWindowMakesNothing) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  EXPECT_EQ(dialog.CreateDlgItem(CheckBox(1098, u"H1"), UiRect{0, 0, 10, 10}), nullptr);  // no window yet
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.CreateDlgItem(CheckBox(IDC_HEATER, u"again"), UiRect{0, 0, 10, 10}), nullptr);
  // Unaddressed statics may repeat.
  ControlTemplate label;
  label.kind = ControlKind::Static;
  label.style = WS_CHILD | WS_VISIBLE;
  EXPECT_NE(dialog.CreateDlgItem(label, UiRect{0, 0, 10, 10}), nullptr);
  EXPECT_NE(dialog.CreateDlgItem(label, UiRect{0, 10, 10, 20}), nullptr);
}

}  // namespace
