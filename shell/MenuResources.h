#pragma once
// The main dialog's menus as data: the menu bar (130), the job context menu (181) and the
// cleaning procedure menu built at run time. Texts in the language the menu is loaded in.
#include <string>
#include <vector>

namespace menu {
constexpr int kMainMenu = 130;
constexpr int kJobMenu = 181;
// Cleaning procedure n has the item kCleanFirst + n.
constexpr int kCleanFirst = 62818;
constexpr int kCleanLast = 62868;
}  // namespace menu

struct MenuItem {
    int id = 0;  // command number; 0 for a separator or a popup
    std::string text;
    std::vector<MenuItem> items;  // a popup's items

    bool IsSeparator() const { return id == 0 && text.empty() && items.empty(); }
    bool IsPopup() const { return !items.empty(); }
};
using MenuItems = std::vector<MenuItem>;

// The resource's top-level items; empty for an unknown id.
MenuItems LoadMenuResource(int id, bool english);
// Menu 130 as the dialog shows it: positions 9 ("Windows") and 8 removed.
MenuItems MainMenuBar(bool english);
// Every command number of the items and their popups, in menu order.
std::vector<int> MenuCommandIds(const MenuItems& items);
// The item of a command number; null when none.
const MenuItem* FindMenuItem(const MenuItems& items, int id);
