// A settings page built on the binding base, as the settings dialogs are: it shows a valid image,
// writes back only what the operator changed, and refuses input that cannot be stored, naming the
// field, in both languages.
#include <set>
#include <string>
#include <vector>

#include "platform/os/TextCodec.h"
#include "tests/shell/SettingsPageFixture.h"

namespace blocks_test {
namespace {

// Drives a seven-field settings page over an encoded settings image, once per language. SetUp
// stores the starting values, Open builds and shows the page and then takes a byte snapshot, and
// the tests type or click through the input object. Afterwards they compare three views of the
// result: the names the page recorded, the values in the codec and the bytes that differ from the
// snapshot. A Store made before Open is therefore part of the baseline, while whatever happens
// after it counts as a change.
class WriteBackTest : public BlocksTest, public ::testing::WithParamInterface<DialogLanguage> {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    // A valid image with fields at their limits.
    Store("speed", 100);
    Store("gap", 0);
    Store("offset", 1000);
    Store("hidden", 100);
    Store("dir", 2);
    Store("clean", 1);
    Store("volt", 12.5);
  }
  void Open() {
    page = std::make_unique<SettingsPage>(loop, PageFields{"dir", "clean", "speed", "gap", "offset", "hidden", "volt"});
    page->SetLanguage(GetParam());
    page->BindMessages(codec(), messages->GetMap());
    ASSERT_TRUE(page->Create()) << page->GetLastError();
    page->ShowWindow(SW_SHOW);
    input = std::make_unique<DialogInput>(*page);
    // Taken last, once the page is bound and shown, so the comparison measures edits and OK and
    // not the opening of the page.
    before = Image();
  }
  std::vector<uint8_t> Image() const {
    // The zero fill gives both images the same content in bytes that the encoding leaves alone, so
    // such bytes cannot show up as differences.
    std::vector<uint8_t> bytes(static_cast<size_t>(codec()->getMsgRawLength(eeprom())), 0);
    codec()->recode_msg(eeprom(), bytes.data());
    return bytes;
  }
  std::set<size_t> ChangedBytes() const {
    const std::vector<uint8_t> after = Image();
    std::set<size_t> changed;
    // Bytes are compared by value: a field written again with the value it already had does not
    // count as changed.
    for (size_t i = 0; i < after.size(); ++i)
      if (after[i] != before[i]) changed.insert(i);
    return changed;
  }
  // Tells that the click was delivered, not that the page accepted its input; a refused OK also
  // returns true here, and Closed tells the two apart.
  bool Ok() { return input->Click(IDOK); }
  // An accepted page is only hidden. The object lives on, so its recorded names can still be read
  // after OK.
  bool Closed() const { return !page->IsWindowVisible(); }
  std::u16string Label(const char* english, const char* chinese) const {
    return platform::Utf8ToUtf16(GetParam() == DialogLanguage::English ? english : chinese);
  }

  std::unique_ptr<SettingsPage> page;
  // Built on *page, so it is declared after it and destroyed before it.
  std::unique_ptr<DialogInput> input;
  std::vector<uint8_t> before;
};

TEST_P(WriteBackTest, ShowsTheImageWithValuesAtTheLimitsExactly) {
  Open();
  EXPECT_EQ(page->GetDlgItemAs<ComboBoxControl>(IDC_DIRECTION)->GetCurSel(), 2);
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_AUTO_CLEAN), BST_CHECKED);
  EXPECT_EQ(page->speedEdit.GetWindowText(), u"100");
  EXPECT_EQ(page->gapEdit.GetWindowText(), u"0") << "the lower limit without the half-scale bias";
  // The stored 1000 is shown scaled, by 0.0352778 per unit, and cut to four decimals.
  EXPECT_EQ(page->offsetEdit.GetWindowText(), u"35.2778");
  EXPECT_EQ(page->hiddenEdit.GetWindowText(), u"100");
  EXPECT_EQ(page->GetDlgItemText(IDC_VOLTAGE), u"12.5");
  for (const CNumEdit* edit : {&page->speedEdit, &page->gapEdit, &page->offsetEdit, &page->hiddenEdit})
    EXPECT_FALSE(edit->IsMarkedOutOfRange());
}

TEST_P(WriteBackTest, OkWithoutAnEditRecordsNoChange) {
  Open();
  ASSERT_TRUE(Ok());
  EXPECT_TRUE(Closed());
  // HasChanges is true after any accepted OK, even with nothing edited; whether a field needs
  // writing is told by GetChangedNames.
  EXPECT_TRUE(page->HasChanges()) << "accepted";
  EXPECT_TRUE(page->GetChangedNames(kEeprom).empty());
  EXPECT_TRUE(ChangedBytes().empty());
}

TEST_P(WriteBackTest, OnlyTheEditedSpinIsRecordedAndOnlyItsBytesChange) {
  Open();
  ASSERT_TRUE(input->EnterText(IDC_GAP, u"999"));
  ASSERT_TRUE(Ok());
  EXPECT_TRUE(Closed());
  EXPECT_EQ(page->GetChangedNames(kEeprom), std::vector<std::string>{"gap"});
  // The gap is shown at ten times its stored value, so 999 becomes 99.9 and is stored as 99: the
  // fraction is dropped, where rounding would give 100.
  EXPECT_EQ(Stored("gap"), 99) << "99.9 in a whole-number field";
  const std::set<size_t> changed = ChangedBytes();
  // Without this check an empty set would let the loop below pass without testing anything.
  ASSERT_FALSE(changed.empty());
  // The gap lies in bytes 4 and 5. Going from 0 to 99 may alter just one of them, so either is
  // accepted and neither is required.
  for (size_t byte : changed) EXPECT_TRUE(byte == 4 || byte == 5) << "byte " << byte << " is not the gap's";
}

TEST_P(WriteBackTest, AValueAtAScaledLimitShowsTheLimitAndStaysUnwritten) {
  // Stored before Open, so the limit value is already in the snapshot and an untouched OK must
  // leave no difference.
  Store("gap", 100);
  Open();
  EXPECT_EQ(page->gapEdit.GetWindowText(), u"1000") << "not the lower limit";
  EXPECT_FALSE(page->gapEdit.IsMarkedOutOfRange());
  ASSERT_TRUE(Ok());
  EXPECT_EQ(Stored("gap"), 100);
  EXPECT_TRUE(ChangedBytes().empty());
}

TEST_P(WriteBackTest, AStoredValueOutsideTheLimitsIsMarkedAndKept) {
  // 150 lies above the limit of 100. It arrives from the image and not from the operator, so it is
  // shown and marked but not refused; the same 150 typed in blocks OK in the next test.
  Store("speed", 150);
  Store("hidden", 150);
  Open();
  EXPECT_EQ(page->speedEdit.GetWindowText(), u"150");
  EXPECT_TRUE(page->speedEdit.IsMarkedOutOfRange());
  EXPECT_EQ(page->hiddenEdit.GetWindowText(), u"150");
  ASSERT_TRUE(Ok());
  EXPECT_TRUE(Closed()) << "an untouched value does not block OK";
  EXPECT_EQ(Stored("speed"), 150);
  EXPECT_EQ(Stored("hidden"), 150) << "hidden controls write nothing";
  EXPECT_TRUE(page->GetChangedNames(kEeprom).empty());
}

TEST_P(WriteBackTest, InputThatCannotBeStoredBlocksOkAndNamesTheField) {
  // The texts cover non-finite numbers, an empty field, a number with letters after or inside it,
  // and plain numbers on either side of the range 0 to 100.
  for (const char16_t* text : {u"nan", u"inf", u"", u"12abc", u"1o0", u"150", u"-1"}) {
    Open();
    ASSERT_TRUE(input->EnterText(IDC_SPEED, text));
    // Boxes pile up over the passes, so the count before the click shows that this pass adds
    // exactly one.
    const size_t shown = Boxes().size();
    ASSERT_TRUE(Ok());
    EXPECT_FALSE(Closed()) << platform::Utf16ToUtf8(text);
    ASSERT_EQ(Boxes().size(), shown + 1);
    const std::u16string box = Boxes().back().text;
    EXPECT_NE(box.find(Label("\"Speed\"", "“速度”")), std::u16string::npos) << platform::Utf16ToUtf8(box);
    EXPECT_NE(box.find(u"0"), std::u16string::npos);
    EXPECT_NE(box.find(u"100"), std::u16string::npos) << "the allowed range";
    // The refusal also puts the focus on the field at fault, ready for correction.
    EXPECT_EQ(page->GetFocus(), page->GetDlgItem(IDC_SPEED));
    EXPECT_TRUE(ChangedBytes().empty());
    EXPECT_EQ(codec()->Getparmnamesize(kEeprom), 0);
    // A refused page stays open, so each pass closes it before Open builds the next one.
    page->DestroyWindow();
  }
}

TEST_P(WriteBackTest, ATextFieldThatIsNotANumberBlocksOk) {
  for (const char16_t* text : {u"1o0", u"abc", u"", u"nan"}) {
    Open();
    ASSERT_TRUE(input->EnterText(IDC_VOLTAGE, text));
    ASSERT_TRUE(Ok());
    EXPECT_FALSE(Closed());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().text.find(Label("\"Voltage\"", "“电压”")), std::u16string::npos);
    // 12.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(Stored("volt"), 12.5);
    EXPECT_TRUE(ChangedBytes().empty());
    page->DestroyWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WriteBackTest,
                         ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "English" : "Chinese"; });

}  // namespace
}  // namespace blocks_test
