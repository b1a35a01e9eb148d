/*
 * Drives the kit's window from both sides and checks that widgets and model agree. Input on a
 * widget must reach the model as notifications in a fixed order, and changes made to the model
 * must show in the widgets. That second direction takes effect when events are run, so tests call
 * Settle() or PumpUntil() before they look at a widget. Many tests clear seen right before the
 * step they examine, so that earlier notifications do not count.
 */
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <functional>

#include "KitFixture.h"
#include "platform/qt/KitLayout.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiOption.h"

namespace kit_test {
namespace {

// Visits a control before its children and goes down the whole tree; a null control ends the
// branch.
void ForEachControl(UiControl* control, const std::function<void(UiControl&)>& visit) {
  if (control == nullptr) return;
  visit(*control);
  for (size_t i = 0; i < control->GetChildCount(); ++i) ForEachControl(control->GetChildAt(i), visit);
}

// A UiRect holds edges and a QRect is built from a size: {0, 40, 75, 110} becomes 75 x 70 at (0,
// 40).
QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

TEST_F(KitWindowFixture, EveryShownControlLiesAtItsModelRectangle) {
  QWidget& window = kit->Window();
  EXPECT_EQ(window.size(), QSize(1280, 800));  // the skin's size
  EXPECT_EQ(qt_test::Grab(window).size(), QSize(1280, 800));
  int checked = 0;
  ForEachControl(model.GetRoot(), [&](UiControl& control) {
    QWidget* widget = kit->WidgetOf(&control);
    // The root is skipped, as are controls for which the kit has no widget.
    if (&control == model.GetRoot() || widget == nullptr) return;
    // isVisibleTo asks whether the widget would show if the window did, which also takes hidden
    // parents into account.
    EXPECT_EQ(widget->isVisibleTo(&window), platform::qt::IsShown(control)) << platform::Utf16ToUtf8(control.GetName());
    if (!platform::qt::IsShown(control)) return;
    // Widgets may be nested, so the position is converted to window coordinates, which the model
    // uses.
    const QRect placed(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    EXPECT_EQ(placed, ToQRect(control.GetPos())) << platform::Utf16ToUtf8(control.GetName());
    ++checked;
  });
  // Guards against a pass in which nearly all controls were skipped by the returns above.
  EXPECT_GT(checked, 60);
}

TEST_F(KitWindowFixture, LayoutStacksFixedAndSharedSizesAsTheKitDoes) {
  EXPECT_EQ(Control(u"caption_bar")->GetPos(), (UiRect{0, 0, 1280, 40}));
  EXPECT_EQ(Control(u"toolbar")->GetPos(), (UiRect{0, 40, 1280, 110}));
  // The shared area gets what the fixed bars leave of 800: 800 - 40 - 70 - 30 = 660, from 110 to
  // 770.
  EXPECT_EQ(Control(u"h_total")->GetPos(), (UiRect{0, 110, 1280, 770}));
  EXPECT_EQ(Control(u"status")->GetPos(), (UiRect{0, 770, 1280, 800}));
  // 17 toolbar controls share 1280 pixels: 75 each, the last one takes the remainder.
  EXPECT_EQ(Control(u"Toolbar_StartPrint")->GetPos(), (UiRect{0, 40, 75, 110}));
  // 1280 / 17 is 75 with a remainder of 5. Sixteen controls take 16 x 75 = 1200, so the last
  // starts there and is 80 wide.
  EXPECT_EQ(Control(u"wendu_config")->GetPos(), (UiRect{1200, 40, 1280, 110}));
  // Only the selected page of a tab layout shows.
  EXPECT_TRUE(platform::qt::IsShown(*Control(u"settings_page")));
  EXPECT_FALSE(platform::qt::IsShown(*Control(u"info_page")));
  EXPECT_FALSE(platform::qt::IsShown(*Control(u"persent_btn")));  // visible="false"
}

// Focus arrives before the press, and click comes last, after the release. The whole list is
// compared, so an additional notification fails the test too.
TEST_F(KitWindowFixture, ClickOnAButtonReachesTheModel) {
  QTest::mouseClick(Widget(u"Toolbar_StartPrint"), Qt::LeftButton);
  const std::vector<Seen> expected = {{"setfocus", u"Toolbar_StartPrint"},
                                      {"mousedown", u"Toolbar_StartPrint"},
                                      {"mouseup", u"Toolbar_StartPrint"},
                                      {"click", u"Toolbar_StartPrint"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(KitWindowFixture, DisabledButtonIgnoresClicks) {
  Control(u"Toolbar_Pause")->SetEnabled(false);
  // The widget learns of the change when events run; clicked before that, it might still be
  // enabled.
  Settle();
  EXPECT_FALSE(Widget(u"Toolbar_Pause")->isEnabled());
  QTest::mouseClick(Widget(u"Toolbar_Pause"), Qt::LeftButton);
  // The button may not appear as a sender at all, neither with a click nor with a focus or mouse
  // notification.
  for (const Seen& s : seen) EXPECT_NE(s.sender, u"Toolbar_Pause") << s.type;
}

// Selecting one option of the group clears the other. selectchanged is sent between mouseup and
// click, so a click handler already finds the new selection.
TEST_F(KitWindowFixture, OptionOfAGroupTurnsOnAndTheOtherOff) {
  QTest::mouseClick(Widget(u"m_print_speed_low"), Qt::LeftButton);
  EXPECT_TRUE(static_cast<UiOption*>(Control(u"m_print_speed_low"))->IsSelected());
  EXPECT_FALSE(static_cast<UiOption*>(Control(u"m_print_speed_high"))->IsSelected());
  const std::vector<std::string> types = {"setfocus", "mousedown", "mouseup", "selectchanged", "click"};
  EXPECT_EQ(Types(), types);
}

TEST_F(KitWindowFixture, ModelChangesAreFollowed) {
  UiControl* toolbar = Control(u"toolbar");
  auto added = std::make_shared<UiControl>("ButtonUI");
  added->SetAttribute(u"name", u"Toolbar_Extra");
  added->SetAttribute(u"width", u"40");
  // No Settle() yet: the added and the hidden control are both picked up in the same pass below.
  toolbar->AddChild(added);
  Control(u"Toolbar_RemoveJob")->SetVisible(false);
  Settle();
  QWidget* extra = kit->WidgetOf(added.get());
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->isVisible());
  EXPECT_EQ(QRect(extra->mapTo(&kit->Window(), QPoint(0, 0)), extra->size()), ToQRect(added->GetPos()));
  // The width set in the skin attribute wins over the equal share that the toolbar's other
  // controls get.
  EXPECT_EQ(added->GetPos().Width(), 40);
  EXPECT_FALSE(Widget(u"Toolbar_RemoveJob")->isVisible());

  // A QPointer turns null when its widget is deleted, so it can be checked where a raw pointer
  // would dangle.
  QPointer<QWidget> gone = extra;
  // The test still holds the control in added, so the widget has to go because the control left
  // the tree, not because it was destroyed.
  toolbar->RemoveChild(added.get());
  Settle();
  EXPECT_TRUE(gone.isNull());
}

TEST_F(KitWindowFixture, PickedComboItemIsAnItemSelect) {
  auto* combo = model.Find<UiCombo>(u"m_print_direction");
  combo->AddItem(u"Left");
  combo->AddItem(u"Right");
  combo->SelectItem(0);
  Settle();
  auto* widget = qobject_cast<QComboBox*>(Widget(u"m_print_direction"));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->count(), 2);
  EXPECT_EQ(widget->currentText(), QStringLiteral("Left"));
  // Filling the combo and selecting an item above may have sent notifications of their own.
  seen.clear();
  emit widget->activated(1);  // what the popup sends when the operator picks an item
  // Holds right after the signal, without Settle(): input goes to the model directly.
  EXPECT_EQ(combo->GetCurSel(), 1);
  ASSERT_FALSE(seen.empty());
  // wParam carries the index of the picked item.
  EXPECT_EQ(seen.back(), (Seen{"itemselect", u"m_print_direction", 1}));
}

// The adapter box is given a text ("Mac") while none of its items is selected: it shows that text
// in the colour of a value, and the item once one is selected.
TEST_F(KitWindowFixture, ComboWithNoItemSelectedShowsItsOwnText) {
  auto* combo = model.Find<UiCombo>(u"m_print_direction");
  combo->AddItem(u"0");
  combo->AddItem(u"1");
  combo->SetText(u"Mac");
  Settle();
  auto* widget = qobject_cast<QComboBox*>(Widget(u"m_print_direction"));
  ASSERT_NE(widget, nullptr);
  // With no current item Qt shows the placeholder, which is where the control's own text goes.
  EXPECT_EQ(widget->currentIndex(), -1);
  EXPECT_EQ(widget->placeholderText(), QStringLiteral("Mac"));
  // Qt normally draws a placeholder paler than a value, so the two palette colours have to be made
  // equal.
  EXPECT_EQ(widget->palette().color(QPalette::Active, QPalette::PlaceholderText),
            widget->palette().color(QPalette::Active, QPalette::Text));
  combo->SelectItem(1);
  Settle();
  EXPECT_EQ(widget->currentText(), QStringLiteral("1"));
}

TEST_F(KitWindowFixture, TypingAndLeavingAFieldReachTheModel) {
  auto* trim = qobject_cast<QLineEdit*>(Widget(u"trim"));
  ASSERT_NE(trim, nullptr);
  // Focus is set before typing, and the notification it causes is cleared again below.
  trim->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(trim, QStringLiteral("12.5"));
  // The model's text follows each key as it is typed; the field need not lose focus first.
  EXPECT_EQ(Control(u"trim")->GetText(), u"12.5");
  seen.clear();
  QTest::keyClick(trim, Qt::Key_Tab);  // the tab order follows the skin
  EXPECT_EQ(QApplication::focusWidget(), Widget(u"adjusted_two_way"));
  // The field that is left reports before the one that is entered.
  const std::vector<Seen> expected = {{"killfocus", u"trim"}, {"setfocus", u"adjusted_two_way"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(model.GetFocus(), Control(u"adjusted_two_way"));
}

TEST_F(KitWindowFixture, ReportListShowsRowsAndTurnsClicksIntoNotifications) {
  auto* list = model.Find<UiList>(u"task_list");
  for (const char16_t* name : {u"a.prn", u"b.prn", u"c.prn"}) {
    auto row = std::make_shared<UiListRow>();
    // Column 0 holds the check box, so the name goes into column 1.
    row->SetText(1, name);
    list->Add(row);
  }
  list->GetItemAt(2)->SetCheck(true);
  Settle();
  auto* tree = qobject_cast<QTreeWidget*>(Widget(u"task_list"));
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->columnCount(), 13);
  EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Name"));
  EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("b.prn"));
  EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::Checked);
  EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);

  // 20 pixels into the second column, so that the click selects the row and does not hit the check
  // box. The point is in viewport coordinates, where the mouse events are sent.
  const QPoint second(tree->columnWidth(0) + 20, tree->visualItemRect(tree->topLevelItem(1)).center().y());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"itemselect", u"task_list", 1}), seen.end());

  seen.clear();
  tree->topLevelItem(0)->setCheckState(0, Qt::Checked);  // the operator ticks the box
  EXPECT_TRUE(list->GetItemAt(0)->GetCheck());
  // Exactly one notification: writing the tick into the model must not echo back as another.
  ASSERT_EQ(Types(), std::vector<std::string>{"itemcheck"});

  seen.clear();
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, second);
  // The sender is the row, which was given no name.
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"dbclick", u""}), seen.end());

  seen.clear();
  // The middle of the first header section, whose click stands for the control task_list_check.
  const int checkAll = tree->header()->sectionViewportPosition(0) + tree->header()->sectionSize(0) / 2;
  QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {}, QPoint(checkAll, tree->header()->height() / 2));
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"click", u"task_list_check"}), seen.end());
  EXPECT_TRUE(list->GetHeaderItem(0)->IsSelected());
}

// Column widths stored for another screen never cut a heading or a cell: a column is widened to
// what it shows, a wide one keeps its width, and the widening follows new rows.
TEST_F(KitWindowFixture, ReportListColumnsAreAtLeastAsWideAsTheirContents) {
  auto* list = model.Find<UiList>(u"task_list");
  auto row = std::make_shared<UiListRow>();
  row->SetText(1, u"a.prn");
  row->SetText(2, u"1234.56 x 7890.12");
  list->Add(row);
  // 160 is more than the short name needs and must be kept, while the 20 of the next column cannot
  // show its cell.
  list->GetHeaderItem(1)->SetFixedWidth(160);
  list->GetHeaderItem(2)->SetFixedWidth(20);
  Settle();
  auto* tree = qobject_cast<QTreeWidget*>(Widget(u"task_list"));
  ASSERT_NE(tree, nullptr);
  const QFontMetrics metrics = tree->fontMetrics();
  EXPECT_EQ(tree->header()->sectionSize(1), 160);
  // Strictly greater, because a cell needs some margin besides its text.
  EXPECT_GT(tree->header()->sectionSize(2), metrics.horizontalAdvance(QStringLiteral("1234.56 x 7890.12")));
  EXPECT_EQ(list->GetHeaderItem(2)->GetFixedWidth(), 20);  // the model keeps its stored width

  auto longer = std::make_shared<UiListRow>();
  longer->SetText(2, u"12345.67 x 12345.67 mm");
  // The new row is longer than the widest cell so far, so the column has to grow again without
  // anyone setting a width.
  list->Add(longer);
  Settle();
  EXPECT_GT(tree->header()->sectionSize(2), metrics.horizontalAdvance(QStringLiteral("12345.67 x 12345.67 mm")));
}

TEST_F(KitWindowFixture, ResizingLaysOutAgainAndSendsWindowSize) {
  kit->Window().resize(1000, 700);
  Settle();
  // The status bar keeps its height of 30 at the bottom: 700 - 30 = 670.
  EXPECT_EQ(Control(u"status")->GetPos(), (UiRect{0, 670, 1000, 700}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"windowsize", u"root"}), seen.end());
  const QRect placed(Widget(u"status")->mapTo(&kit->Window(), QPoint(0, 0)), Widget(u"status")->size());
  EXPECT_EQ(placed, QRect(0, 670, 1000, 30));
}

// The menu is a model control added under the root, and the kit shows it as a QMenu. The chosen
// entry is reported by name, and the model's control is hidden afterwards.
TEST_F(KitWindowFixture, MenuItemChosenIsAnItemClickAndTheMenuCloses) {
  const CustomControls none;
  SkinBuild menu = BuildSkin(
      "<Menu name=\"file_popup\"><MenuElement name=\"Menu_Open\" text=\"Open\"/>"
      "<MenuElement name=\"Menu_Exit\" text=\"Exit\"/></Menu>",
      &none);
  ASSERT_NE(menu.root, nullptr);
  UiControl* popup = menu.root.get();
  model.GetRoot()->AddChild(menu.root);
  // An empty rectangle: its corner (100, 40) alone says where the menu opens.
  popup->SetPos({100, 40, 100, 40});
  Settle();
  QMenu* shown = nullptr;
  // The menu opens while events run and is a top-level window of its own, so it is searched for
  // among those until it is visible.
  ASSERT_TRUE(qt_test::PumpUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(widget); m != nullptr && m->isVisible()) shown = m;
    return shown != nullptr;
  }));
  ASSERT_EQ(shown->actions().size(), 2);
  EXPECT_EQ(shown->actions()[1]->text(), QStringLiteral("Exit"));
  // The model's position is relative to the window, while a menu is placed on the screen.
  EXPECT_EQ(shown->pos(), kit->Window().mapToGlobal(QPoint(100, 40)));
  shown->actions()[1]->trigger();
  // trigger() runs the action but does not close the menu, as a real choice would, so it is hidden
  // by hand.
  shown->hide();
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"itemclick", u"Menu_Exit"}), seen.end());
  // The model's control is hidden by a later event, hence the wait.
  ASSERT_TRUE(qt_test::PumpUntil([&] { return !popup->IsVisible(); }));
}

TEST_F(KitWindowFixture, MenuLineIsASeparatorAndAMouseClickChoosesAnItem) {
  const CustomControls none;
  SkinBuild menu = BuildSkin(
      "<Menu name=\"tools_popup\"><MenuElement name=\"Menu_Test\" text=\"Test\"/>"
      "<MenuElement name=\"tools_line\" line=\"true\"/>"
      "<MenuElement name=\"Menu_Upgrade\" text=\"Upgrade\"/></Menu>",
      &none);
  ASSERT_NE(menu.root, nullptr);
  UiControl* popup = menu.root.get();
  model.GetRoot()->AddChild(menu.root);
  // Both corners are the same point again, (20, 30).
  popup->SetPos({20, 30, 20, 30});
  Settle();
  QMenu* shown = nullptr;
  ASSERT_TRUE(qt_test::PumpUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(widget); m != nullptr && m->isVisible()) shown = m;
    return shown != nullptr;
  }));
  // The line counts as an action, so Upgrade has index 2.
  ASSERT_EQ(shown->actions().size(), 3);
  EXPECT_TRUE(shown->actions()[1]->isSeparator());
  QAction* upgrade = shown->actions()[2];
  // A real click closes the menu by itself, so no hide() is needed here.
  QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(upgrade).center());
  ASSERT_TRUE(qt_test::PumpUntil([&] { return !popup->IsVisible(); }));
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"itemclick", u"Menu_Upgrade"}), seen.end());
  // The separator must not be reported as a chosen item.
  EXPECT_EQ(std::find(seen.begin(), seen.end(), Seen{"itemclick", u"tools_line"}), seen.end());
}

TEST_F(KitWindowFixture, CustomControlsGetRawMouseInputInWindowCoordinates) {
  // The cast holds because TestControls() registers RecordingControl for PreviewUI.
  auto* preview = static_cast<RecordingControl*>(Control(u"preview"));
  QWidget* widget = Widget(u"preview");
  ASSERT_NE(widget, nullptr);
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(5, 6));
  // Further mouse events may lie between press and release, so the test looks at the first and the
  // last one only.
  ASSERT_GE(preview->events.size(), 2u);
  EXPECT_EQ(preview->events[0].type, UiEvent::Type::ButtonDown);
  // The press at (5, 6) inside the widget arrives with the control's left and top edge added.
  EXPECT_EQ(preview->events[0].x, preview->GetPos().left + 5);
  EXPECT_EQ(preview->events[0].y, preview->GetPos().top + 6);
  EXPECT_EQ(preview->events.back().type, UiEvent::Type::ButtonUp);
}

}  // namespace
}  // namespace kit_test
