// The tab sheet: pages made per tab, full-width labels, page switching by code and by click, the
// page rectangle for each tab placement and in fill mode, and the width conversion.
#include "shell/TabSheet.h"
#include "tests/shell/BuildingBlocksFixture.h"

namespace blocks_test {
namespace {

// Exercises the tab sheet on a real tab control inside a dialog, with two page dialogs. The sheet
// attaches to the control, AddPages hands it the pages, and the tests then switch by SetCurPage or
// by a simulated click. Visibility, page rectangles and the count of selection notices show the
// result. The width conversion that the labels rely on is tested at the end without any window.
class TabSheetTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    dialog = MakeDialog();
    // Counts the selection notices that reach the dialog itself, which shows that the sheet does
    // not keep them from its owner.
    dialog->AddMessageMap({ON_NOTIFY(TCN_SELCHANGE, IDC_PAGES, [this](NotifyHeader*, intptr_t*) { ++selChanges; })});
    ASSERT_TRUE(sheet.SubclassDlgItem(IDC_PAGES, dialog.get()));
  }
  void AddPages() {
    EXPECT_EQ(sheet.AddPage(u"Move test", &first, kBlocksPage), 1);
    EXPECT_EQ(sheet.AddPage(u"移动测试", &second, kBlocksPage), 1);
  }
  TabControl& Tab() { return *sheet.GetControl(); }

  std::unique_ptr<PlainDialog> dialog;
  // The pages are declared before the sheet, so they outlive it on destruction.
  PlainDialog first{loop, kBlocksPage};
  PlainDialog second{loop, kBlocksPage};
  CTabSheet sheet;
  int selChanges = 0;
};

TEST_F(TabSheetTest, LabelsBecomeFullWidthAndTheFirstPageShows) {
  AddPages();
  // Printable ASCII moves up by 0xFEE0, so M, U+004D, becomes U+FF2D. The space is a case of its
  // own and becomes U+3000.
  EXPECT_EQ(sheet.GetLabel(0), u"Ｍｏｖｅ\u3000ｔｅｓｔ");
  EXPECT_EQ(Tab().GetItem(0).text, u"Ｍｏｖｅ\u3000ｔｅｓｔ");
  EXPECT_EQ(sheet.GetLabel(1), u"移动测试");
  // The test never creates the page windows, so a handle here means that AddPage did, with the
  // dialog and not the tab control as parent.
  EXPECT_NE(first.GetSafeHwnd(), 0u);
  EXPECT_EQ(first.GetParent(), dialog.get());
  EXPECT_TRUE(first.IsWindowVisible());
  EXPECT_FALSE(second.IsWindowVisible());
  EXPECT_EQ(sheet.GetPageFlag(1), 1);
  EXPECT_NE(Tab().GetStyle() & TCS_OWNERDRAWFIXED, 0u);
}

TEST_F(TabSheetTest, SetCurPageSwitchesAndReturnsThePrevious) {
  AddPages();
  EXPECT_EQ(sheet.SetCurPage(0), 0) << "the current page";
  EXPECT_TRUE(first.IsWindowVisible());
  // With two pages only 0 and 1 are valid. Both refused calls must leave page 0 current, so the
  // next switch returns 0 as the previous page.
  EXPECT_EQ(sheet.SetCurPage(2), -1) << "the page count";
  EXPECT_EQ(sheet.SetCurPage(-1), -1);
  EXPECT_EQ(sheet.GetCurPage(), 0);
  EXPECT_EQ(sheet.SetCurPage(1), 0);
  EXPECT_FALSE(first.IsWindowVisible());
  EXPECT_TRUE(second.IsWindowVisible());
  EXPECT_EQ(Tab().GetCurSel(), 1);
  EXPECT_EQ(selChanges, 0) << "code sends no notification";
}

TEST_F(TabSheetTest, AClickShowsItsPageAndTheOwnerHearsOfIt) {
  AddPages();
  DialogInput input(*dialog);
  // Selects the way a user would, so the page switches and the owner is notified, unlike with
  // SetCurPage.
  ASSERT_TRUE(input.SelectItem(IDC_PAGES, 1));
  EXPECT_EQ(sheet.GetCurPage(), 1);
  EXPECT_TRUE(second.IsWindowVisible());
  EXPECT_FALSE(first.IsWindowVisible());
  EXPECT_EQ(selChanges, 1);
  ASSERT_TRUE(input.SelectItem(IDC_PAGES, 0));
  EXPECT_TRUE(first.IsWindowVisible());
  EXPECT_FALSE(second.IsWindowVisible());
  EXPECT_EQ(selChanges, 2);
}

TEST_F(TabSheetTest, PagesLieBesideTheTabsOrCoverTheControlInFillMode) {
  struct Case {
    const char* name;
    uint32_t style;
    int fill;
  };
  for (const Case& c : {Case{"top", 0, 0}, Case{"bottom", TCS_BOTTOM, 0}, Case{"left", TCS_VERTICAL, 0},
                        Case{"right", TCS_VERTICAL | TCS_RIGHT, 0}, Case{"fill", 0, 1}}) {
    // The first argument clears all placement bits, so no case inherits the style of the one
    // before it.
    Tab().ModifyStyle(TCS_BOTTOM | TCS_VERTICAL | TCS_RIGHT, c.style);
    // The pages are added once, under the first style. Later cases therefore test that existing
    // pages move when the style or fill mode changes.
    if (sheet.GetPageCount() == 0) AddPages();
    sheet.SetPagesFillClient(c.fill);
    const UiRect k = Tab().GetRect();
    UiRect t = Tab().GetItemRect(0);
    // The tab's rectangle is relative to the control; shifting it by the control's origin puts it
    // in the same coordinates as the pages.
    t = UiRect{t.left + k.left, t.top + k.top, t.right + k.left, t.bottom + k.top};
    for (PlainDialog* page : {&first, &second}) {
      const UiRect p = page->GetWindowRect();
      SCOPED_TRACE(c.name);
      if (c.fill != 0) {
        EXPECT_EQ(p, k);
        continue;
      }
      // The display area: 2 pixels in from the tabs' side and the control's start, 3 from its end.
      const bool vertical = (c.style & TCS_VERTICAL) != 0;
      const bool far = (c.style & TCS_BOTTOM) != 0;  // TCS_RIGHT is the same bit
      // Only the edge facing the tabs is measured from the tab; the others come from the control.
      // With tabs on the left, the page starts at t.right + 2 and ends at k.right - 3.
      EXPECT_EQ(p.left, vertical && !far ? t.right + 2 : k.left + 2);
      EXPECT_EQ(p.right, vertical && far ? t.left - 3 : k.right - 3);
      EXPECT_EQ(p.top, !vertical && !far ? t.bottom + 2 : k.top + 2);
      EXPECT_EQ(p.bottom, !vertical && far ? t.top - 3 : k.bottom - 3);
      EXPECT_GT(p.Width(), 0);
      EXPECT_GT(p.Height(), 0);
    }
  }
}

TEST_F(TabSheetTest, RemovingPagesLeavesTheirWindows) {
  AddPages();
  sheet.RemoveAllPages();
  EXPECT_EQ(sheet.GetPageCount(), 0);
  EXPECT_EQ(Tab().GetItemCount(), 0);
  EXPECT_NE(first.GetSafeHwnd(), 0u);
  // An index without a page gives flag 0, not an error.
  EXPECT_EQ(sheet.GetPageFlag(0), 0);
}

TEST(HalfWidthTextTest, ConvertsBothWays) {
  struct Case {
    std::u16string text;
    int flag;
    std::u16string converted;
  };
  // Flag 1 narrows and flag 0 widens. Chinese characters have no other width and pass unchanged
  // both ways, also when mixed with ASCII.
  for (const Case& c : {Case{u"ＡＢ１\u3000", 1, u"AB1 "}, Case{u"AB1 ", 0, u"ＡＢ１\u3000"},
                        Case{u"～！", 1, u"~!"}, Case{u"移动 test", 0, u"移动\u3000ｔｅｓｔ"},
                        Case{u"移动", 1, u"移动"}, Case{u"", 0, u""}, Case{u"", 1, u""}}) {
    EXPECT_EQ(ToHalfWidthText(c.text, c.flag), c.converted);
  }
}

}  // namespace
}  // namespace blocks_test
