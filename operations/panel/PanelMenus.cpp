/*
 * Draws the panel's main, cleaning and speed menus and acts on the released keys, one step per
 * call. The three entry points check whether their menu may show, then hand their items, open key
 * and action to one shared engine. Items are keyed by numbers whose digits form the tree: the
 * children of n start at 10n+1, so 12 leads to 121. Each menu keeps its own cursor and window of
 * visible numbers between calls. A menu stays open while its open key is non-zero, and writing 0
 * to that key closes it.
 */
#include "operations/panel/PanelMenus.h"

#include "boardlink/motion/MachineState.h"
#include "common/LangText.h"
#include "common/ResString.h"
#include "operations/panel/PanelHost.h"
#include "printjob/monitor/PrintTimeHelpers.h"

namespace {

// Consumes the release: state 2 becomes 0, so one key stroke acts once. A key still held is left
// alone.
bool Released(PanelKeys& keys, PanelKey key)
{
    if (keys.State(key) != 2)
        return false;
    keys.SetState(key, 0);
    return true;
}

void Zero(PanelKeys& keys, std::initializer_list<PanelKey> list)
{
    for (PanelKey key : list)
        keys.SetState(key, 0);
}

}  // namespace

PanelMenus::PanelMenus(PanelHost& host) : host_(host) {}

const PanelMenus::MenuState& PanelMenus::Of(Menu menu) const
{
    return menu == Menu::Main ? main_ : menu == Menu::Clean ? clean_ : speed_;
}

// Pairs of item number and string id. The texts are loaded on each call, and MainAction later
// finds the chosen entry by comparing the same strings.
PanelMenus::Items PanelMenus::MainItems()
{
    Items items;
    const std::pair<int, int> table[] = {{1, 300},   {11, 301},  {12, 302},  {121, 303}, {122, 304}, {123, 305},
                                         {124, 306}, {13, 307},  {131, 308}, {132, 309}, {14, 310},  {141, 215},
                                         {2, 312},   {21, 313},  {22, 314},  {23, 315},  {24, 316},  {3, 325},
                                         {4, 324}};
    for (const auto& [number, id] : table)
        items[number] = LoadResStringAsString(id);
    return items;
}

PanelMenus::Items PanelMenus::SpeedItems()
{
    return {{1, PickLangString("打印速度", "Print Speed")},
            {11, PickLangString("高", "High")},
            {12, PickLangString("中", "Middle")},
            {13, PickLangString("低", "Low")}};
}

// Upward puts first on the top line, otherwise on the bottom line. With two lines and 13, that
// gives 13 and 14, or 12 and 13. Numbers without an item show as blank lines.
void PanelMenus::ResetWindow(MenuState& menu, int first, bool upward)
{
    const int lines = host_.GetPanelLineCount() == 4 ? 4 : 2;
    menu.window.clear();
    for (int i = 0; i < lines; ++i)
        menu.window.insert(upward ? first + i : first - i);
}

// Handles the arrow keys, draws the window, then handles confirm, so the display shows the cursor
// before an action starts. The action gets the item's text, not its number.
void PanelMenus::RunEngine(MenuState& menu, const Items& items, PanelKey openKey, int logCode,
                           Outcome (PanelMenus::*action)(const std::string& text))
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr)
        return;
    const int lines = host_.GetPanelLineCount() == 4 ? 4 : 2;
    if (menu.window.empty())
        ResetWindow(menu, 1, true);
    const auto has = [&items](int n) { return items.count(n) != 0; };

    if (Released(*keys, PanelKey::right) && has(10 * menu.cur + 1)) {
        menu.cur = 10 * menu.cur + 1;
        ResetWindow(menu, menu.cur, true);
    }
    // Left returns the cursor to item 1 from any level. On the top level the parent is 0, which
    // has no item, so the menu also closes.
    if (Released(*keys, PanelKey::left)) {
        const int parent = menu.cur / 10;
        menu.cur = 1;
        ResetWindow(menu, 1, true);
        if (!has(parent))
            keys->SetState(openKey, 0);
    }
    if (Released(*keys, PanelKey::up)) {
        const int lowest = *menu.window.begin();
        // The last digit must stay above 1, which keeps the cursor among its siblings. At the top
        // line the window scrolls along: 12 in {12, 13} becomes 11 in {11, 12}.
        if (menu.cur == lowest && menu.cur % 10 > 1) {
            --menu.cur;
            ResetWindow(menu, menu.cur, true);
        } else if (lowest < menu.cur && menu.cur % 10 > 1) {
            --menu.cur;
        }
    }
    // The next number must exist, so the cursor stops at the last sibling. On the bottom line the
    // window scrolls: 12 in {11, 12} becomes 13 in {12, 13}.
    if (Released(*keys, PanelKey::down) && has(menu.cur + 1)) {
        const int highest = *menu.window.rbegin();
        if (menu.cur == highest) {
            ++menu.cur;
            ResetWindow(menu, menu.cur, false);
        } else if (menu.cur < highest) {
            ++menu.cur;
        }
    }

    std::vector<std::string> shown;
    for (int n : menu.window) {
        auto it = items.find(n);
        if (it == items.end())
            shown.push_back(" ");
        else
            shown.push_back(std::string(1, n == menu.cur ? kPointer : ' ') + " " + it->second);
    }
    std::string joined;
    for (int i = 0; i < lines && i < int(shown.size()); ++i) {
        host_.SetPanelDisplayLine(uint16_t(0x80 + 0x10 * i), shown[size_t(i)]);
        joined += shown[size_t(i)];
    }
    // Menus are redrawn on each call, so only a changed text is logged.
    if (joined != lastMenuText_) {
        lastMenuText_ = joined;
        host_.WriteLog(logCode, "LED显示菜单信息:   " + joined);
    }

    if (Released(*keys, PanelKey::confirm)) {
        keys->SetState(PanelKey::cut, 0);
        // Confirm acts only on items without children; on a parent such as 12 it does nothing, and
        // right is the key that enters it.
        if (!has(10 * menu.cur + 1)) {
            // The menu closes before the action runs. After a refusal the cursor and window stay,
            // so the menu reopens on the same item; otherwise it starts again at 1.
            keys->SetState(openKey, 0);
            // A menu without items (no cleaning procedure with steps) only closes.
            auto it = items.find(menu.cur);
            if (it != items.end() && (this->*action)(it->second) == Outcome::Refused)
                return;
            menu.cur = 1;
            ResetWindow(menu, 1, true);
        }
    }
    Zero(*keys, {PanelKey::confirm, PanelKey::cut});
}

void PanelMenus::PanelMainMenu()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr)
        return;
    MachineState& state = host_.State();
    // During cleaning the menu gives way to the reset display and handles no keys.
    if (state.cleaningState.load() != 0) {
        ResetLedDisplay(*keys, state);
        return;
    }
    state.panelCancelConfirm = 0;
    // Clears the keys of the other panel functions, so that presses made while this menu is open
    // are not acted on later.
    Zero(*keys, {PanelKey::printCancel, PanelKey::printPause, PanelKey::cleanPrinters, PanelKey::orgin});
    RunEngine(main_, MainItems(), PanelKey::menu, kMainMenuLogCode, &PanelMenus::MainAction);
}

void PanelMenus::PanelCleanMenu()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr)
        return;
    if (!host_.IsControlEnabled("Toolbar_Clean")) {
        keys->SetState(PanelKey::cleanPrinters, 0);
        return;
    }
    MachineState& state = host_.State();
    if (state.cleaningState.load() != 0) {
        ResetLedDisplay(*keys, state);
        return;
    }
    state.panelCancelConfirm = 0;
    Zero(*keys, {PanelKey::printCancel, PanelKey::printPause, PanelKey::menu, PanelKey::orgin});
    // Built on first use and then kept; an empty list is tried again on the next call.
    if (cleanItems_.empty())
        BuildCleanItems();
    RunEngine(clean_, cleanItems_, PanelKey::cleanPrinters, kCleanMenuLogCode, &PanelMenus::CleanAction);
}

void PanelMenus::PanelSpeedMenu()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr)
        return;
    if (!host_.IsControlEnabled("m_print_speed")) {
        keys->SetState(PanelKey::quality, 0);
        return;
    }
    Zero(*keys, {PanelKey::printCancel, PanelKey::printPause, PanelKey::menu, PanelKey::orgin});
    RunEngine(speed_, SpeedItems(), PanelKey::quality, kSpeedMenuLogCode, &PanelMenus::SpeedAction);
}

void PanelMenus::BuildCleanItems()
{
    const CleanProcedureTable table = host_.GetCleanProcedures();
    int number = 1;
    // Procedures without steps are left out, and numbering stops at 9 because of the digit scheme:
    // an item 11 would count as a child of item 1.
    for (size_t k = 0; k < table.size() && number <= 9; ++k)
        if (!table[k].empty())
            cleanItems_[number++] = host_.GetCleanProcedureName(int(k));
}

// Finds the procedure by its displayed name and takes the first match. Refused is returned only
// when the cleaning button is disabled; a text that names no procedure counts as done, which
// MainAction relies on for its other items.
PanelMenus::Outcome PanelMenus::StartProcedureNamed(const std::string& text)
{
    const CleanProcedureTable table = host_.GetCleanProcedures();
    for (size_t k = 0; k < table.size(); ++k) {
        if (host_.GetCleanProcedureName(int(k)) != text)
            continue;
        if (!host_.IsControlEnabled("Toolbar_Clean"))
            return Outcome::Refused;
        host_.StartCleaningThread(int(k));
        return Outcome::Done;
    }
    return Outcome::Done;
}

PanelMenus::Outcome PanelMenus::MainAction(const std::string& text)
{
    struct Entry {
        int id;
        const char* click;   // a toolbar click, or
        uint32_t message;    // a window message to the main dialog, or
        int inkBarMode;      // the colour-strip mode
    };
    // The last column is used only when there is neither a click nor a message. Its modes do not
    // follow the menu order: item 22 has string 314 and sets mode 2, item 23 has string 315 and
    // sets mode 1.
    static const Entry table[] = {
        {301, "Toolbar_CheckNozzle", 0, -1},      {303, nullptr, kVerticalCalibration, -1},
        {304, nullptr, kHeadTogether, -1},        {305, nullptr, kStepTest, -1},
        {306, nullptr, kHorizontalCalibration, -1}, {308, nullptr, kStepPrepare, -1},
        {309, nullptr, kStepBasis, -1},           {215, nullptr, kBidirectional, -1},
        {313, nullptr, 0, 0},                     {315, nullptr, 0, 1},
        {314, nullptr, 0, 2},                     {316, nullptr, 0, 3},
        {325, nullptr, kSimulationPrint, -1},     {324, "Toolbar_AutoMediaPosition", 0, -1},
    };
    for (const Entry& e : table) {
        if (LoadResStringAsString(e.id) != text)
            continue;
        if (e.click != nullptr)
            host_.Notify(e.click, "click");
        else if (e.message != 0)
            host_.SendHostMessage(e.message);
        else
            host_.SetInkBarMode(e.inkBarMode);
    }
    return StartProcedureNamed(text);
}

PanelMenus::Outcome PanelMenus::CleanAction(const std::string& text) { return StartProcedureNamed(text); }

PanelMenus::Outcome PanelMenus::SpeedAction(const std::string& text)
{
    // The refusal leaves the cursor on the chosen speed, although the engine has already closed
    // the menu.
    if (!host_.IsControlEnabled("m_print_vsd"))
        return Outcome::Refused;
    // The order gives the index to select: high 0, middle 1, low 2. The texts must match those of
    // SpeedItems.
    const std::string speeds[] = {PickLangString("高", "High"), PickLangString("中", "Middle"),
                                  PickLangString("低", "Low")};
    for (int i = 0; i < 3; ++i) {
        if (speeds[i] == text) {
            host_.SelectPrintSpeedItem(i);
            break;
        }
    }
    return Outcome::Done;
}
