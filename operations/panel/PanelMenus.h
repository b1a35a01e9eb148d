#pragma once
// The key-board panel's three menus (main, cleaning, speed) over one menu engine: a tree of
// numbered items (children of n are 10n+1 .. 10n+9), a selection and a window of two or four
// items on the display, the up/down/left/right keys to move and confirm to run a leaf. A menu is
// open while its opening key stands released (2) and closes when that key goes back to 0. Runs
// on the status UI thread only.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boardlink/link/PanelKeys.h"

class PanelHost;

class PanelMenus {
public:
    static constexpr int kMainMenuLogCode = 1065;
    static constexpr int kCleanMenuLogCode = 1672;
    static constexpr int kSpeedMenuLogCode = 2849;
    // Window messages of the main menu to the main dialog (WM_USER + n).
    static constexpr uint32_t kVerticalCalibration = 1141, kHeadTogether = 1167, kStepTest = 1151,
                              kHorizontalCalibration = 1153, kStepPrepare = 1146, kStepBasis = 1147,
                              kBidirectional = 1144, kSimulationPrint = 1178;
    // The display's pointer glyph in front of the selected item.
    static constexpr char kPointer = '\x10';

    enum class Menu { Main, Clean, Speed };
    using Items = std::map<int, std::string>;

    explicit PanelMenus(PanelHost& host);

    void PanelMainMenu();
    void PanelCleanMenu();
    void PanelSpeedMenu();

    int Selection(Menu menu) const { return Of(menu).cur; }
    std::set<int> Window(Menu menu) const { return Of(menu).window; }
    // The item trees as they are built (main and speed every cycle, cleaning once).
    static Items MainItems();
    static Items SpeedItems();
    const Items& CleanItems() const { return cleanItems_; }

private:
    struct MenuState {
        int cur = 1;
        std::set<int> window;
    };
    // What the confirm of a leaf did: ran (the selection goes back to 1) or was refused (the
    // cycle ends and the selection stays).
    enum class Outcome { Done, Refused };

    const MenuState& Of(Menu menu) const;
    void RunEngine(MenuState& menu, const Items& items, PanelKey openKey, int logCode,
                   Outcome (PanelMenus::*action)(const std::string& text));
    void ResetWindow(MenuState& menu, int first, bool upward);
    Outcome MainAction(const std::string& text);
    Outcome CleanAction(const std::string& text);
    Outcome SpeedAction(const std::string& text);
    // Starts the procedure of that name when "Toolbar_Clean" is enabled; Refused when it is not;
    // Done when no procedure has the name.
    Outcome StartProcedureNamed(const std::string& text);
    void BuildCleanItems();

    PanelHost& host_;
    MenuState main_, clean_, speed_;
    Items cleanItems_;
    std::string lastMenuText_;
};
