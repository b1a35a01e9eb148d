// The cleaning step editors: what each stores in the step, in pulses and whole seconds, what
// opening writes, and the limits of the record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boardlink/cleaning/CleanStep.h"
#include "boardlink/store/MessageSet.h"
#include "calibration/CleanInkSuctionConfig.h"
#include "calibration/CleanMotorMoveConfig.h"
#include "calibration/CleanPTDevice.h"
#include "calibration/CleanSparyConfig.h"
#include "calibration/CleanStepsTypeSelect.h"
#include "calibration/CleanWaitConfig.h"
#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

// Gives each test a fresh message set over the board codec, so the resolution written by one test
// can't reach the next. The editors work directly on a CleanStep owned by the test through
// SetStep, which is why the expectations read the step and not the editor.
class CleanStepEditorsTest : public testing::Test {
protected:
    void SetUp() override {
        messages_ = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
        // Stops here on a null codec, because SetResolution dereferences it on the next line.
        ASSERT_NE(messages_->GetCodec(), nullptr);
        SetResolution(1);  // 720 dpi
    }
    // Takes the stored resolution code, not a dpi figure. The X move editors convert between mm
    // and pulses by it, so every X expectation in this file rests on the 720 dpi set in SetUp.
    void SetResolution(double code) {
        messages_->GetCodec()->setValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage), "m_x_resolution",
                                        code);
    }
    // Fills in type and name and leaves the other fields at their defaults, so a test must seed
    // any field whose overwriting it wants to see.
    static CleanStep Step(int type) {
        CleanStep step;
        step.stepType = uint8_t(type);
        step.stepName = GetCleanStepName(type, true);
        return step;
    }
    // Opens the editor modeless, types the fields, then presses OK (or Cancel).
    template <class Editor>
    void Run(Editor& editor, const std::vector<std::pair<int, std::u16string>>& typed, bool ok = true) {
        editor.SetLanguage(DialogLanguage::English);
        // An ASSERT needs a void function and returns from Run alone, so after a failure here the
        // caller's own expectations still run and may report follow-on errors.
        ASSERT_TRUE(editor.Create());
        editor.ShowWindow(SW_SHOW);
        DialogInput input(editor);
        for (const auto& [id, text] : typed) ASSERT_TRUE(input.EnterText(id, text)) << id;
        ASSERT_TRUE(input.Click(ok ? IDOK : IDCANCEL));
        editor.DestroyWindow();
    }

    // The editors are locals of the test bodies and take this loop by reference at construction;
    // as a fixture member it outlives them.
    PlainUiLoop loop_;
    std::unique_ptr<MessageSet> messages_;
};

TEST_F(CleanStepEditorsTest, MotorMovesStoreWholePulses) {
    using M = CCleanMotorMoveConfig;
    struct Case {
        int type;
        uint32_t speed;  // opened with
        const char* distance;
        const char* typedSpeed;  // nullptr: not typed
        bool ok;
        uint32_t storedDistance, storedSpeed;
    };
    // At 720 dpi one mm is 720/25.4 = 28.35 pulses, and the result is rounded: 10 mm gives 283.46,
    // stored as 283, while 100 mm/s gives 2834.6, stored as 2835. M4 distances are plain pulses
    // with the fraction cut, so 1500.7 becomes 1500. Z and M5 moves have no speed and end at 0.
    const Case cases[] = {
        {kCleanXMoveLeft, 1000, "10", "20", true, 283, 800},    // 567 pulses/s is raised to 800
        {kCleanXMoveLeft, 1000, "10", "50", true, 283, 1417},
        {kCleanXMoveRight, 1000, "0.5", "100", true, 14, 2835},
        {kCleanM4MoveUp, 0, "1500.7", nullptr, true, 1500, 800},  // opened at 0: 800
        {kCleanZMoveUp, 500, "300", nullptr, false, 0, 0},        // opening cleared the speed
        {kCleanM5MoveDown, 500, "42", nullptr, true, 42, 0},
    };
    for (const Case& c : cases) {
        CleanStep step = Step(c.type);
        // Seeded before the editor opens, because opening already rewrites the speed: the
        // cancelled Z case starts at 500 and must still end at 0.
        step.moveSpeed = c.speed;
        M editor(loop_);
        editor.SetStep(&step);
        editor.BindMessages(messages_->GetCodec(), messages_->GetMap());
        std::vector<std::pair<int, std::u16string>> typed{{M::IDC_DISTANCE, platform::Utf8ToUtf16(c.distance)}};
        // A speed left untyped is whatever opening put in the field, which is how the M4 case
        // arrives at 800.
        if (c.typedSpeed != nullptr) typed.emplace_back(M::IDC_SPEED, platform::Utf8ToUtf16(c.typedSpeed));
        Run(editor, typed, c.ok);
        EXPECT_EQ(step.moveSpeed, c.storedSpeed) << step.stepName;
        // After Cancel the distance isn't compared; the 0 in that row of the table is just a
        // filler.
        if (c.ok) {
            EXPECT_EQ(step.moveDistance, c.storedDistance) << step.stepName;
        }
    }
}

TEST_F(CleanStepEditorsTest, MotorEditorShowsMmForXMovesAndHidesSpeedWhereThereIsNone) {
    using M = CCleanMotorMoveConfig;
    CleanStep x = Step(kCleanXMoveLeft);
    // 2835 pulses are 2835 * 25.4 / 720 = 100.0125 mm, shown with two decimals. The distance typed
    // as 100 therefore doesn't come back as exactly 100.
    x.moveDistance = 2835;
    x.moveSpeed = 1417;
    M xEditor(loop_);
    xEditor.SetStep(&x);
    xEditor.BindMessages(messages_->GetCodec(), messages_->GetMap());
    xEditor.SetLanguage(DialogLanguage::English);
    ASSERT_TRUE(xEditor.Create());
    EXPECT_EQ(xEditor.GetWindowText(), u"X move left");
    EXPECT_EQ(xEditor.GetDlgItemText(M::IDC_DISTANCE), u"100.01");
    EXPECT_EQ(xEditor.GetDlgItemText(M::IDC_SPEED_LABEL), u"motor speed(mm/s)");
    xEditor.DestroyWindow();

    // No messages are bound for the M4 and Z editors: their distances are not converted to mm, so
    // they open without a resolution.
    CleanStep m4 = Step(kCleanM4MoveUp);
    M m4Editor(loop_);
    m4Editor.SetStep(&m4);
    ASSERT_TRUE(m4Editor.Create());
    EXPECT_EQ(m4Editor.GetDlgItemText(M::IDC_SPEED), u"800");
    m4Editor.DestroyWindow();

    CleanStep z = Step(kCleanZMoveUp);
    M zEditor(loop_);
    zEditor.SetStep(&z);
    ASSERT_TRUE(zEditor.Create());
    // Shown first, so that a hidden parent window can't be the reason why the speed controls count
    // as invisible.
    zEditor.ShowWindow(SW_SHOW);
    EXPECT_FALSE(zEditor.GetDlgItem(M::IDC_SPEED)->IsWindowVisible());
    EXPECT_FALSE(zEditor.GetDlgItem(M::IDC_SPEED_LABEL)->IsWindowVisible());
    zEditor.DestroyWindow();
}

TEST_F(CleanStepEditorsTest, WaitIsCutToWholeSecondsAndHoldsAtMost255) {
    struct Case {
        const char* typed;
        uint8_t stored;
    };
    for (const Case c : {Case{"2.9", 2}, Case{"255", 255}, Case{"0", 0}}) {
        CleanStep step = Step(kCleanSleep);
        // A value that none of the cases expects, so a step left unwritten by OK can't pass for a
        // stored one, not even in the case of 0.
        step.sleepSeconds = 7;
        CCleanWaitConfig editor(loop_);
        editor.SetStep(&step);
        Run(editor, {{CCleanWaitConfig::IDC_SLEEP, platform::Utf8ToUtf16(c.typed)}});
        EXPECT_EQ(step.sleepSeconds, c.stored) << c.typed;
    }
    // 300 s lies beyond the field and the record: it never wraps to 44 s.
    CleanStep step = Step(kCleanSleep);
    CCleanWaitConfig editor(loop_);
    editor.SetStep(&step);
    editor.SetLanguage(DialogLanguage::English);
    ASSERT_TRUE(editor.Create());
    editor.ShowWindow(SW_SHOW);
    DialogInput input(editor);
    ASSERT_TRUE(input.EnterText(CCleanWaitConfig::IDC_SLEEP, u"300"));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(step.sleepSeconds, 0u) << "out of range reads as the field's minimum";
    editor.DestroyWindow();
}

TEST_F(CleanStepEditorsTest, SuctionStoresPumpWordsAndAtMost255Point9Seconds) {
    CleanStep step = Step(kCleanSuckInk);
    // Pump n is bit n % 16 of word n / 16, and its box has the id IDC_FIRST_PUMP + n. 0x0004 in
    // word 0 is therefore box 2, while box 29 is bit 13 of word 1, or 0x2000. Labels count from
    // one, hence H30 for box 29.
    step.pumpMask = {0x0004, 0, 0, 0};
    CCleanInkSuctionConfig editor(loop_, 30);
    editor.SetStep(&step);
    editor.SetLanguage(DialogLanguage::Chinese);
    ASSERT_TRUE(editor.Create());
    editor.ShowWindow(SW_SHOW);
    EXPECT_EQ(editor.IsDlgButtonChecked(CCleanInkSuctionConfig::IDC_FIRST_PUMP + 2), BST_CHECKED);
    EXPECT_EQ(editor.GetDlgItemText(CCleanInkSuctionConfig::IDC_FIRST_PUMP + 29), u"H30");
    // The boxes lie inside their group box.
    const UiRect group = editor.GetDlgItem(CCleanInkSuctionConfig::IDC_GROUP)->GetRect();
    const UiRect first = editor.GetDlgItem(CCleanInkSuctionConfig::IDC_FIRST_PUMP)->GetRect();
    EXPECT_GT(first.top, group.top);
    EXPECT_GT(first.left, group.left);
    DialogInput input(editor);
    // A click toggles a box, so this one clears the pump that the step came with. The next two set
    // pumps 0 and 29, leaving 0x0001 and 0x2000.
    ASSERT_TRUE(input.Click(CCleanInkSuctionConfig::IDC_FIRST_PUMP + 2));  // off again
    ASSERT_TRUE(input.Click(CCleanInkSuctionConfig::IDC_FIRST_PUMP));
    ASSERT_TRUE(input.Click(CCleanInkSuctionConfig::IDC_FIRST_PUMP + 29));
    ASSERT_TRUE(input.EnterText(CCleanInkSuctionConfig::IDC_TIME, u"255.9"));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(step.pumpMask, (std::array<uint16_t, 4>{0x0001, 0x2000, 0, 0}));
    EXPECT_DOUBLE_EQ(step.suctionSeconds, 255.9);
    editor.DestroyWindow();

    CleanStep longer = Step(kCleanSuckInk);
    CCleanInkSuctionConfig second(loop_, 30);
    second.SetStep(&longer);
    Run(second, {{CCleanInkSuctionConfig::IDC_TIME, u"256"}});
    // Just the upper limit is checked for 256 s, so this holds whether the editor cuts the time
    // down or falls back to a smaller one.
    EXPECT_LE(longer.suctionSeconds, kMaxStoredSuctionSeconds);
}

TEST_F(CleanStepEditorsTest, FlashCodesAndStrength) {
    using F = CCleanSparyConfig;
    struct Case {
        uint8_t code;
        const char* shown;
        const char* strength;
        uint16_t storedStrength;
        uint8_t storedCode;
    };
    // Codes 0 and 9 are not taken over: the list falls back to 2k and OK stores code 2. A strength
    // outside the range is replaced by 50, not moved to the nearest limit, so both 0 and 101 end
    // as 50, while 35 and 100 are kept.
    const Case cases[] = {
        {0, "2k", "0", 50, 2},
        {6, "50", "100", 100, 6},
        {3, "3k", "35", 35, 3},
        {9, "2k", "101", 50, 2},
    };
    for (const Case& c : cases) {
        CleanStep step = Step(kCleanFlash);
        step.flashFrequency = c.code;
        // Nonzero on purpose: the editor has no say for the operator here, and the step must come
        // out with an interval of 0.
        step.flashInterval = 9;
        F editor(loop_);
        editor.SetStep(&step);
        editor.SetLanguage(DialogLanguage::English);
        ASSERT_TRUE(editor.Create());
        editor.ShowWindow(SW_SHOW);
        auto* list = editor.GetDlgItemAs<ComboBoxControl>(F::IDC_FREQUENCY);
        // The code is cast to int for the message because a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(platform::Utf16ToUtf8(list->GetLBText(list->GetCurSel())), c.shown) << int(c.code);
        // Typed as text: a strength above the range reaches the check as the operator left it.
        editor.GetDlgItem(F::IDC_STRENGTH)->SetWindowText(platform::Utf8ToUtf16(c.strength));
        ASSERT_TRUE(DialogInput(editor).Click(IDOK));
        EXPECT_EQ(step.flashStrength, c.storedStrength) << c.strength;
        EXPECT_EQ(step.flashFrequency, c.storedCode);
        EXPECT_EQ(step.flashInterval, 0);
        editor.DestroyWindow();
    }
}

TEST_F(CleanStepEditorsTest, OutputsAndTheTypeChooser) {
    CleanStep step = Step(kCleanDeviceDriver);
    // A box's id is the number of its bit in the mask. Bit 23 is set beforehand to show that OK
    // keeps an output that was already on, next to the clicked 0 and 29.
    step.outputMask = 1u << 23;
    CCleanPTDevice outputs(loop_);
    outputs.SetStep(&step);
    outputs.SetLanguage(DialogLanguage::English);
    ASSERT_TRUE(outputs.Create());
    outputs.ShowWindow(SW_SHOW);
    EXPECT_EQ(outputs.GetDlgItemText(23), u"J159.4");
    EXPECT_EQ(outputs.IsDlgButtonChecked(23), BST_CHECKED);
    DialogInput input(outputs);
    ASSERT_TRUE(input.Click(0));
    ASSERT_TRUE(input.Click(29));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(step.outputMask, (1u << 0) | (1u << 23) | (1u << 29));
    outputs.DestroyWindow();

    for (const auto& [language, first, count] :
         {std::tuple{DialogLanguage::English, "Sleep", 14}, std::tuple{DialogLanguage::Chinese, "空操作", 14}}) {
        CCleanStepsTypeSelect chooser(loop_);
        chooser.SetLanguage(language);
        ASSERT_TRUE(chooser.Create());
        chooser.ShowWindow(SW_SHOW);
        auto* list = chooser.GetDlgItemAs<ComboBoxControl>(CCleanStepsTypeSelect::IDC_TYPE);
        EXPECT_EQ(list->GetCount(), count);
        EXPECT_EQ(platform::Utf16ToUtf8(list->GetLBText(list->GetCurSel())), first);
        DialogInput pick(chooser);
        // Entry 7 is the same kind of step in both languages, although the lists differ in their
        // first entry. The chooser hands back the text in the dialog's language, not a step type
        // number.
        ASSERT_TRUE(pick.SelectItem(CCleanStepsTypeSelect::IDC_TYPE, 7));
        ASSERT_TRUE(pick.Click(IDOK));
        EXPECT_EQ(chooser.GetSelectedType(), language == DialogLanguage::English ? "Suck Ink" : "吸墨");
        chooser.DestroyWindow();
    }
}

}  // namespace
