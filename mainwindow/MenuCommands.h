#pragma once
// The main window's popup-menu items: the item's name (compared exactly) becomes a command. Most
// go to the host dialog as WM_COMMAND; starting a print and adding jobs are done here.
#include <cstdint>
#include <string>

class MenuCommandServices {
public:
    virtual ~MenuCommandServices() = default;
    virtual intptr_t SendHost(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool AnyJobRowChecked() = 0;
    virtual bool HasSelectedJob() = 0;
    virtual void StartPrint(bool useCheckedRows) = 0;
    virtual void AddPrintJobs() = 0;
};

// Where the item came from: the kit's menu-click message knows the three history items too.
enum class MenuSource { MenuMessage, ItemClick };

// True when the name is a known item (it was carried out).
bool RunMenuCommand(MenuCommandServices& services, const std::string& name, MenuSource source);
