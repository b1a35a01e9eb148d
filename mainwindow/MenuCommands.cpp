/*
 * Turns a menu item's name into an action: printing and adding jobs go to their own services, the
 * other known names are looked up in a table and sent to the host with their command number. False
 * means nothing was done.
 */
#include "mainwindow/MenuCommands.h"

#include <array>

namespace {

constexpr uint32_t kWmCommand = 0x0111;

struct HostItem {
    const char* name;
    uint32_t command;
    bool menuMessageOnly;
};

constexpr std::array<HostItem, 19> kHostItems{{
    {"fromfile", 32805, false},
    {"fromboard", 32833, false},
    {"language", 32837, false},
    {"cancel_operation", 32820, false},
    {"remove_task", 32783, false},
    {"remove_all", 32822, false},
    {"exit", 32787, false},
    {"motorcontrol", 32792, false},
    {"PeripheralTest", 32794, false},
    {"PaperWidth_Test", 32836, false},
    {"PrinterProtect", 32840, false},
    {"Upgrade_Board", 32796, false},
    {"About", 32808, false},
    {"Area_Statistics", 32801, false},
    {"Print_History", 32802, false},
    {"property", 32823, false},
    {"Clean_History", 32848, true},
    {"Error_History", 32852, true},
    {"Voltage_History", 32854, true},
}};

}  // namespace

bool RunMenuCommand(MenuCommandServices& s, const std::string& name, MenuSource source)
{
    if (name == "print_operation") {
        // Checked rows win over the selected job: StartPrint gets true when any row is checked,
        // false when there is only a selection. With neither, nothing starts, yet the name still
        // counts as handled.
        const bool anyChecked = s.AnyJobRowChecked();
        if (s.HasSelectedJob() || anyChecked)
            s.StartPrint(anyChecked);
        return true;
    }
    if (name == "add_task") {
        s.AddPrintJobs();
        return true;
    }
    for (const HostItem& item : kHostItems) {
        if (name != item.name)
            continue;
        // From an item click these names are reported as unknown and nothing is sent.
        if (item.menuMessageOnly && source != MenuSource::MenuMessage)
            return false;
        s.SendHost(kWmCommand, item.command, 0);
        return true;
    }
    return false;
}
