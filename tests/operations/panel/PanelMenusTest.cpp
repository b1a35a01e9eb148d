// The panel menus over a fake window, as one table of their edge cases: each case is a list of
// key releases, one per menu cycle, and what the menu shows and did afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "operations/panel/PanelMenus.h"
#include "tests/operations/panel/PanelRig.h"

namespace {

// The row of the selected item starts with this pointer and a space, the other rows with two
// spaces, so the expected texts below line up either way.
const std::string P(1, PanelMenus::kPointer);

// The item numbers expected below are paths through the menu: 13 is the third entry under item 1,
// and 131 the first entry under 13.
struct MenuCase {
    const char* name;
    PanelMenus::Menu menu;
    int lines;
    // May be left empty as {}, since the test body calls it only when it is set.
    std::function<void(FakePanelHost&)> setup;
    std::vector<PanelKey> presses;  // released one per cycle; an opening cycle comes first
    std::function<void(FakePanelHost&, PanelMenus&)> check;
};

// The key that opens a menu also keeps it open: its state stays 2 until the menu closes and sets
// it to 0. That is why the cases read this key to tell an open menu from a closed one.
PanelKey OpeningKey(PanelMenus::Menu menu)
{
    return menu == PanelMenus::Menu::Main ? PanelKey::menu
           : menu == PanelMenus::Menu::Clean ? PanelKey::cleanPrinters : PanelKey::quality;
}

// Runs one cycle of the chosen menu directly, without the idle or print screen around it.
void Cycle(PanelMenus& menus, PanelMenus::Menu menu)
{
    if (menu == PanelMenus::Menu::Main)
        menus.PanelMainMenu();
    else if (menu == PanelMenus::Menu::Clean)
        menus.PanelCleanMenu();
    else
        menus.PanelSpeedMenu();
}

// The procedure without steps stands in the middle, so that leaving it out shifts the menu numbers
// against the table's indices.
void ThreeProcedures(FakePanelHost& h)
{
    h.procedures = {CleanProcedure(2), CleanProcedure(), CleanProcedure(1)};
    h.procedureNames = {"Normal", "Empty", "Strong"};
}

using M = PanelMenus::Menu;
using K = PanelKey;

const MenuCase kCases[] = {
    {"four line main menu moves down without scrolling", M::Main, 4, {}, {K::down, K::down, K::down, K::down},
     [](FakePanelHost& h, PanelMenus& m) {
         // Four downs from item 1 go 2, 3, 4 and then stay at 4: the selection stops at the last
         // item and does not wrap.
         EXPECT_EQ(m.Selection(M::Main), 4);
         EXPECT_EQ(m.Window(M::Main), (std::set<int>{1, 2, 3, 4}));
         EXPECT_EQ(h.Line(0x80), "  Calibration");
         EXPECT_EQ(h.Line(0xB0), P + " Auto medium");
         EXPECT_EQ(h.Key(K::menu), 2);
     }},
    {"four line main menu opens selected", M::Main, 4, {}, {},
     [](FakePanelHost& h, PanelMenus&) {
         EXPECT_EQ(h.Line(0x80), P + " Calibration");
         EXPECT_EQ(h.Line(0x90), "  Striped");
         EXPECT_EQ(h.Line(0xA0), "  Simulation print");
         EXPECT_EQ(h.LogsWithCode(PanelMenus::kMainMenuLogCode), 1u);
     }},
    {"two line window scrolls to 12 and 13", M::Main, 2, {}, {K::right, K::down, K::down},
     [](FakePanelHost& h, PanelMenus& m) {
         // Right enters item 1 at 11, and the two downs give 12 and 13. The two-row window holds
         // 11 and 12 first and moves by one row only when 13 would fall outside it.
         EXPECT_EQ(m.Selection(M::Main), 13);
         EXPECT_EQ(m.Window(M::Main), (std::set<int>{12, 13}));
         EXPECT_EQ(h.Line(0x80), "  Mechanical");
         EXPECT_EQ(h.Line(0x90), P + " Step");
     }},
    {"up scrolls back at the top of the window", M::Main, 2, {}, {K::right, K::down, K::down, K::up, K::up},
     [](FakePanelHost&, PanelMenus& m) {
         // The first up goes from 13 to 12, which the window already shows. Only the second one,
         // to 11, has to scroll.
         EXPECT_EQ(m.Selection(M::Main), 11);
         EXPECT_EQ(m.Window(M::Main), (std::set<int>{11, 12}));
     }},
    {"confirm on 131 sends the step prepare message and closes", M::Main, 2, {},
     {K::right, K::down, K::down, K::right, K::confirm},
     [](FakePanelHost& h, PanelMenus& m) {
         // The path is 1, 11, 12, 13, 131. A confirm that is carried out also resets the selection
         // and the window, so the next opening starts at item 1.
         EXPECT_EQ(h.hostMessages, std::vector<uint32_t>{1146});
         EXPECT_EQ(h.Key(K::menu), 0);
         EXPECT_EQ(m.Selection(M::Main), 1);
         EXPECT_EQ(m.Window(M::Main), (std::set<int>{1, 2}));
     }},
    {"left on 121 returns to 1 and stays open", M::Main, 2, {}, {K::right, K::down, K::right, K::left},
     [](FakePanelHost& h, PanelMenus& m) {
         // Left from 121 goes to the top item 1, not to its parent 12.
         EXPECT_EQ(m.Selection(M::Main), 1);
         EXPECT_EQ(m.Window(M::Main), (std::set<int>{1, 2}));
         EXPECT_EQ(h.Key(K::menu), 2);
     }},
    {"left at the top level closes", M::Main, 2, {}, {K::right, K::down, K::right, K::left, K::left},
     [](FakePanelHost& h, PanelMenus&) { EXPECT_EQ(h.Key(K::menu), 0); }},
    {"confirm on Striped does nothing", M::Main, 2, {}, {K::down, K::confirm},
     [](FakePanelHost& h, PanelMenus& m) {
         // Striped has entries of its own below it, so confirm has nothing to carry out here and
         // the menu stays open on item 2.
         EXPECT_EQ(m.Selection(M::Main), 2);
         EXPECT_EQ(h.Key(K::menu), 2);
         EXPECT_TRUE(h.hostMessages.empty());
         EXPECT_TRUE(h.inkBarModes.empty());
     }},
    {"Right of Striped sets ink bar mode 1", M::Main, 2, {}, {K::down, K::right, K::down, K::down, K::confirm},
     [](FakePanelHost& h, PanelMenus&) { EXPECT_EQ(h.inkBarModes, std::vector<int>{1}); }},
    {"check nozzle clicks the toolbar", M::Main, 2, {}, {K::right, K::confirm},
     [](FakePanelHost& h, PanelMenus&) { EXPECT_EQ(h.Count("Toolbar_CheckNozzle", "click"), 1u); }},
    {"main menu during cleaning only resets the keys", M::Main, 2,
     [](FakePanelHost& h) { h.state.cleaningState = 1; }, {K::down},
     [](FakePanelHost& h, PanelMenus& m) {
         // The opening cycle already ends without drawing, so the down that follows finds no open
         // menu to move in.
         EXPECT_EQ(m.Selection(M::Main), 1);
         EXPECT_EQ(h.Line(0x80), "<none>");
         EXPECT_EQ(h.Key(K::menu), 0);
     }},
    {"speed menu with m_print_vsd disabled changes nothing", M::Speed, 2,
     [](FakePanelHost& h) { h.disabled.insert("m_print_vsd"); }, {K::right, K::down, K::down, K::confirm},
     [](FakePanelHost& h, PanelMenus& m) {
         EXPECT_TRUE(h.speedItems.empty());
         EXPECT_EQ(h.Key(K::quality), 0);
         EXPECT_EQ(m.Selection(M::Speed), 13);  // a refused confirm keeps the selection
     }},
    {"speed menu selects Low", M::Speed, 2, {}, {K::right, K::down, K::down, K::confirm},
     [](FakePanelHost& h, PanelMenus& m) {
         // The path 1, 11, 12, 13 ends on the third entry, which is list index 2 because the list
         // counts from 0. Unlike the refused confirm above, this one resets the selection to 1.
         EXPECT_EQ(h.speedItems, std::vector<int>{2});
         EXPECT_EQ(m.Selection(M::Speed), 1);
     }},
    {"speed menu closes when print speed is disabled", M::Speed, 2,
     [](FakePanelHost& h) { h.disabled.insert("m_print_speed"); }, {},
     [](FakePanelHost& h, PanelMenus&) {
         // The opening cycle itself closes the menu again, before any row is written.
         EXPECT_EQ(h.Key(K::quality), 0);
         EXPECT_EQ(h.Line(0x80), "<none>");
     }},
    {"cleaning menu skips a procedure without steps", M::Clean, 2, ThreeProcedures, {K::down, K::confirm},
     [](FakePanelHost& h, PanelMenus& m) {
         // Table index 1 has no steps and gets no menu item, so one down from Normal lands on
         // Strong, which is at index 2 of the table.
         EXPECT_EQ(m.CleanItems(), (PanelMenus::Items{{1, "Normal"}, {2, "Strong"}}));
         EXPECT_EQ(h.cleaningStarts, std::vector<int>{2});
         EXPECT_EQ(h.Key(K::cleanPrinters), 0);
     }},
    {"cleaning menu closes when Toolbar_Clean is disabled", M::Clean, 2,
     [](FakePanelHost& h) {
         ThreeProcedures(h);
         h.disabled.insert("Toolbar_Clean");
     },
     {K::confirm},
     [](FakePanelHost& h, PanelMenus&) {
         // The confirm is still delivered after the opening cycle, and must not start a cleaning.
         EXPECT_TRUE(h.cleaningStarts.empty());
         EXPECT_EQ(h.Key(K::cleanPrinters), 0);
     }},
    {"empty cleaning menu shows blanks and confirm only closes", M::Clean, 2, {}, {K::confirm},
     [](FakePanelHost& h, PanelMenus&) {
         EXPECT_EQ(h.Line(0x80), " ");
         EXPECT_EQ(h.Line(0x90), " ");
         EXPECT_TRUE(h.cleaningStarts.empty());
         EXPECT_EQ(h.Key(K::cleanPrinters), 0);
     }},
};

class PanelMenuTable : public ::testing::TestWithParam<MenuCase> {};

// Setup runs before the menus are built, so a case's flags and tables are in place from the first
// cycle on.
TEST_P(PanelMenuTable, Case)
{
    EnglishMode english;
    FakePanelHost host;
    host.lineCount = GetParam().lines;
    if (GetParam().setup)
        GetParam().setup(host);
    PanelMenus menus(host);
    const PanelKey open = OpeningKey(GetParam().menu);
    host.Release(open);
    Cycle(menus, GetParam().menu);
    // The opening key is not released again here: the menu leaves its state at 2, and each further
    // cycle sees just one new key.
    for (PanelKey key : GetParam().presses) {
        host.Release(key);
        Cycle(menus, GetParam().menu);
    }
    GetParam().check(host, menus);
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// name becomes an underscore. Two names that differ only in such characters would collide, and
// gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Menus, PanelMenuTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast to uint8_t matters because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(uint8_t(*p)) ? *p : '_';
    return name;
});

// Item texts take part in choosing the action, so a text changed in one language only can break
// confirm in that language.
TEST(PanelMenus, ChineseTextsRunTheSameActions)
{
    FakePanelHost host;  // Chinese: the actions compare the Chinese item texts
    PanelMenus menus(host);
    host.Release(PanelKey::menu);
    menus.PanelMainMenu();
    EXPECT_EQ(host.Line(0x80), P + " 校准");
    // Two downs from item 1 reach item 3, the simulation print, and confirm sends its message.
    for (PanelKey key : {K::down, K::down, K::confirm}) {
        host.Release(key);
        menus.PanelMainMenu();
    }
    EXPECT_EQ(host.hostMessages, std::vector<uint32_t>{1178});
    // The last log entry still shows the window of items 2 and 3, joined without a separator; the
    // confirm adds no entry after it.
    EXPECT_EQ(host.logs.back().second, std::string("LED显示菜单信息:     彩条") + P + " 模拟打印");
}

}  // namespace
