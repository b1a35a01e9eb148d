#include <gtest/gtest.h>

#include "boardlink/link/PanelKeys.h"

namespace {

// Keys are active low: a key word with every bit set has no key down.
constexpr uint32_t kNone = 0xFFFFFFFFu;
uint32_t Down(int bit) { return kNone & ~(1u << bit); }

constexpr int kMenuBit = 14, kConfirmBit = 23, kPauseBit = 12;

// The screens clear keys at their own pace, between status frames. A key held across such a
// clear still ends in a release, as long as its press was counted.
TEST(PanelKeyReleases, AKeyClearedWhileHeldStillReportsItsRelease) {
    PanelKeys keys;
    keys.Update(Down(kConfirmBit));
    EXPECT_EQ(keys.State(PanelKey::confirm), 1);
    keys.SetState(PanelKey::confirm, 0);  // a screen's clear between the last held frame and the release
    keys.Update(kNone);
    EXPECT_EQ(keys.State(PanelKey::confirm), 2);
    // Consumed: later frames without the key leave it idle.
    keys.SetState(PanelKey::confirm, 0);
    keys.Update(kNone);
    EXPECT_EQ(keys.State(PanelKey::confirm), 0);
}

TEST(PanelKeyReleases, APressThatWasNotAllowedGivesNoRelease) {
    PanelKeys keys;
    // The pause key counts a press only while its last one is consumed.
    keys.SetState(PanelKey::printPause, 2);
    keys.Update(Down(kPauseBit));
    keys.SetState(PanelKey::printPause, 0);
    keys.Update(kNone);
    EXPECT_EQ(keys.State(PanelKey::printPause), 0);
    // Menu and cleaning keys exclude each other.
    keys.SetState(PanelKey::cleanPrinters, 1);
    keys.Update(Down(kMenuBit) & Down(19));
    keys.SetState(PanelKey::menu, 0);
    keys.Update(kNone);
    EXPECT_EQ(keys.State(PanelKey::menu), 0);
}

}  // namespace
