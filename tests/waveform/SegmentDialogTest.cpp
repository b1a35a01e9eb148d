// The segment dialog: its three values shown with three decimals, read back on OK with warnings
// for values beyond the limits, left alone on Cancel.
#include <gtest/gtest.h>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "waveform/CdlgSetWave.h"

using namespace platform::ui;

// Each case opens the dialog on the same three values, 1.5, 2.25 and 10, and types its own texts
// over them. The dialog is given pointers to the local doubles, so they must outlive it. OK writes
// through them even when a warning box was shown; Cancel leaves them as they were.
TEST(SegmentDialog, ShowsReadsAndWarns) {
    struct Case {
        const char* name;
        const char16_t *start, *end, *length;
        int button;
        double wantStart, wantEnd, wantLength;
        std::vector<std::string> boxes;
    };
    // Each row sets off one rule at most. 40 V down to 0 over a length of 10 is only 4 V/us, so
    // the voltage warning comes alone; 36 V over a length of 1 is just beyond 35. Length 0 between
    // two different voltages counts as too steep, and text that is no number reads as 0 without a
    // box.
    const Case cases[] = {
        {"in limits", u"2", u"30", u"1", IDOK, 2, 30, 1, {}},
        {"above 37.5 V", u"40", u"0", u"10", IDOK, 40, 0, 10, {"波形含有大于限定电压值"}},
        {"length 0, two voltages", u"1", u"2", u"0", IDOK, 1, 2, 0, {"波形含有大于限定斜率值"}},
        {"steeper than 35 V/us", u"0", u"36", u"1", IDOK, 0, 36, 1, {"波形含有大于限定斜率值"}},
        {"text that is no number", u"abc", u"2", u"1", IDOK, 0, 2, 1, {}},
        {"cancel", u"9", u"9", u"9", IDCANCEL, 1.5, 2.25, 10, {}},
    };
    for (const Case& c : cases) {
        PlainUiLoop loop;
        ScriptedPrompts script;
        UiPrompts prompts(loop, script);
        double start = 1.5, end = 2.25, length = 10;
        CdlgSetWave dialog(loop, &start, &end, &length, &prompts);
        DialogInput input(dialog);
        std::vector<std::u16string> shown;
        // Posted before DoModal because that call blocks: the loop runs the job once the dialog is
        // open, and the click at its end lets DoModal return.
        loop.Post([&] {
            for (int id : {CdlgSetWave::IDC_START, CdlgSetWave::IDC_END, CdlgSetWave::IDC_LENGTH})
                shown.push_back(dialog.GetDlgItemText(id));
            input.EnterText(CdlgSetWave::IDC_START, c.start);
            input.EnterText(CdlgSetWave::IDC_END, c.end);
            input.EnterText(CdlgSetWave::IDC_LENGTH, c.length);
            input.Click(c.button);
        });
        EXPECT_EQ(dialog.DoModal(), c.button) << c.name;
        EXPECT_EQ(shown, (std::vector<std::u16string>{u"1.500", u"2.250", u"10.000"})) << c.name;
        EXPECT_EQ(start, c.wantStart) << c.name;
        EXPECT_EQ(end, c.wantEnd) << c.name;
        EXPECT_EQ(length, c.wantLength) << c.name;
        std::vector<std::string> boxes;
        for (const ShownPrompt& p : script.Shown()) {
            boxes.push_back(platform::Utf16ToUtf8(p.box.text));
            EXPECT_EQ(p.box.caption, u"警告");
            EXPECT_EQ(p.box.flags, MB_OKCANCEL | MB_TOPMOST);
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }
}
