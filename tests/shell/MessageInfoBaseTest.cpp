// The parameter binding base: reading with scales, combo boxes, spin pairs, text fields, the
// printer-type entry and head layout, the busy test without boards and the enabled controls.
#include <cmath>
#include <limits>

#include "tests/shell/BuildingBlocksFixture.h"

namespace blocks_test {
namespace {

using ReadingTest = BlocksTest;

TEST_F(ReadingTest, ShownValueIsStoredOverScaleMovedAwayFromZeroBelowScaleOne) {
  struct Case {
    double stored;
    double scale;
    double shown;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Below scale 1 half the scale is added away from zero: 1.23 / 0.01 = 123, plus 0.005 gives
  // 123.005. From scale 1 up it is the plain quotient, 50 / 2 = 25. A value that is not finite
  // counts as 0 first, so infinity at 0.5 shows 0.25.
  for (const Case& c : {Case{1.23, 0.01, 123.005}, Case{-1.23, 0.01, -123.005}, Case{1.23, 1.0, 1.23},
                        Case{-1.23, 1.0, -1.23}, Case{0.0, 0.5, 0.25}, Case{50, 2.0, 25}, Case{nan, 1.0, 0},
                        Case{inf, 0.5, 0.25}}) {
    Store("volt", c.stored);
    EXPECT_NEAR(base.GetParameterValue(eeprom(), "volt", c.scale), c.shown, 1e-9) << c.stored << " at " << c.scale;
    EXPECT_NEAR(base.GetParameterValueByName(kEeprom, "volt", c.scale), c.shown, 1e-9);
  }
  // A null message, an unknown message name and an unknown field all read as 0 instead of failing.
  EXPECT_EQ(base.GetParameterValue(nullptr, "volt", 1.0), 0.0);
  EXPECT_EQ(base.GetParameterValueByName("no such message", "volt", 1.0), 0.0);
  EXPECT_EQ(base.FindMessage("no such message"), nullptr);
  EXPECT_EQ(base.GetEepromSetting("no_such_field", 1.0), 0.0);
}

TEST_F(ReadingTest, XResolutionIndexGivesDpi) {
  // Indexes 5 and 7 lie beyond the known ones and give 720, the same as index 1.
  const std::pair<int, double> cases[] = {{0, 600}, {1, 720}, {2, 1200}, {3, 5080}, {4, 25400}, {5, 720}, {7, 720}};
  for (const auto& [index, dpi] : cases) {
    Store("m_x_resolution", index);
    EXPECT_EQ(base.GetXResolutionDpi(), dpi) << index;
  }
}

TEST_F(ReadingTest, PrinterTypeEntryFallsBackToTheFirstEntry) {
  EXPECT_EQ(base.GetPrinterTypeEntry(), "") << "no printerdef.txt";
  // The entries stand in one line separated by semicolons. The line end must not stick to the last
  // one, which type 2 checks.
  ASSERT_TRUE(WriteExeFile("printerdef.txt", "A_x_4H_2G;B_x_8H_4G;C_x_2H_1G\r\n"));
  // Type 3 is the first index past the three entries; like 9 and 255 it gives the first entry,
  // never an empty text.
  const std::pair<int, std::string> cases[] = {{0, "A_x_4H_2G"}, {1, "B_x_8H_4G"}, {2, "C_x_2H_1G"},
                                                {255, "A_x_4H_2G"}, {9, "A_x_4H_2G"}, {3, "A_x_4H_2G"}};
  for (const auto& [type, entry] : cases) {
    Store("m_printer_type", type);
    EXPECT_EQ(base.GetPrinterTypeEntry(), entry) << type;
  }
}

TEST_F(ReadingTest, HeadLayoutFollowsTheParameterStoreRule) {
  struct Case {
    const char* entry;
    int heads;
    int perGroup;
    int groups;
  };
  // The number before H is the head count, the one before G the heads per group: 8H_2G makes 8 / 2
  // = 4 groups. Without a G part the group size is 4. It never exceeds the head count, so 4H_8G is
  // one group of 4 and 1H_0 one of 1. With no heads both values stay 1, which keeps them usable as
  // divisors.
  for (const Case& c : {Case{"X_Y_8H_4G8C", 8, 4, 2}, Case{"X_Y_8H_2G", 8, 2, 4}, Case{"X_Y_8H_0", 8, 4, 2},
                        Case{"X_Y_8H", 8, 4, 2}, Case{"X_Y_1H_0", 1, 1, 1}, Case{"X_Y_4H_8G", 4, 4, 1},
                        Case{"X_Y", 0, 1, 1}}) {
    ASSERT_TRUE(WriteExeFile("printerdef.txt", c.entry));
    Store("m_printer_type", 0);
    // Bound again for each entry, after the file and the type are in place, so the layout comes
    // from this case.
    base.BindMessages(codec(), messages->GetMap());
    EXPECT_EQ(base.GetHeadCount(), c.heads) << c.entry;
    EXPECT_EQ(base.GetLayoutHeadsPerGroup(), c.perGroup) << c.entry;
    EXPECT_EQ(base.GetLayoutGroupCount(), c.groups) << c.entry;
  }
}

TEST_F(ReadingTest, BusyWithoutBoardsFollowsFlagMotionAndBoardError) {
  struct Case {
    bool printing;
    int motion;
    int boardError;
    bool busy;
  };
  std::atomic<bool> printing{false};
  // The base gets the flag's address, so later changes of printing reach it without another call.
  base.SetPrintingFlag(&printing);
  _Message* state = messages->GetMessage("板卡状态");
  // For motion and board error only the value 1 means busy; 2 does not, so a test for any value
  // but zero would be wrong. Each of the three sources is enough on its own.
  for (const Case& c : {Case{false, 0, 0, false}, Case{true, 0, 0, true}, Case{false, 1, 0, true},
                        Case{false, 2, 0, false}, Case{false, 0, 1, true}, Case{false, 0, 2, false}}) {
    printing = c.printing;
    codec()->setValue(state, "PWMxx_Complete", c.motion);
    Store("m_board_error", c.boardError);
    EXPECT_EQ(base.IsBoardBusy(), c.busy) << c.printing << c.motion << c.boardError;
  }
  EXPECT_EQ(base.AnyBoardBusy(), 0) << "no boards";
}

using ComboTest = BlocksTest;

TEST_F(ComboTest, BlankOrBeyondTheItemsSelectsTheFirst) {
  struct Case {
    double stored;
    bool resetBeyond;
    int selected;
    double storedAfter;
  };
  auto dialog = MakeDialog();
  auto* combo = dialog->GetDlgItemAs<ComboBoxControl>(IDC_DIRECTION);
  ASSERT_EQ(combo->GetCount(), 3);
  // With three items the valid indexes are 0 to 2. A blank 255 is stored as 0 in either mode.
  // Another value beyond the items, such as 5, also shows the first item but is replaced in the
  // message only with resetBeyond; otherwise the 5 stays.
  for (const Case& c : {Case{255, false, 0, 0}, Case{255, true, 0, 0}, Case{5, true, 0, 0}, Case{5, false, 0, 5},
                        Case{3, false, 0, 3}, Case{2, false, 2, 2}, Case{1, true, 1, 1}}) {
    Store("dir", c.stored);
    // Clears the selection first, so that a selected 0 is the work of the call and not left from
    // the previous case.
    combo->SetCurSel(-1);
    base.ShowComboValue(combo, "dir", kEeprom, c.resetBeyond);
    EXPECT_EQ(combo->GetCurSel(), c.selected) << c.stored << " " << c.resetBeyond;
    EXPECT_EQ(Stored("dir"), c.storedAfter) << c.stored << " " << c.resetBeyond;
  }
}

TEST_F(ComboTest, WritesTheSelectionOnlyWhenItDiffers) {
  auto dialog = MakeDialog();
  auto* combo = dialog->GetDlgItemAs<ComboBoxControl>(IDC_DIRECTION);
  Store("neg", 1);
  combo->SetCurSel(1);
  base.WriteComboValue(combo, "neg", kEeprom);
  // Selection and stored value are both 1, so no change may be recorded.
  EXPECT_TRUE(codec()->Getparmnames(kEeprom).empty()) << "the stored index";

  combo->SetCurSel(-1);
  base.WriteComboValue(combo, "neg", kEeprom);
  EXPECT_EQ(codec()->Getparmnames(kEeprom), std::vector<std::string>{"neg"});
  // An empty selection is not skipped: its index -1 differs from 1 and is written like any other.
  EXPECT_EQ(Stored("neg"), -1) << "no selection";
}

using SpinFieldTest = BlocksTest;

TEST_F(SpinFieldTest, RangeFromTheLimitsAndTheShownValue) {
  struct Case {
    const char* field;
    double stored;
    double scale;
    double low;  // the pair's range afterwards
    double high;
    const char16_t* text;
    bool marked;
  };
  auto dialog = MakeDialog();
  // The field's limits are divided by the scale too, so gap ends at 1000 for scale 0.1. Inside the
  // range the half step is added, 50 / 0.1 + 0.05 = 500.05; at a limit it is not, or 1000 would
  // become 1000.05 and fall outside. A stored 150 above speed's limit is still shown, but marked.
  for (const Case& c : {Case{"free", 7, 1.0, 0, 10, u"7", false}, Case{"gap", 50, 0.1, 0, 1000, u"500.05", false},
                        Case{"gap", 100, 0.1, 0, 1000, u"1000", false}, Case{"gap", 0, 0.1, 0, 1000, u"0", false},
                        Case{"speed", 100, 1.0, 0, 100, u"100", false}, Case{"speed", 150, 1.0, 0, 100, u"150", true},
                        Case{"neg", -20, 0.5, -100, 100, u"-40.25", false}, Case{"neg", -50, 0.5, -100, 100, u"-100", false}}) {
    // New controls for each case, because an edit with an empty format remembers the most decimals
    // it has shown.
    CNumEdit edit;
    CNumSpinCtrl spin;
    ASSERT_TRUE(edit.SubclassDlgItem(IDC_SPEED, dialog.get()));
    ASSERT_TRUE(spin.SubclassDlgItem(IDC_SPEED_SPIN, dialog.get()));
    // The range 0 to 10 set here is what free must still have afterwards; the other fields replace
    // it.
    InitNumSpinEdit(&spin, &edit, 0, 10, 0, 1, 0, "");
    Store(c.field, c.stored);
    base.ShowSpinValue(&spin, c.field, kEeprom, c.scale);
    double low = 0;
    double high = 0;
    spin.GetRange(low, high);
    EXPECT_EQ(low, c.low) << c.field << " " << c.stored;
    EXPECT_EQ(high, c.high) << c.field << " " << c.stored;
    EXPECT_EQ(edit.GetWindowText(), c.text) << c.field << " " << c.stored;
    EXPECT_EQ(edit.IsMarkedOutOfRange(), c.marked) << c.field << " " << c.stored;
    EXPECT_EQ(Stored(c.field), c.stored) << "showing never writes";
  }
}

using TextFieldTest = BlocksTest;

TEST_F(TextFieldTest, BlankEepromValuesShowAsZero) {
  struct Case {
    const char* field;
    double stored;
    double scale;
    const char16_t* text;
  };
  auto dialog = MakeDialog();
  DialogControl* text = dialog->GetDlgItem(IDC_VOLTAGE);
  // One million is still shown, in the short form 1e+06, while two million counts as blank and
  // shows 0. So does 255. The scale divides without an added half step: 25 / 2 = 12.5.
  for (const Case& c : {Case{"big", 4294967295.0, 1.0, u"0"}, Case{"big", 2000000, 1.0, u"0"},
                        Case{"big", 1000000, 1.0, u"1e+06"}, Case{"volt", 12.5, 1.0, u"12.5"},
                        Case{"volt", 255, 1.0, u"0"}, Case{"volt", 25, 2.0, u"12.5"}, Case{"volt", -3, 1.0, u"-3"}}) {
    Store(c.field, c.stored);
    base.ShowParameterValue(text, c.field, kEeprom, c.scale);
    EXPECT_EQ(text->GetWindowText(), c.text) << c.field << " " << c.stored;
  }
}

TEST_F(TextFieldTest, OnlyAWholeFiniteNumberIsWritten) {
  struct Case {
    const char16_t* text;
    bool accepted;
    double stored;
  };
  auto dialog = MakeDialog();
  DialogControl* text = dialog->GetDlgItem(IDC_VOLTAGE);
  // The number is multiplied by the scale 2 before it is stored: 2.5 becomes 5. Spaces around it
  // are allowed, letters inside it are not, and a refused text leaves the stored 1. The text 0.5
  // is accepted but gives 1 again, so nothing is recorded.
  for (const Case& c : {Case{u"2.5", true, 5.0}, Case{u" 7 ", true, 14.0}, Case{u"abc", false, 1.0},
                        Case{u"1o0", false, 1.0}, Case{u"nan", false, 1.0}, Case{u"inf", false, 1.0},
                        Case{u"", false, 1.0}, Case{u"0.5", true, 1.0}}) {
    Store("volt", 1.0);
    text->SetWindowText(c.text);
    EXPECT_EQ(base.WriteTextValue(text, "volt", kEeprom, 2.0), c.accepted);
    EXPECT_EQ(Stored("volt"), c.stored);
    const bool recorded = !codec()->Getparmnames(kEeprom).empty();
    EXPECT_EQ(recorded, c.stored != 1.0) << "written only when it differs";
  }
}

TEST_F(TextFieldTest, SettingAMessageThatIsNotThereWritesNothing) {
  // An unknown message name is ignored, and the field of the same name in the real message stays
  // untouched.
  base.SetParameterValue("volt", 3, "no such message");
  EXPECT_EQ(Stored("volt"), 0);
  EXPECT_TRUE(codec()->Getparmnames(kEeprom).empty());
  base.SetParameterValue("volt", 3, kEeprom);
  EXPECT_EQ(Stored("volt"), 3) << "written unconditionally";
}

using EnableTest = BlocksTest;

TEST_F(EnableTest, ControlsSwitchOnlyOnAChangeAndOncePerRegistration) {
  auto dialog = MakeDialog();
  auto gone = MakeDialog();
  DialogControl* speed = dialog->GetDlgItem(IDC_SPEED);
  DialogControl* gap = dialog->GetDlgItem(IDC_GAP);
  base.RegisterControl(speed);
  base.RegisterControl(gap);
  // Registered a second time on purpose: the control then counts twice in the results below.
  base.RegisterControl(speed);
  base.RegisterControl(nullptr);
  // This control is destroyed before the first switch, so the base must neither touch it nor count
  // it.
  base.RegisterControl(gone->GetDlgItem(IDC_SPEED));
  gone->DestroyWindow();
  gone.reset();

  EXPECT_EQ(base.EnableControls(true), 0) << "never disabled";
  // The three are speed, gap and speed again; the null and the destroyed control add nothing.
  EXPECT_EQ(base.EnableControls(false), 3);
  EXPECT_FALSE(speed->IsWindowEnabled());
  EXPECT_FALSE(gap->IsWindowEnabled());
  // Only a change of state acts, so a repeated call returns 0.
  EXPECT_EQ(base.EnableControls(false), 0) << "disabled once";
  EXPECT_EQ(base.EnableControls(true), 3);
  EXPECT_TRUE(speed->IsWindowEnabled());
  EXPECT_TRUE(gap->IsWindowEnabled());
}

TEST_F(EnableTest, AcceptedOrRecordedChangesCountAsChanges) {
  EXPECT_FALSE(base.HasChanges());
  base.SetAccepted(true);
  // Acceptance alone is enough, although no field has been changed.
  EXPECT_TRUE(base.HasChanges());
  base.SetAccepted(false);
  codec()->setValue(eeprom(), "speed", 5);
  codec()->setValue(eeprom(), "gap", 6);
  EXPECT_TRUE(base.HasChanges());
  // The names come in the order in which they were written.
  EXPECT_EQ(base.GetChangedNames(kEeprom), (std::vector<std::string>{"speed", "gap"}));
  // The base keeps the names it has taken from the codec, so they can still be asked for after the
  // codec's own list is empty.
  EXPECT_EQ(base.ChangedNames(), (std::vector<std::string>{"speed", "gap"}));
  EXPECT_FALSE(base.HasChanges()) << "taking the names clears the codec's list";
}

}  // namespace
}  // namespace blocks_test
