// A tap of a tenth of a second on the panel, from the status frames' key words (every 50 ms) to
// what the status step does with it, in every state of the machine and at every phase of the
// frames against the step. The toolbar is modelled as the window's is: a click on a greyed button
// does nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "operations/panel/BoardStatusUi.h"
#include "operations/panel/PanelMenus.h"
#include "tests/operations/panel/PanelRig.h"

namespace {

struct ToolbarHost : FakePanelHost {
    std::vector<std::string> clicks;  // clicks the toolbar took
    void Notify(const std::string& control, const std::string& type) override
    {
        FakePanelHost::Notify(control, type);
        if (type == "click" && !disabled.count(control))
            clicks.push_back(control);
    }
    size_t Taken(const std::string& control) const
    {
        size_t n = 0;
        for (const std::string& c : clicks)
            n += c == control ? 1 : 0;
        return n;
    }
};

struct Tap {
    PanelKey key;
    int atMs;
    int holdMs = 100;
};

struct TapCase {
    const char* name;
    std::function<void(ToolbarHost&)> setup;
    std::vector<Tap> taps;
    // Called at each status step's time (ms): what the machine does meanwhile; false when the step
    // stands still then (a busy machine).
    std::function<bool(ToolbarHost&, int)> meanwhile;
    std::function<void(ToolbarHost&)> check;
};

const char* TapKeyName(PanelKey key)
{
    switch (key) {
    case PanelKey::printPause: return "printPause";
    case PanelKey::printCancel: return "printCancel";
    case PanelKey::confirm: return "confirm";
    case PanelKey::menu: return "menu";
    case PanelKey::down: return "down";
    case PanelKey::cut: return "cut";
    default: return "";
    }
}

void TapPrinting(ToolbarHost& h)
{
    h.state.printJobRunning = 1;
    h.state.printing = 1;
}

void TapPaused(ToolbarHost& h)
{
    TapPrinting(h);
    h.state.operatorPause = 1;
    h.state.paused = 1;
}

std::string MenuLine(const std::string& text) { return std::string(1, PanelMenus::kPointer) + " " + text; }

const TapCase kTapCases[] = {
    {"idle, cut goes to the X origin", [](ToolbarHost&) {}, {{PanelKey::cut, 20}}, nullptr,
     [](ToolbarHost& h) { EXPECT_EQ(h.Taken("Toolbar_GotoOrigin_X"), 1u); }},
    {"idle, menu opens the main menu", [](ToolbarHost&) {}, {{PanelKey::menu, 20}}, nullptr,
     [](ToolbarHost& h) { EXPECT_EQ(h.Line(0x80), MenuLine("Calibration")); }},
    {"menu, down moves to the next item",
     [](ToolbarHost& h) { h.Release(PanelKey::menu); }, {{PanelKey::down, 20}}, nullptr,
     [](ToolbarHost& h) {
         EXPECT_EQ(h.Line(0x80), "  Calibration");
         EXPECT_EQ(h.Line(0x90), MenuLine("Striped"));
     }},
    {"printing, pause clicks the pause button", TapPrinting, {{PanelKey::printPause, 20}}, nullptr,
     [](ToolbarHost& h) { EXPECT_EQ(h.Taken("Toolbar_Pause"), 1u); }},
    {"printing, pause while the button is greyed until the first pass has fired",
     [](ToolbarHost& h) {
         TapPrinting(h);
         h.disabled.insert("Toolbar_Pause");
     },
     {{PanelKey::printPause, 20}},
     [](ToolbarHost& h, int ms) {
         if (ms == 600)
             h.disabled.erase("Toolbar_Pause");
         return true;
     },
     [](ToolbarHost& h) {
         EXPECT_EQ(h.Taken("Toolbar_Pause"), 1u);
         EXPECT_EQ(h.Key(PanelKey::printPause), 0);
     }},
    {"paused, continue tapped while the pause is still being carried out",
     [](ToolbarHost& h) {
         TapPaused(h);
         h.state.pauseRequest = 1;
         h.disabled.insert("Toolbar_Pause");
     },
     {{PanelKey::printPause, 20}},
     [](ToolbarHost& h, int ms) {
         if (ms == 600) {
             h.state.pauseRequest = 0;
             h.disabled.erase("Toolbar_Pause");
         }
         return true;
     },
     [](ToolbarHost& h) { EXPECT_EQ(h.Taken("Toolbar_Pause"), 1u); }},
    {"paused, pause continues", TapPaused, {{PanelKey::printPause, 20}}, nullptr,
     [](ToolbarHost& h) { EXPECT_EQ(h.Taken("Toolbar_Pause"), 1u); }},
    {"printing, cancel then confirm", TapPrinting, {{PanelKey::printCancel, 20}, {PanelKey::confirm, 420}}, nullptr,
     [](ToolbarHost& h) { EXPECT_EQ(h.cancels, 1); }},
    {"printing, confirm tapped before the question was drawn", TapPrinting,
     {{PanelKey::printCancel, 20}, {PanelKey::confirm, 170}},
     [](ToolbarHost&, int ms) { return ms >= 400; },  // no step from the cancel until after the confirm
     [](ToolbarHost& h) { EXPECT_EQ(h.cancels, 1); }},
    {"paused, cancel then confirm", TapPaused, {{PanelKey::printCancel, 20}, {PanelKey::confirm, 420}}, nullptr,
     [](ToolbarHost& h) { EXPECT_EQ(h.cancels, 1); }},
};

void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

// The key word of the frame at `ms`: all 24 key bits set but those of the keys held then.
uint32_t TapWordAt(const PanelKeys& keys, const std::vector<Tap>& taps, int ms)
{
    uint32_t word = 0x00FFFFFFu;
    for (const Tap& tap : taps)
        if (ms >= tap.atMs && ms < tap.atMs + tap.holdMs)
            word &= ~(1u << keys.KeyMap().at(TapKeyName(tap.key)));
    return word;
}

class PanelKeyTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(PanelKeyTap, TakenAtEveryPhaseOfTheFrames)
{
    const TapCase& c = GetParam();
    // Frames every 50 ms, at each offset from the status step's 50 ms cycle.
    for (int phase : {0, 10, 25, 40, 49}) {
        SCOPED_TRACE("frames at +" + std::to_string(phase) + " ms");
        EnglishMode english;
        ToolbarHost host;
        BoardStatusUi ui(host);
        c.setup(host);
        for (int ms = 0; ms <= 2000; ++ms) {
            if (ms % 50 == phase)
                host.keys.Update(TapWordAt(host.keys, c.taps, ms));
            if (ms % 50 != 0)
                continue;
            if (c.meanwhile && !c.meanwhile(host, ms))
                continue;
            ui.BoardStatusUiStep();
            host.now += 0.05;
        }
        c.check(host);
    }
}

INSTANTIATE_TEST_SUITE_P(States, PanelKeyTap, ::testing::ValuesIn(kTapCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(uint8_t(*p)) ? *p : '_';
    return name;
});

// While paused, the panel's left key is let go while the status step is still starting its jog
// (the window's "mousedown" runs on the step's thread): the jog is still let go in the next cycle.
TEST(PanelKeyTapWhilePaused, AJogKeyLetGoWhileItsJogStartsStopsTheJog)
{
    struct JogHost : ToolbarHost {
        int downs = 0, ups = 0;
        void PanelJogKeys() override
        {
            if (keys.State(PanelKey::left) == 1) {
                ++downs;
                keys.Update(0x00FFFFFFu);  // the release's frame comes meanwhile
            } else if (keys.State(PanelKey::left) == 2) {
                keys.SetState(PanelKey::left, 0);
                ++ups;
            }
        }
    };
    EnglishMode english;
    JogHost host;
    BoardStatusUi ui(host);
    TapPaused(host);
    host.keys.Update(0x00FFFFFFu & ~(1u << host.keys.KeyMap().at("left")));
    for (int i = 0; i < 3; ++i)
        ui.BoardStatusUiStep();
    EXPECT_EQ(host.downs, 1);
    EXPECT_EQ(host.ups, 1);
    EXPECT_EQ(host.Line(0x80), "Pause");
}

}  // namespace
