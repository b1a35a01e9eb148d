// The panel's idle and print screens over a fake window, as one table of their edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/TextConvert.h"
#include "operations/panel/PanelMenus.h"
#include "operations/panel/PanelScreens.h"
#include "tests/operations/panel/PanelRig.h"

namespace {

// Unlike the menu cases, a case here scripts its own cycles, because several of them change keys
// or state between two cycles.
struct ScreenCase {
    const char* name;
    // Called without a check for an empty function, so a case with nothing to prepare still passes
    // an empty lambda.
    std::function<void(FakePanelHost&)> setup;
    // Runs the screen cycles of the case.
    std::function<void(FakePanelHost&, PanelScreens&)> run;
    std::function<void(FakePanelHost&)> check;
};

void Idle(FakePanelHost&, PanelScreens& s) { s.PanelIdleScreen(); }
void Print(FakePanelHost&, PanelScreens& s) { s.PanelPrintScreen(); }

// Sensor 6 is the door, with 0 for open, and sensor 8 set to 1 is the collision sensor. Unless a
// case says otherwise, the panel has two rows, at 0x80 and 0x90, and paper is present.
const ScreenCase kCases[] = {
    {"two-line idle shows origin and width",
     [](FakePanelHost& h) { h.texts["x_orgin"] = "12.7"; }, Idle,
     [](FakePanelHost& h) {
         EXPECT_EQ(h.Line(0x80), "");
         // The origin is cut to its whole part, 12.7 to 12, and the width 1111.25 mm likewise to
         // 1111.
         EXPECT_EQ(h.Line(0x90), "O:12,W:1111");
         // A two-row panel gets no third row, so this address stays unwritten.
         EXPECT_EQ(h.Line(0xA0), "<none>");
         EXPECT_EQ(h.postedTexts["statusled"], "Ready");
         EXPECT_EQ(h.state.panelReady.load(), 1);
         // The toolbar is refreshed on this first idle cycle; the next case starts with idleMark
         // already set and expects no refresh.
         EXPECT_EQ(h.refreshes, 1);
         ASSERT_EQ(h.LogsWithCode(PanelScreens::kIdleLogCode), 1u);
     }},
    {"four-line idle with speed and direction",
     [](FakePanelHost& h) {
         h.lineCount = 4;
         h.texts = {{"x_orgin", "abc"}, {"m_print_speed", "High"}, {"m_print_direction", "Bi"}};
         h.state.idleMark = 1;
     },
     Idle,
     [](FakePanelHost& h) {
         // A text that is not a number counts as 0.
         EXPECT_EQ(h.Line(0x90), "White lace:0");
         EXPECT_EQ(h.Line(0xA0), "Paper width:1111");
         // The speed text, the fixed word "speed" with two spaces, and the direction text are
         // joined as they are, hence no space after "High".
         EXPECT_EQ(h.Line(0xB0), "Highspeed  Bi");
         EXPECT_EQ(h.refreshes, 0);
     }},
    {"down without paper shows media end and requests no jog",
     [](FakePanelHost& h) {
         h.paper = false;
         h.Press(PanelKey::down);
     },
     Idle,
     [](FakePanelHost& h) {
         // Missing paper wins over the held key: the message takes both rows and no press reaches
         // the button.
         EXPECT_EQ(h.Line(0x80), "Media End!");
         EXPECT_EQ(h.Line(0x90), " ");
         EXPECT_EQ(h.Count("Toolbar_MoveDown_Y", "mousedown"), 0u);
     }},
    {"down held, then released, jogs down",
     [](FakePanelHost& h) { h.Press(PanelKey::down); },
     [](FakePanelHost& h, PanelScreens& s) {
         s.PanelIdleScreen();
         h.Release(PanelKey::down);
         s.PanelIdleScreen();
     },
     [](FakePanelHost& h) {
         // The held state sends the mousedown; the released state sends the matching mouseup and
         // resets the key to 0. Without that reset the mouseup would be repeated in each cycle.
         EXPECT_EQ(h.Count("Toolbar_MoveDown_Y", "mousedown"), 1u);
         EXPECT_EQ(h.Count("Toolbar_MoveDown_Y", "mouseup"), 1u);
         EXPECT_EQ(h.Key(PanelKey::down), 0);
         EXPECT_EQ(h.Line(0x80), "");  // the second cycle shows no jog
     }},
    {"collision over an open door and a held jog key",
     [](FakePanelHost& h) {
         h.printedPose = true;
         h.sensors[{0, 6}] = 0;
         h.sensors[{0, 8}] = 1;
         h.Press(PanelKey::left);
     },
     Idle,
     [](FakePanelHost& h) {
         // The collision text wins over both the door and the jog text, but only on the display:
         // the jog itself is still started and flagged.
         EXPECT_EQ(h.Line(0x80), "Collision Sensor");
         EXPECT_EQ(h.Count("Toolbar_MoveLeft", "mousedown"), 1u);
         EXPECT_EQ(h.jog.xLeft.load(), 1);
     }},
    {"open door alone",
     [](FakePanelHost& h) {
         h.printedPose = true;
         h.sensors[{0, 6}] = 0;
     },
     Idle, [](FakePanelHost& h) { EXPECT_EQ(h.Line(0x80), "Door open，Please check!"); }},
    {"a disabled up button gets the press but no panel jog flag",
     [](FakePanelHost& h) {
         h.disabled.insert("Toolbar_MoveUp_Y");
         h.Press(PanelKey::up);
     },
     Idle,
     [](FakePanelHost& h) {
         // The notification is sent whatever the button's state, and so is the text shown. Only
         // the jog flag depends on the button being enabled.
         EXPECT_EQ(h.Count("Toolbar_MoveUp_Y", "mousedown"), 1u);
         EXPECT_EQ(h.jog.yUp.load(), 0);
         EXPECT_EQ(h.Line(0x80), "Move up Y");
     }},
    {"origin and cut releases click the origin buttons",
     [](FakePanelHost& h) {
         h.Release(PanelKey::orgin);
         h.Release(PanelKey::cut);
     },
     Idle,
     [](FakePanelHost& h) {
         // Both releases are taken in the same cycle; handling one key does not hold back the
         // other.
         EXPECT_EQ(h.Count("Toolbar_SetAsOrigin_X", "click"), 1u);
         EXPECT_EQ(h.Count("Toolbar_GotoOrigin_X", "click"), 1u);
     }},
    {"cleaning state changes no line and clears the keys but quality",
     [](FakePanelHost& h) {
         h.state.cleaningState = 1;
         // Filled in beforehand so that the check can tell an untouched row from one written
         // again.
         h.pending[0x80] = "Cleaning";
         h.Press(PanelKey::down);
         h.Release(PanelKey::quality);
     },
     Idle,
     [](FakePanelHost& h) {
         EXPECT_EQ(h.Line(0x80), "Cleaning");
         EXPECT_EQ(h.Line(0x90), "<none>");
         // The held key is cleared without a mousedown, as the empty notification list shows. The
         // quality key's release is left pending.
         EXPECT_EQ(h.Key(PanelKey::down), 0);
         EXPECT_EQ(h.Key(PanelKey::quality), 2);
         EXPECT_TRUE(h.notified.empty());
     }},
    {"progress 0.375",
     [](FakePanelHost& h) { h.progress = 0.375; }, Print,
     [](FakePanelHost& h) {
         // 0.375 is 37.5 percent, and the fraction is dropped rather than rounded up to 38.
         EXPECT_EQ(h.postedTexts["statusled"], "37%");
         EXPECT_EQ(h.Line(0x80), "Print:37%");
         EXPECT_EQ(h.jogReleases, 1);
     }},
    {"step and L-R with an odd first half",
     [](FakePanelHost& h) { h.texts = {{"trim0", "5"}, {"adjusted_two_way", "12"}}; }, Print,
     [](FakePanelHost& h) { EXPECT_EQ(h.Line(0x90), "Step:5, L-R:12"); }},
    {"step and L-R with an even first half",
     [](FakePanelHost& h) { h.texts = {{"trim0", "15"}, {"adjusted_two_way", "12"}}; }, Print,
     [](FakePanelHost& h) { EXPECT_EQ(h.Line(0x90), "Step:15,L-R:12"); }},
    {"cancel, cancel again, cancel then confirm",
     [](FakePanelHost&) {},
     [](FakePanelHost& h, PanelScreens& s) {
         // The checks sit between the cycles because the later ones overwrite the rows.
         h.state.printJobRunning = 1;
         h.Release(PanelKey::printCancel);
         s.PanelPrintScreen();
         EXPECT_EQ(h.Line(0x80), "Cancel?");
         EXPECT_EQ(h.Line(0x90), " ");
         // A second cancel takes the question back, so the printing lines return with the next
         // renewal.
         h.Release(PanelKey::printCancel);
         for (int i = 0; i < 40; ++i)  // the printing screen renews its lines every 40th cycle
             s.PanelPrintScreen();
         EXPECT_EQ(h.Line(0x80), "Print:0%");
         // Asks again from the start, to show that the withdrawn question left nothing behind that
         // would block a new one.
         h.Release(PanelKey::printCancel);
         s.PanelPrintScreen();
         h.Release(PanelKey::confirm);
         s.PanelPrintScreen();
         EXPECT_EQ(h.Line(0x80), "Cancel");
         // One more cycle after the confirm, to show that the cancel is not started twice.
         s.PanelPrintScreen();
     },
     [](FakePanelHost& h) {
         EXPECT_EQ(h.cancels, 1);  // once, though the question stays up until the cancel resets it
         EXPECT_GE(h.disables, 1);
     }},
    {"paused with the clean key released shows the cleaning menu",
     [](FakePanelHost& h) {
         h.state.operatorPause = 1;
         h.procedures = {CleanProcedure(1)};
         h.procedureNames = {"Strong"};
         h.Release(PanelKey::cleanPrinters);
     },
     Print,
     [](FakePanelHost& h) {
         // The cleaning menu replaces the paused screen for this cycle, which is why the jog keys
         // are not driven.
         EXPECT_EQ(h.Line(0x80), std::string(1, PanelMenus::kPointer) + " Strong");
         EXPECT_EQ(h.jogKeys, 0);
     }},
    {"paused shows Pause, drives the X jog keys and resets the keys",
     [](FakePanelHost& h) {
         h.state.operatorPause = 1;
         h.Press(PanelKey::down);
     },
     Print,
     [](FakePanelHost& h) {
         EXPECT_EQ(h.Line(0x80), "Pause");
         EXPECT_EQ(h.Line(0x90), " ");
         // The fake only counts this call, so the reset of the down key checked next comes from
         // the screen itself.
         EXPECT_EQ(h.jogKeys, 1);
         EXPECT_EQ(h.Key(PanelKey::down), 0);
     }},
    // The status monitor's own pause guard is not the paused screen: that follows the pause the
    // toolbar's button and the panel's pause key continue.
    {"the monitor's pause guard alone keeps the print screen",
     [](FakePanelHost& h) {
         h.state.alarmPause = 1;
         h.progress = 0.15;
         h.Press(PanelKey::left);
     },
     Print,
     [](FakePanelHost& h) {
         // The held left key must not jog here: the print screen asks for jogs to be released
         // instead of driving them.
         EXPECT_EQ(h.Line(0x80), "Print:15%");
         EXPECT_EQ(h.jogKeys, 0);
         EXPECT_EQ(h.jogReleases, 1);
     }},
    {"pause released while the pause procedure runs stays pending",
     [](FakePanelHost& h) {
         h.state.pauseBusy = 1;
         h.Release(PanelKey::printPause);
     },
     Print,
     [](FakePanelHost& h) {
         // The key keeps its state 2 instead of being cleared, so a later cycle can still act on
         // the tap once the procedure has ended.
         EXPECT_EQ(h.Count("Toolbar_Pause", "click"), 0u);
         EXPECT_EQ(h.Key(PanelKey::printPause), 2);
     }},
    {"pause released clicks the pause button",
     [](FakePanelHost& h) { h.Release(PanelKey::printPause); }, Print,
     [](FakePanelHost& h) {
         EXPECT_EQ(h.Count("Toolbar_Pause", "click"), 1u);
         EXPECT_EQ(h.LogsWithCode(PanelScreens::kPausePressLogCode), 1u);
     }},
};

class PanelScreenTable : public ::testing::TestWithParam<ScreenCase> {};

// Setup runs after the menus and screens are built, so their constructors see the default host.
// Anything a case sets must therefore be read during a cycle to have an effect.
TEST_P(PanelScreenTable, Case)
{
    EnglishMode english;
    FakePanelHost host;
    // Built first because the screens take the menus by argument, to show them from within the
    // idle and print screens.
    PanelMenus menus(host);
    PanelScreens screens(host, menus);
    GetParam().setup(host);
    GetParam().run(host, screens);
    GetParam().check(host);
}

// Turns a case name into a valid gtest name: "progress 0.375" becomes progress_0_375.
INSTANTIATE_TEST_SUITE_P(Screens, PanelScreenTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(uint8_t(*p)) ? *p : '_';
                             return name;
                         });

// No EnglishMode here, so the texts are the Chinese ones.
TEST(PanelScreens, ChineseStepLineIsEvenInGbkBytes)
{
    FakePanelHost host;
    PanelMenus menus(host);
    PanelScreens screens(host, menus);
    host.texts = {{"trim0", "5"}, {"adjusted_two_way", "-3"}};
    screens.PanelPrintScreen();
    // The first half is padded to an even number of bytes. In GBK the two characters take 4 bytes
    // and ":5," takes 3, which makes 7, so a space is added to reach 8. The English cases above
    // follow the same rule: "Step:5," has 7 bytes and gets a space, "Step:15," has 8 and gets
    // none.
    EXPECT_EQ(host.Line(0x90), "步进:5, 双向:-3");
    EXPECT_EQ(Utf8ToGbk("步进:5, ").size() % 2, 0u);
}

// Of the three cycles, the first logs, the second shows the same lines and stays silent, and the
// third logs again because the origin changes from 0 to 3.
TEST(PanelScreens, IdleLogsOnlyWhenTheScreenChanges)
{
    EnglishMode english;
    FakePanelHost host;
    PanelMenus menus(host);
    PanelScreens screens(host, menus);
    screens.PanelIdleScreen();
    screens.PanelIdleScreen();
    host.texts["x_orgin"] = "3";
    screens.PanelIdleScreen();
    EXPECT_EQ(host.LogsWithCode(PanelScreens::kIdleLogCode), 2u);
    // The entry joins the rows without separators, beginning with the empty first one. It includes
    // the texts for four rows although this panel has two, and with no speed or direction set the
    // last is just "speed" and two spaces.
    EXPECT_EQ(host.logs.back().second, "按键板操作:   O:3,W:1111Paper width:1111speed  ");  // all four lines
}

}  // namespace
