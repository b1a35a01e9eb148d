// The toolbar during printing, the panel key reset and the status texts.
#include "printjob/monitor/PrintTimeHelpers.h"

#include <gtest/gtest.h>

#include <map>

#include "boardlink/link/PanelKeys.h"
#include "boardlink/motion/MachineState.h"

namespace {

// Each row compares the whole map of changes, so a control that is touched but not listed fails
// the row just as a missing one does. A pending pause or cancel request must leave the toolbar
// alone, hence the empty maps.
TEST(PrintToolbar, EnabledStatesWhilePrinting) {
    struct Case {
        const char* name;
        uint8_t pauseRequest, cancelRequest, printing, paused, pattern, cleaning;
        std::map<std::string, bool> expected;  // every control that changes
    };
    const Case cases[] = {
        {"pause requested", 1, 0, 1, 1, 0, 0, {}},
        {"cancel requested", 0, 1, 1, 0, 0, 0, {}},
        {"printing and paused", 0, 0, 1, 1, 0, 0,
         {{"trim_btn", true}, {"adjusted_two_way_btn", true}, {"Toolbar_Clean", true}, {"Toolbar_Clean2", true},
          {"Toolbar_Pause", true}}},
        {"printing a pattern", 0, 0, 1, 0, 1, 0,
         {{"trim_btn", false}, {"adjusted_two_way_btn", false}, {"Toolbar_Pause", true}}},
        {"cleaning, not printing", 0, 0, 0, 0, 0, 1,
         {{"trim_btn", false}, {"adjusted_two_way_btn", false}, {"Toolbar_Pause", false}}},
        {"pattern flag without printing", 0, 0, 0, 0, 1, 0,
         {{"trim_btn", true}, {"adjusted_two_way_btn", true}, {"Toolbar_Pause", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row keeps flags from leaking into the next one.
        MachineState state;
        state.pauseRequest = c.pauseRequest;
        state.cancelRequest = c.cancelRequest;
        state.printing = c.printing;
        state.paused = c.paused;
        state.patternJob = c.pattern;
        state.cleaningState = c.cleaning;
        std::map<std::string, bool> changed;
        RefreshPrintToolbar(state, [&](const std::string& name, bool enable) {
            // The map alone would hide a control set twice, because the second value overwrites
            // the first. Checking before the insert makes each control change at most once per
            // refresh.
            EXPECT_EQ(changed.count(name), 0u) << name;
            changed[name] = enable;
        });
        EXPECT_EQ(changed, c.expected);
    }
}

TEST(PanelKeyReset, AQualityPressStaysAndEveryOtherIsDropped) {
    PanelKeys keys;
    MachineState state;
    // State 1 is a key held down and 2 a press that has been released, as the Update calls in the
    // next test show. The reset must drop both kinds, except for the quality key.
    keys.SetState(PanelKey::quality, 2);
    keys.SetState(PanelKey::printPause, 2);
    keys.SetState(PanelKey::menu, 1);
    state.panelCancelConfirm = 1;
    ResetLedDisplay(keys, state);
    EXPECT_EQ(keys.State(PanelKey::quality), 2);
    EXPECT_EQ(keys.State(PanelKey::printPause), 0);
    EXPECT_EQ(keys.State(PanelKey::menu), 0);
    EXPECT_EQ(state.panelCancelConfirm.load(), 0);
}

// The paused panel screen keeps the jog and pause keys' releases through its reset: a release the
// status thread reports just before the reset is not lost (the jog would never be let go), and a
// key still held loses its press but still ends in a release.
TEST(PanelKeyReset, KeptKeysKeepTheirReleaseAndAHeldKeyStillEndsInOne) {
    constexpr uint32_t kNothingHeld = 0xFFFFFFFFu;  // keys are active low
    // Clearing bit 22 of the all-ones word gives 0xFFBFFFFF, which reads as the left key down and
    // all others up.
    constexpr uint32_t kLeftHeld = kNothingHeld & ~(1u << 22);
    PanelKeys keys;
    MachineState state;
    // A release is reported only after a press, so the key goes down and up again to reach state
    // 2.
    keys.Update(kLeftHeld);
    keys.Update(kNothingHeld);
    ASSERT_EQ(keys.State(PanelKey::left), 2);
    keys.SetState(PanelKey::printCancel, 2);
    ResetLedDisplay(keys, state, {PanelKey::printPause, PanelKey::left, PanelKey::right});
    EXPECT_EQ(keys.State(PanelKey::left), 2);
    EXPECT_EQ(keys.State(PanelKey::printCancel), 0);

    // Takes the kept release away, as a reader of the key would, so the next press starts from 0.
    keys.SetState(PanelKey::left, 0);
    keys.Update(kLeftHeld);
    ASSERT_EQ(keys.State(PanelKey::left), 1);
    // The keep list protects a release (2), not a press (1). The key is still down in the last
    // word given to Update, and the reset must not forget that, or letting go would not produce
    // the 2 expected below.
    ResetLedDisplay(keys, state, {PanelKey::printPause, PanelKey::left, PanelKey::right});
    EXPECT_EQ(keys.State(PanelKey::left), 0);
    keys.Update(kNothingHeld);
    EXPECT_EQ(keys.State(PanelKey::left), 2);
}

TEST(PrintTimeTexts, CleaningStatusAndTrim) {
    EXPECT_EQ(CleaningStatusText(true, true, "就绪"), "Clean");
    EXPECT_EQ(CleaningStatusText(true, false, "就绪"), "清洗");
    // In English the ready text is fixed and the passed one is ignored; in the other language the
    // passed text is returned as it is.
    EXPECT_EQ(CleaningStatusText(false, true, "就绪"), "Ready");
    EXPECT_EQ(CleaningStatusText(false, false, "就绪"), "就绪");
    EXPECT_EQ(FormatTrimText(0.25), "0.25");
    EXPECT_EQ(FormatTrimText(-3), "-3");
    // Six significant digits are kept, so larger values are rounded and switch to exponent form.
    EXPECT_EQ(FormatTrimText(1234567), "1.23457e+06");
}

}  // namespace
