// The numeric edit and its spin: formats, rounding, validation, steps, the spin's own position,
// the verbose box, leaving the edit, and number texts under a decimal-comma locale.
#include <clocale>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <string>

#include "tests/shell/BuildingBlocksFixture.h"

namespace blocks_test {
namespace {

// Attaches a numeric edit and its spin to the controls of a test dialog. Tests that need a range,
// start value, step or format then pair the two with InitNumSpinEdit; those about the edit alone
// leave that out.
class NumEditTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    dialog = MakeDialog();
    ASSERT_TRUE(edit.SubclassDlgItem(IDC_SPEED, dialog.get()));
    ASSERT_TRUE(spin.SubclassDlgItem(IDC_SPEED_SPIN, dialog.get()));
  }
  std::u16string Text() const { return edit.GetWindowText(); }

  // Declared before the edit and the spin, so it is destroyed after them; both are attached to its
  // controls.
  std::unique_ptr<PlainDialog> dialog;
  CNumEdit edit;
  CNumSpinCtrl spin;
};

TEST_F(NumEditTest, EmptyFormatKeepsTheMostDecimalsEverShown) {
  struct Step {
    double value;
    const char16_t* text;
  };
  // 2.125 raises the count to three decimals, so the same 2.5 that was "2.5" before is now
  // "2.500". Whole numbers stay without decimals even then.
  for (const Step& s : {Step{5.0, u"5"}, Step{2.5, u"2.5"}, Step{2.125, u"2.125"}, Step{2.5, u"2.500"},
                        Step{7.0, u"7"}, Step{-0.5, u"-0.500"}}) {
    EXPECT_EQ(edit.SetValue(s.value), 1);
    EXPECT_EQ(Text(), s.text) << s.value;
  }
  EXPECT_EQ(edit.GetDecimals(), 3);
}

TEST_F(NumEditTest, FormatsAndRoundingSteps) {
  InitNumSpinEdit(&spin, &edit, 0, 100, 0, 1, 0.01, "%.2f");
  EXPECT_EQ(spin.SetPos(1.234, 1.0), 1);
  EXPECT_EQ(Text(), u"1.23");
  // With the step 0.01, 1.235 lies half a step above 1.23 and goes up, while 1.234 lies below the
  // half and goes down.
  EXPECT_EQ(spin.SetPos(1.235, 1.0), 1);
  EXPECT_EQ(Text(), u"1.24") << "the half-step moves it up before the rounding";

  edit.SetFormat("%u");
  edit.SetRoundingStep(5);
  EXPECT_EQ(edit.SetValue(12.7), 1);
  EXPECT_EQ(Text(), u"12") << "no rounding step with %u";
  edit.SetFormat("%d");
  // Rounding 12.7 straight to the nearest multiple of 5 would give 15; 10 is the one nearest to
  // its whole part 12.
  EXPECT_EQ(edit.SetValue(12.7), 1);
  EXPECT_EQ(Text(), u"10") << "the step applies with %d";
}

TEST_F(NumEditTest, AValueOutsideTheRangeIsRefusedAndTheTextStays) {
  InitNumSpinEdit(&spin, &edit, 0, 100, 40, 1, 0, "");
  ASSERT_EQ(Text(), u"40");
  EXPECT_EQ(edit.SetValue(150), 0);
  EXPECT_EQ(edit.SetValue(-1), 0);
  // NaN compares false with both bounds, so it needs a refusal of its own.
  EXPECT_EQ(edit.SetValue(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Text(), u"40");
}

TEST_F(NumEditTest, ValidationBits) {
  struct Case {
    const char16_t* text;
    double low;
    double high;
    int bits;
  };
  // Bit 1 means out of range, bit 2 not a number, and 3 is both. The leading number of a bad text
  // is still compared: 12abc gives 2 from 0 up, but 3 from 20 up. An empty text and nan have
  // nothing to compare and give 2. The bounds belong to the range, so 1e2 passes at 100.
  for (const Case& c : {Case{u"12abc", 0, 100, 2}, Case{u"12abc", 20, 100, 3}, Case{u"", 0, 100, 2},
                        Case{u"150", 0, 100, 1}, Case{u" 42 ", 0, 100, 0}, Case{u"1o0", 0, 100, 2},
                        Case{u"nan", 0, 100, 2}, Case{u"inf", 0, 100, 3}, Case{u"-inf", 0, 100, 3},
                        Case{u"1e2", 0, 100, 0}, Case{u"100.5", 0, 100, 1}}) {
    edit.SetRange(c.low, c.high);
    EXPECT_EQ(edit.IsValidText(c.text), c.bits) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  EXPECT_TRUE(Boxes().empty()) << "quiet unless verbose";
}

TEST_F(NumEditTest, VerboseValidationShowsTheBoxThroughThePromptService) {
  edit.SetRange(20, 100);
  edit.SetVerbose(1);
  EXPECT_EQ(edit.IsValidText(u"12abc"), 3);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Both bits are set, so both sentences share one box, the range first.
  EXPECT_EQ(boxes[0].text, u"Given value is out of range.\nCharacters must be a number.\n");
  EXPECT_EQ(boxes[0].flags, MB_ICONERROR | MB_OKCANCEL | MB_TOPMOST);
}

TEST_F(NumEditTest, StepsStayInsideTheRange) {
  InitNumSpinEdit(&spin, &edit, 0, 100, 99.5, 1, 0, "");
  // 99.5 + 1 would be 100.5. A step is cut to the limit, where SetValue would refuse the number,
  // and it still returns 1 when the value cannot move.
  EXPECT_EQ(edit.StepValue(1), 1);
  EXPECT_EQ(Text(), u"100");
  EXPECT_EQ(edit.StepValue(1), 1);
  EXPECT_EQ(Text(), u"100") << "at the maximum";
  EXPECT_EQ(edit.StepValue(-200), 1);
  EXPECT_EQ(Text(), u"0");
}

TEST_F(NumEditTest, ArrowStepsAreTheOperatorsChangeAndTheProgramsValuesAreNot) {
  InitNumSpinEdit(&spin, &edit, 0, 100, 40, 1, 0, "");
  EXPECT_FALSE(edit.IsModified());
  edit.StepValue(1);
  EXPECT_TRUE(edit.IsModified()) << "a step of the arrows is written on OK";
  edit.StepValue(-1);
  // The comparison is with the value the program last showed, 40, and not with whether a step was
  // made.
  EXPECT_FALSE(edit.IsModified()) << "back at the shown value";
  edit.StepValue(2);
  spin.SetPos(70, 1.0);
  EXPECT_FALSE(edit.IsModified()) << "the program showed a new value";
}

TEST_F(NumEditTest, PositionIsTheShownValueTimesTheScaleOnlyForHundredths) {
  InitNumSpinEdit(&spin, &edit, 0, 1000, 250, 1, 0, "");
  EXPECT_DOUBLE_EQ(spin.GetPos(0.01), 2.5);
  // The shown 250 is multiplied only for 0.01, giving 2.5; at 0.1 it comes back as it is.
  EXPECT_DOUBLE_EQ(spin.GetPos(0.1), 250);
  EXPECT_EQ(spin.SetPos(2.5, 0.01), 1);
  EXPECT_EQ(Text(), u"250");
  EXPECT_EQ(spin.SetRangeChecked(3, 3), -1);
  double low = 0;
  double high = 0;
  spin.GetRange(low, high);
  EXPECT_EQ(high, 1000) << "equal bounds leave the range";
}

TEST_F(NumEditTest, AClickNearTheSpinsEndRecentresItAndStepsOnce) {
  InitNumSpinEdit(&spin, &edit, 0, 1000, 10, 2, 0, "");
  SpinControl* control = spin.GetControl();
  int low = 0;
  int high = 0;
  control->GetRange32(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 1000);
  // The control's own position is separate from the value in the edit; it only has to stay clear
  // of its ends so that clicks keep arriving.
  control->SetPos32(999);
  DialogInput input(*dialog);
  ASSERT_TRUE(input.ClickSpin(IDC_SPEED_SPIN, true));
  EXPECT_EQ(Text(), u"12") << "one step of the delta";
  EXPECT_EQ(control->GetPos32(), 501) << "moved from the recentred 500";
  ASSERT_TRUE(input.ClickSpin(IDC_SPEED_SPIN, false));
  EXPECT_EQ(Text(), u"10");
  // 501 is far from both ends, so this click moves it by one without recentring.
  EXPECT_EQ(control->GetPos32(), 500);
}

TEST_F(NumEditTest, LeavingTheEditKeepsTypedTextAndTellsTheParent) {
  int told = 0;
  dialog->AddMessageMap({ON_MESSAGE(CNumEdit::kKillFocusMessage, [&told](uintptr_t, intptr_t) { ++told; })});
  InitNumSpinEdit(&spin, &edit, 0, 100, 40, 1, 0, "");
  edit.SetVerbose(1);
  DialogInput input(*dialog);
  ASSERT_TRUE(input.Focus(IDC_SPEED));
  ASSERT_TRUE(input.EnterText(IDC_SPEED, u"150"));
  ASSERT_TRUE(input.Focus(IDC_GAP));
  // The parent is told through a queued message, so the loop has to run before the count is
  // checked.
  loop.RunPending();
  EXPECT_EQ(Text(), u"150");
  // The typed text stays for the operator to correct, while the program gets a value inside the
  // range.
  EXPECT_EQ(edit.GetValue(), 0) << "the minimum while out of range";
  EXPECT_EQ(told, 1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].text, u"Given value is out of range.\n");
}

TEST_F(NumEditTest, TheSpinDoesNothingWithoutItsEdit) {
  CNumSpinCtrl lonely;
  EXPECT_EQ(lonely.SetPos(5, 1.0), 0);
  EXPECT_EQ(lonely.GetPos(1.0), 0);
  EXPECT_EQ(lonely.GetDelta(), 0);
}

// Qt sets LC_NUMERIC from the environment; a decimal comma must not change the texts.
class NumberLocaleTest : public NumEditTest {
 protected:
  void SetUp() override {
    NumEditTest::SetUp();
    // A skipped test still goes through TearDown, so the locale is reset in that case too.
    if (!UseGermanNumbers()) GTEST_SKIP() << "no de_DE.UTF-8 locale and no localedef to make one";
  }
  void TearDown() override {
    // The locale belongs to the whole process and would otherwise change the number texts of later
    // tests.
    std::setlocale(LC_NUMERIC, "C");
    NumEditTest::TearDown();
  }
  bool UseGermanNumbers() {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
    // Not installed: compile it into the test's folder.
    const std::string folder = Data("locale");
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    // Only the exit status counts; if the folder or the locale cannot be made, the test is skipped
    // and does not fail.
    if (std::system(("mkdir -p '" + folder + "' && " + command).c_str()) != 0) return false;
    ::setenv("LOCPATH", folder.c_str(), 1);
    // The search path is needed only during this call, so the variable is removed right after it.
    const bool made = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return made;
  }
};

TEST_F(NumberLocaleTest, PointTextsUnderADecimalCommaLocale) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
  // Shows that the C library really writes a comma now; without that the checks below would prove
  // nothing.
  ASSERT_STREQ(buffer, "2,5") << "the locale is in force";
  edit.SetRange(0, 100);
  edit.GetControl()->SetWindowText(u"2.5");
  EXPECT_EQ(edit.IsValid(), 0);
  EXPECT_EQ(edit.GetValue(), 2.5);
  EXPECT_EQ(edit.SetValue(2.5), 1);
  EXPECT_EQ(Text(), u"2.5");
  DialogControl* voltage = dialog->GetDlgItem(IDC_VOLTAGE);
  Store("volt", 12.5);
  // The parameter base converts numbers itself, so showing and writing are checked there as well
  // as in the edit.
  base.ShowParameterValue(voltage, "volt", kEeprom, 1.0);
  EXPECT_EQ(voltage->GetWindowText(), u"12.5");
  voltage->SetWindowText(u"2.5");
  EXPECT_TRUE(base.WriteTextValue(voltage, "volt", kEeprom, 1.0));
  EXPECT_EQ(Stored("volt"), 2.5);
}

}  // namespace
}  // namespace blocks_test
