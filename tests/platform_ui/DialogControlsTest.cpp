// The state of every control kind of the test dialog, changed from code and by input, and the
// notifications each sends.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"

namespace {

using namespace dialog_test;
using Log = std::vector<std::string>;

using Buttons = DialogFixture;

// The edit IDC_NAME holds the focus when a fixture test begins, so the first click on another
// focusable control logs "EN_KILLFOCUS 1001". Button focus changes have no entry in the dialog's
// map and leave no trace.
TEST_F(Buttons, CheckBoxesToggleAndAThreeStateBoxStepsThroughItsStates) {
  EXPECT_TRUE(input.Click(IDC_HEATER));
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HEATER), BST_CHECKED);
  EXPECT_TRUE(input.Click(IDC_HEATER));
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HEATER), BST_UNCHECKED);
  std::vector<int> states;
  for (int i = 0; i < 3; ++i) {
    input.Click(IDC_MIXED);
    states.push_back(dialog.IsDlgButtonChecked(IDC_MIXED));
  }
  EXPECT_EQ(states, (std::vector<int>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "BN_CLICKED 1003", "BN_CLICKED 1003", "BN_CLICKED 1004",
                             "BN_CLICKED 1004", "BN_CLICKED 1004"}));
  // From code: no notification; a two-state box shows the third state as checked.
  dialog.log.clear();
  EXPECT_TRUE(dialog.CheckDlgButton(IDC_HEATER, BST_INDETERMINATE));
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HEATER), BST_CHECKED);
  // IDC_NAME is an edit, not a button, so the call reports failure and changes nothing in the log.
  EXPECT_FALSE(dialog.CheckDlgButton(IDC_NAME, BST_CHECKED));
  EXPECT_TRUE(dialog.log.empty());
}

TEST_F(Buttons, ARadioButtonClearsTheOthersOfItsGroupOnly) {
  dialog.CheckDlgButton(IDC_HEATER, BST_CHECKED);
  EXPECT_TRUE(input.Click(IDC_FAST));
  EXPECT_TRUE(input.Click(IDC_DRAFT));
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_FAST), BST_UNCHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_DRAFT), BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HEATER), BST_CHECKED);  // not in the group
  std::vector<int> group;
  // Any member can stand for its group: asking with the middle button still returns all three, in
  // id order.
  for (DialogControl* control : dialog.GetRadioGroup(dialog.GetDlgItem(IDC_SLOW))) group.push_back(control->GetDlgCtrlID());
  EXPECT_EQ(group, (std::vector<int>{IDC_FAST, IDC_SLOW, IDC_DRAFT}));
  // A radio button cannot be cleared by clicking it; CheckRadioButton sets the range from code.
  EXPECT_FALSE(input.CheckButton(IDC_DRAFT, BST_UNCHECKED));
  EXPECT_TRUE(dialog.CheckRadioButton(IDC_FAST, IDC_DRAFT, IDC_SLOW));
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_SLOW), BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_DRAFT), BST_UNCHECKED);
  EXPECT_TRUE(input.CheckButton(IDC_MIXED, BST_INDETERMINATE));
  EXPECT_EQ(dialog.GetDefID(), IDOK);
}

TEST_F(Buttons, ANotifyingStaticReportsClicks) {
  EXPECT_TRUE(input.Click(IDC_HELP));
  EXPECT_EQ(dialog.log, (Log{"STN_CLICKED 1090"}));  // statics take no focus
}

using Edits = DialogFixture;

// The focus is already on IDC_NAME, so typing logs no EN_SETFOCUS, and the whole entered text
// counts as one EN_CHANGE rather than one per character.
TEST_F(Edits, TypedTextAndTextFromCodeBothSendEnChange) {
  EditControl& name = Item<EditControl>(IDC_NAME);
  ASSERT_TRUE(input.EnterText(IDC_NAME, u"job 1"));
  dialog.SetDlgItemText(IDC_NAME, u"job 2");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_NAME), u"job 2");
  ASSERT_TRUE(input.LeaveFocus());
  EXPECT_EQ(dialog.log, (Log{"EN_CHANGE 1001", "EN_CHANGE 1001", "EN_KILLFOCUS 1001"}));

  // A multi-line edit sends nothing for text set from code.
  name.ModifyStyle(0, ES_MULTILINE);
  dialog.log.clear();
  name.SetWindowText(u"line 1\r\nline 2");
  EXPECT_TRUE(dialog.log.empty());
}

TEST_F(Edits, TypingKeepsTheLimitTheDigitsRuleAndTheReadOnlyState) {
  EditControl& name = Item<EditControl>(IDC_NAME);
  name.SetLimitText(4);
  // Text over the limit is cut, not refused: eight characters against a limit of 4 leave "abcd"
  // and the call still succeeds. The digits rule below works the other way and turns down the
  // whole of "12a".
  ASSERT_TRUE(input.EnterText(IDC_NAME, u"abcdefgh"));
  EXPECT_EQ(name.GetWindowText(), u"abcd");
  EXPECT_FALSE(input.EnterText(IDC_COUNT, u"12a"));  // "number"
  EXPECT_TRUE(input.EnterText(IDC_COUNT, u"120"));
  name.SetReadOnly(true);
  EXPECT_FALSE(input.EnterText(IDC_NAME, u"x"));
  EXPECT_EQ(name.GetWindowText(), u"abcd");
  name.SetReadOnly(false);
  // A limit of 0 means the default length, which reads back as 30000.
  name.SetLimitText(0);
  EXPECT_EQ(name.GetLimitText(), 30000);
}

using Combos = DialogFixture;

TEST_F(Combos, ItemsSelectionAndTextOfBothComboTypes) {
  ComboBoxControl& align = Item<ComboBoxControl>(IDC_ALIGN);  // drop-down list
  ComboBoxControl& word = Item<ComboBoxControl>(IDC_WORD);    // drop-down, sorted
  EXPECT_EQ(align.GetCount(), 3);
  EXPECT_EQ(align.GetCurSel(), -1);
  EXPECT_EQ(word.GetLBText(0), u"Alpha");  // the template's items were sorted in
  // The list was Alpha, Mid, Zeta. "beta" goes in at 1 and moves "Mid" to 2; an order that looked
  // at case would put the lower-case word after "Zeta".
  EXPECT_EQ(word.AddString(u"beta"), 1);    // without regard to case
  EXPECT_EQ(word.GetLBText(2), u"Mid");

  ASSERT_TRUE(input.SelectItem(IDC_ALIGN, 2));
  EXPECT_EQ(align.GetCurSel(), 2);
  EXPECT_EQ(align.GetWindowText(), u"Right");
  align.SetWindowText(u"centre");  // a drop-down list selects the item of that text
  EXPECT_EQ(align.GetCurSel(), 1);
  // A text that matches no item leaves the selection where it was.
  align.SetWindowText(u"nowhere");
  EXPECT_EQ(align.GetCurSel(), 1);
  // An index past the end is an error that also clears the selection, so a caller cannot count on
  // the old item staying selected. The same kind of bad index from input, below, is simply
  // refused.
  EXPECT_EQ(align.SetCurSel(7), CB_ERR);
  EXPECT_EQ(align.GetCurSel(), -1);
  EXPECT_FALSE(input.SelectItem(IDC_ALIGN, 3));

  ASSERT_TRUE(input.EnterText(IDC_WORD, u"free text"));
  EXPECT_EQ(word.GetWindowText(), u"free text");
  EXPECT_EQ(word.GetCurSel(), -1);
  // Only input shows up here. The SetWindowText and SetCurSel calls on the drop-down list sent
  // nothing, so CBN_SELCHANGE appears once, for the SelectItem call that worked. Typing in the
  // other combo sends CBN_EDITCHANGE and drops its selection without a CBN_SELCHANGE.
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "CBN_SETFOCUS 1020", "CBN_SELCHANGE 1020", "CBN_KILLFOCUS 1020",
                             "CBN_SETFOCUS 1021", "CBN_EDITCHANGE 1021"}));
}

TEST_F(Combos, DeletingItemsKeepsTheSelectionOnItsItem) {
  ComboBoxControl& word = Item<ComboBoxControl>(IDC_WORD);
  word.SetCurSel(2);  // "Zeta"
  // InsertString puts the item exactly where it is told, even in a sorted combo. The list becomes
  // First, Alpha, Mid, Zeta, and the selection moves from 2 to 3 to stay on "Zeta".
  EXPECT_EQ(word.InsertString(0, u"First"), 0);
  EXPECT_EQ(word.GetCurSel(), 3);
  // DeleteString returns the number of items left. Removing "Alpha" leaves three with "Zeta" at 2;
  // removing that selected item next leaves two and no selection.
  EXPECT_EQ(word.DeleteString(1), 3);
  EXPECT_EQ(word.GetLBText(word.GetCurSel()), u"Zeta");
  EXPECT_EQ(word.DeleteString(2), 2);
  EXPECT_EQ(word.GetCurSel(), -1);
  EXPECT_EQ(word.DeleteString(9), CB_ERR);
  EXPECT_TRUE(word.SetItemData(1, 77));
  EXPECT_EQ(word.GetItemData(1), 77u);
  // The list is now First, Mid. A start of -1 searches from the top, and case is ignored.
  EXPECT_EQ(word.FindStringExact(-1, u"MID"), 1);
  EXPECT_EQ(word.FindStringExact(1, u"first"), 0);  // searches on after the start, wrapping round
  word.ResetContent();
  EXPECT_EQ(word.GetCount(), 0);
  EXPECT_EQ(word.GetWindowText(), u"");
}

using ListBoxes = DialogFixture;

TEST_F(ListBoxes, SingleAndMultipleSelection) {
  ListBoxControl& colours = Item<ListBoxControl>(IDC_COLOURS);
  EXPECT_EQ(colours.GetText(1), u"Magenta");
  ASSERT_TRUE(input.SelectItem(IDC_COLOURS, 2));
  EXPECT_EQ(colours.GetCurSel(), 2);
  EXPECT_EQ(colours.GetSelItems(), (std::vector<int>{2}));
  // The count of selected items exists only for multiple selection, so a single-selection box
  // answers with an error even while an item is selected.
  EXPECT_EQ(colours.GetSelCount(), LB_ERR);
  ASSERT_TRUE(input.DoubleClickItem(IDC_COLOURS, 3));
  // A double click first selects its item, so LBN_SELCHANGE comes a second time before LBN_DBLCLK.
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "LBN_SETFOCUS 1030", "LBN_SELCHANGE 1030", "LBN_SELCHANGE 1030",
                             "LBN_DBLCLK 1030"}));

  colours.ModifyStyle(0, LBS_MULTIPLESEL);
  // Index -1 addresses every item. This clears the selection left over from single-selection use,
  // which would otherwise be counted below.
  colours.SetSel(-1, false);
  // SetCurSel belongs to single selection and fails once the box takes several.
  EXPECT_EQ(colours.SetCurSel(1), LB_ERR);
  input.SelectItem(IDC_COLOURS, 0);
  input.SelectItem(IDC_COLOURS, 3);
  input.SelectItem(IDC_COLOURS, 0);  // toggles it off again
  // Item 0 was switched on and off again, with item 3 switched on in between, so only 3 remains.
  EXPECT_EQ(colours.GetSelItems(), (std::vector<int>{3}));
  EXPECT_EQ(colours.GetSelCount(), 1);
  EXPECT_EQ(colours.GetSel(0), 0);
  EXPECT_EQ(colours.GetSel(9), LB_ERR);

  // Without "notify" the box tells the dialog nothing.
  colours.ModifyStyle(LBS_NOTIFY, 0);
  dialog.log.clear();
  input.SelectItem(IDC_COLOURS, 1);
  EXPECT_TRUE(dialog.log.empty());
}

using ReportLists = DialogFixture;

TEST_F(ReportLists, ColumnsRowsAndTexts) {
  ReportListControl& jobs = Item<ReportListControl>(IDC_JOBS);
  // A row can exist before there are columns; its text turns up in column 0 once that column is
  // inserted.
  jobs.InsertItem(0, u"early row");  // before any column
  EXPECT_EQ(jobs.InsertColumn(0, u"Job", LVCFMT_LEFT, 80), 0);
  // An index past the end appends, so 5 becomes 1. "Size" is then inserted at 1 and pushes
  // "Copies" to 2. Rows follow the same rule below, where 9 becomes 1.
  EXPECT_EQ(jobs.InsertColumn(5, u"Copies", LVCFMT_RIGHT, 40), 1);
  EXPECT_EQ(jobs.InsertColumn(1, u"Size", LVCFMT_CENTER, 50), 1);
  EXPECT_EQ(jobs.GetColumnCount(), 3);
  EXPECT_EQ(jobs.GetColumn(2).text, u"Copies");
  EXPECT_EQ(jobs.GetColumn(1).format, LVCFMT_CENTER);
  EXPECT_EQ(jobs.InsertItem(9, u"b.prn"), 1);
  EXPECT_TRUE(jobs.SetItemText(1, 2, u"3"));
  // With three columns the last valid column index is 2.
  EXPECT_FALSE(jobs.SetItemText(1, 3, u"no column"));
  EXPECT_EQ(jobs.GetItemText(0, 0), u"early row");
  EXPECT_EQ(jobs.GetItemText(1, 2), u"3");
  EXPECT_TRUE(jobs.DeleteColumn(1));
  // Deleting "Size" moves "Copies" from 2 to 1, and the "3" set under index 2 moves along with it.
  EXPECT_EQ(jobs.GetItemText(1, 1), u"3");  // the column's texts went with it
  EXPECT_TRUE(jobs.SetColumnWidth(0, 120));
  EXPECT_EQ(jobs.GetColumnWidth(0), 120);
  EXPECT_TRUE(jobs.SetItemData(1, 5));
  EXPECT_EQ(jobs.GetItemData(1), 5u);
  EXPECT_TRUE(jobs.DeleteItem(0));
  EXPECT_EQ(jobs.GetItemText(0, 0), u"b.prn");
  jobs.DeleteAllItems();
  EXPECT_EQ(jobs.GetItemCount(), 0);
}

TEST_F(ReportLists, SelectionAndCheckBoxesSendItemChanges) {
  ReportListControl& jobs = Item<ReportListControl>(IDC_JOBS);
  jobs.InsertColumn(0, u"Job", LVCFMT_LEFT, 80);
  for (int i = 0; i < 3; ++i) jobs.InsertItem(i, u"job");
  // A state image of 0 means that the row has no box. Turning check boxes on gives every row image
  // 1, unchecked; image 2 is checked.
  EXPECT_EQ(jobs.GetItemState(0, LVIS_STATEIMAGEMASK), 0u);
  EXPECT_FALSE(input.CheckItem(IDC_JOBS, 0, true));  // no boxes yet
  jobs.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_FALSE(jobs.GetCheck(0));
  EXPECT_EQ(jobs.GetItemState(0, LVIS_STATEIMAGEMASK), IndexToStateImageMask(1));
  dialog.log.clear();

  ASSERT_TRUE(input.SelectItem(IDC_JOBS, 1));
  ASSERT_TRUE(input.CheckItem(IDC_JOBS, 2, true));
  EXPECT_TRUE(jobs.GetCheck(2));
  jobs.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);  // from code, in a "singlesel" list
  EXPECT_EQ(jobs.GetSelectedItems(), (std::vector<int>{0}));
  // Selecting from code moves the selection to row 0 but leaves the selection mark on row 1, where
  // input last selected.
  EXPECT_EQ(jobs.GetSelectionMark(), 1);
  const std::string checked = std::to_string(IndexToStateImageMask(2));
  const std::string unchecked = std::to_string(IndexToStateImageMask(1));
  // The low bits of a state are focused (1) and selected (2), so input on row 1 adds 3. Checking
  // row 2 changes only its image and logs no NM_CLICK. Selecting row 0 from code first deselects
  // row 1, which keeps its focus bit (3 becomes 1), and then adds 2 to row 0.
  EXPECT_EQ(dialog.log,
            (Log{"EN_KILLFOCUS 1001", "NM_SETFOCUS 1040",
                 "LVN_ITEMCHANGED 1040 row 1 " + unchecked + "->" + std::to_string(IndexToStateImageMask(1) | 3),
                 "NM_CLICK 1040",
                 "LVN_ITEMCHANGED 1040 row 2 " + unchecked + "->" + checked,
                 "LVN_ITEMCHANGED 1040 row 1 " + std::to_string(IndexToStateImageMask(1) | 3) + "->" +
                     std::to_string(IndexToStateImageMask(1) | LVIS_FOCUSED),
                 "LVN_ITEMCHANGED 1040 row 0 " + unchecked + "->" + std::to_string(IndexToStateImageMask(1) | 2)}));
  dialog.log.clear();
  ASSERT_TRUE(input.DoubleClickItem(IDC_JOBS, 2));
  EXPECT_EQ(dialog.log.back(), "NM_DBLCLK 1040");
  EXPECT_EQ(jobs.GetSelectedCount(), 1);
  jobs.SetExtendedStyle(0);
  // Row 2 was checked, yet taking the check box style away resets its state image to 0.
  EXPECT_EQ(jobs.GetItemState(2, LVIS_STATEIMAGEMASK), 0u);
}

using Ranges = DialogFixture;

TEST_F(Ranges, ProgressAndSliderKeepTheirPositionInRange) {
  ProgressControl& progress = Item<ProgressControl>(IDC_PROGRESS);
  EXPECT_EQ(progress.GetRangeMax(), 100);
  // SetPos returns the position before the call, here 0, and keeps the new one within the range,
  // so 150 ends as 100.
  EXPECT_EQ(progress.SetPos(150), 0);
  EXPECT_EQ(progress.GetPos(), 100);
  // Narrowing the range pulls the position in as well, from 100 to 20. OffsetPos then returns that
  // old 20 and moves to 16.
  progress.SetRange32(10, 20);
  EXPECT_EQ(progress.GetPos(), 20);
  EXPECT_EQ(progress.OffsetPos(-4), 20);
  EXPECT_EQ(progress.GetPos(), 16);

  SliderControl& speed = Item<SliderControl>(IDC_SPEED);
  speed.SetRange32(0, 10);
  ASSERT_TRUE(input.MoveSlider(IDC_SPEED, 40));
  EXPECT_EQ(speed.GetPos(), 10);
  // One move sends two messages. The first carries the position after clamping, 10 for a requested
  // 40; the second carries 0, so a handler that stores each position it is given would end with
  // the wrong one.
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "WM_HSCROLL 1051 4 10", "WM_HSCROLL 1051 8 0"}));
}

TEST_F(Ranges, TheSpinSitsBesideItsBuddyAndStepsIt) {
  DialogControl& count = Item<DialogControl>(IDC_COUNT);
  SpinControl& spin = Item<SpinControl>(IDC_COUNT_SPIN);
  EXPECT_EQ(spin.GetBuddy(), &count);  // "autobuddy": the control before it
  // The spin's width is taken out of its buddy: the two together fill the rectangle planned for
  // the edit alone, with the spin along the right edge at full height.
  const UiRect planned = DialogUnitsToPixels(DluRect{247, 97, 50, 14}, dialog.GetBaseUnits());
  const int spinWidth = DialogUnitsToPixels(DluRect{0, 0, 10, 14}, dialog.GetBaseUnits()).Width();
  EXPECT_EQ(count.GetRect(), (UiRect{planned.left, planned.top, planned.right - spinWidth, planned.bottom}));
  EXPECT_EQ(spin.GetRect(), (UiRect{planned.right - spinWidth, planned.top, planned.right, planned.bottom}));
  EXPECT_EQ(count.GetWindowText(), u"");  // choosing a buddy writes nothing

  int lower = 0;
  int upper = 0;
  spin.GetRange32(lower, upper);
  EXPECT_EQ(lower, 100);  // the up-down default counts down
  EXPECT_EQ(upper, 0);
  spin.SetRange32(0, 5000);
  // Setting the position writes it into the buddy. Two steps up then give 1000, shown with a
  // thousands separator.
  spin.SetPos32(998);
  EXPECT_EQ(count.GetWindowText(), u"998");
  dialog.log.clear();
  ASSERT_TRUE(input.ClickSpin(IDC_COUNT_SPIN, true));
  ASSERT_TRUE(input.ClickSpin(IDC_COUNT_SPIN, true));
  EXPECT_EQ(count.GetWindowText(), u"1,000");
  // A click asks first and acts afterwards: UDN_DELTAPOS has the position before the step (998)
  // and the change (1), EN_CHANGE follows from the buddy's new text, and only then does WM_VSCROLL
  // bring the new position (999).
  EXPECT_EQ(dialog.log, (Log{"UDN_DELTAPOS 1053 998 1", "EN_CHANGE 1052", "WM_VSCROLL 1053 4 999",
                             "WM_VSCROLL 1053 8 0", "UDN_DELTAPOS 1053 999 1", "EN_CHANGE 1052",
                             "WM_VSCROLL 1053 4 1000", "WM_VSCROLL 1053 8 0"}));

  // The position typed into the buddy counts; the handler may move the spin's own position or
  // refuse the step.
  dialog.onSpin = [](UpDownNotify& step) -> intptr_t {
    // The step is added to whatever position the handler leaves. From 4000 the condition 4000 >=
    // 4999 is false and the result is 4001; from 4999 it holds, the position becomes 500 and the
    // step makes it 501.
    if (step.pos >= 5000 - step.delta) step.pos = 500;
    return 0;
  };
  ASSERT_TRUE(input.EnterText(IDC_COUNT, u"4000"));
  ASSERT_TRUE(input.ClickSpin(IDC_COUNT_SPIN, true));
  EXPECT_EQ(spin.GetPos32(), 4001);
  ASSERT_TRUE(input.EnterText(IDC_COUNT, u"4999"));
  ASSERT_TRUE(input.ClickSpin(IDC_COUNT_SPIN, true));
  EXPECT_EQ(spin.GetPos32(), 501);
  EXPECT_EQ(count.GetWindowText(), u"501");
  // A nonzero result refuses the step, so the click reports false and the position stays at 501.
  dialog.onSpin = [](UpDownNotify&) -> intptr_t { return 1; };
  EXPECT_FALSE(input.ClickSpin(IDC_COUNT_SPIN, false));
  EXPECT_EQ(spin.GetPos32(), 501);
}

TEST_F(Ranges, AtTheEndASpinStopsOrWrapsRound) {
  SpinControl& spin = Item<SpinControl>(IDC_COUNT_SPIN);
  spin.SetRange32(1, 3);
  spin.SetPos32(3);
  input.ClickSpin(IDC_COUNT_SPIN, true);
  // Without UDS_WRAP a step past the upper end stays at 3; with it the same click goes on to the
  // lower end, 1.
  EXPECT_EQ(spin.GetPos32(), 3);
  spin.ModifyStyle(0, UDS_WRAP);
  input.ClickSpin(IDC_COUNT_SPIN, true);
  EXPECT_EQ(spin.GetPos32(), 1);
  // A range that counts down turns the arrows round.
  spin.SetRange32(10, 0);
  spin.SetPos32(5);
  // "Up" moves towards the upper bound, which is 0 here, so 5 becomes 4.
  input.ClickSpin(IDC_COUNT_SPIN, true);
  EXPECT_EQ(spin.GetPos32(), 4);
}

using Tabs = DialogFixture;

TEST_F(Tabs, TheFirstTabIsSelectedAndAClickCanBeRefused) {
  TabControl& pages = Item<TabControl>(IDC_PAGES);
  EXPECT_EQ(pages.GetCurSel(), -1);
  EXPECT_EQ(pages.InsertItem(0, u"Motor"), 0);
  // The first tab inserted is selected without being asked for. Later inserts keep the selection
  // on the same tab, so its index grows when one goes in before it.
  EXPECT_EQ(pages.GetCurSel(), 0);
  EXPECT_EQ(pages.InsertItem(0, u"Print"), 0);
  EXPECT_EQ(pages.GetCurSel(), 1);  // still "Motor"
  EXPECT_EQ(pages.InsertItem(7, u"Ink", 2), 2);
  EXPECT_EQ(pages.GetItem(2).image, 2);
  // SetCurSel returns the tab selected before, 1. An index out of range returns -1 and, unlike the
  // combo box, keeps the current selection.
  EXPECT_EQ(pages.SetCurSel(2), 1);
  EXPECT_EQ(pages.SetCurSel(3), -1);
  EXPECT_EQ(pages.GetCurSel(), 2);

  dialog.log.clear();
  ASSERT_TRUE(input.SelectItem(IDC_PAGES, 0));
  EXPECT_EQ(pages.GetCurSel(), 0);
  // A map added later is searched before the one built in the constructor, and only one handler
  // runs. The refused click therefore leaves no TCN_SELCHANGING in the log, and no TCN_SELCHANGE
  // follows it. The input call itself still reports success.
  dialog.AddMessageMap({ON_NOTIFY(TCN_SELCHANGING, IDC_PAGES, [](NotifyHeader*, intptr_t* result) { *result = 1; })});
  ASSERT_TRUE(input.SelectItem(IDC_PAGES, 1));
  EXPECT_EQ(pages.GetCurSel(), 0);
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "NM_SETFOCUS 1060", "TCN_SELCHANGING 1060", "TCN_SELCHANGE 1060"}));
  // Deleting the selected tab selects no neighbour.
  EXPECT_TRUE(pages.DeleteItem(0));
  EXPECT_EQ(pages.GetCurSel(), -1);
}

using DatePickers = DialogFixture;

// The fixture would create its dialog before the test body could change the clock, so this test
// builds its own once the fake clock is in place. The expected value goes through ToLocalTime,
// which keeps the test independent of the machine's time zone.
TEST(DatePicker, StartsAtTheLocalTimeOfTheClockInUse) {
  platform::FakeClock clock(0, 0);
  const platform::LocalTime expected = platform::ToLocalTime(0);
  platform::ScopedClock scoped(clock);
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  DialogDateTime time;
  EXPECT_EQ(dialog.GetDlgItemAs<DatePickerControl>(IDC_DATE)->GetTime(time), GDT_VALID);
  EXPECT_EQ(time, (DialogDateTime{expected.year, expected.month, expected.day, expected.hour, expected.minute,
                                  expected.second}));
}

TEST_F(DatePickers, OnlyRealDatesAreTakenAndNoneNeedsShowNone) {
  DatePickerControl& date = Item<DatePickerControl>(IDC_DATE);
  const DialogDateTime leapDay{2024, 2, 29, 10, 30, 0};
  ASSERT_TRUE(input.PickDate(IDC_DATE, leapDay));
  // 2023 has no 29 February, April has 30 days, and hours end at 23. Each refusal leaves the leap
  // day set above in place and sends no notification.
  EXPECT_FALSE(input.PickDate(IDC_DATE, DialogDateTime{2023, 2, 29, 0, 0, 0}));
  EXPECT_FALSE(date.SetTime(DialogDateTime{2024, 4, 31, 0, 0, 0}));
  EXPECT_FALSE(date.SetTime(DialogDateTime{2024, 1, 1, 24, 0, 0}));
  DialogDateTime time;
  date.GetTime(time);
  EXPECT_EQ(time, leapDay);
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "NM_SETFOCUS 1070", "DTN_DATETIMECHANGE 1070"}));
  // "No date" is a state the picker accepts only with DTS_SHOWNONE.
  EXPECT_FALSE(date.SetNone());
  date.ModifyStyle(0, DTS_SHOWNONE);
  EXPECT_TRUE(date.SetNone());
  EXPECT_EQ(date.GetTime(time), GDT_NONE);
}

using IpAddresses = DialogFixture;

TEST_F(IpAddresses, FieldsNumbersAndText) {
  IpAddressControl& address = Item<IpAddressControl>(IDC_ADDRESS);
  EXPECT_TRUE(address.IsBlank());
  EXPECT_EQ(address.GetWindowText(), u"...");
  address.SetAddress(MakeIpAddress(192, 168, 1, 20));
  uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  // The return value counts the fields that are filled in.
  EXPECT_EQ(address.GetAddress(b0, b1, b2, b3), 4);
  EXPECT_EQ(std::vector<int>({b0, b1, b2, b3}), (std::vector<int>{192, 168, 1, 20}));
  EXPECT_EQ(address.GetWindowText(), u"192.168.1.20");

  ASSERT_TRUE(input.EnterIpField(IDC_ADDRESS, 3, 300));  // kept to 255
  EXPECT_EQ(address.GetField(3), 255);
  // This handler runs in place of the logging one, so the log has a single IPN_FIELDCHANGED for
  // two entered fields. EN_CHANGE still follows each of them, while SetAddress from code sent
  // none.
  dialog.AddMessageMap({ON_NOTIFY(IPN_FIELDCHANGED, IDC_ADDRESS, [](NotifyHeader* header, intptr_t*) {
    static_cast<IpAddressNotify*>(header)->value = -1;  // the dialog blanks the field
  })});
  ASSERT_TRUE(input.EnterIpField(IDC_ADDRESS, 2, 7));
  uint32_t number = 0;
  // The blanked field is left out of the count but stands as 0 in the number; only the text, with
  // nothing between two dots, tells blank from zero.
  EXPECT_EQ(address.GetAddress(number), 3);
  EXPECT_EQ(number, MakeIpAddress(192, 168, 0, 255));
  EXPECT_EQ(address.GetWindowText(), u"192.168..255");
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "EN_SETFOCUS 1080", "IPN_FIELDCHANGED 1080", "EN_CHANGE 1080",
                             "EN_CHANGE 1080"}));

  address.SetWindowText(u"10.0.0.1");
  EXPECT_EQ(address.GetWindowText(), u"10.0.0.1");
  // Too few fields, a field above 255, letters, and too many fields: each is turned down whole,
  // and the former address stays.
  for (const char16_t* bad : {u"10.0.0", u"10.0.0.256", u"a.b.c.d", u"1.2.3.4.5"}) {
    address.SetWindowText(bad);
    EXPECT_EQ(address.GetWindowText(), u"10.0.0.1") << platform::Utf16ToUtf8(bad);
  }
  address.ClearAddress();
  EXPECT_TRUE(address.IsBlank());
}

}  // namespace
