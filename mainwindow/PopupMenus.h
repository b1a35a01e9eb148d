#pragma once
// The popup menus of the window's menu buttons ("file_menu", "tool_menu", "option_menu",
// "help_menu"). A menu's layout is built into the window's tree as a "Menu" control placed under
// its button; the display shows it as a popup. One menu is open at a time and it is dropped at
// the next click. An item chosen in it comes back as the kit's menu-click message (WM_USER+3 to
// the window, lParam the item's notification), as from a menu window of its own.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/SkinBuilder.h"
#include "platform/ui/UiWindowModel.h"

class PopupMenus {
public:
    // Builds a layout of the skin by its file name; a failed build has a null root.
    using BuildLayout = std::function<platform::ui::SkinBuild(const std::string& file)>;
    static constexpr uint32_t kMenuClickMessage = 0x0400 + 3;

    PopupMenus(platform::ui::UiWindowModel& window, BuildLayout build);

    // The layout file of a button: "<button>.xml", or "<button>_en.xml" for English (Open falls
    // back to the first when the skin has no English one).
    static std::string LayoutFile(const std::u16string& button, bool english);

    // UI thread. Opens the menu of the button under it (the previous one goes); false when the
    // layout does not build or holds no menu.
    bool Open(const platform::ui::UiControl& button, bool english);
    // UI thread. Drops the open menu, shown or not.
    void Close();
    // True when the control is an item of the open menu.
    bool Holds(const platform::ui::UiControl* control) const;
    // UI thread. Sends the menu-click message for an item of the open menu to the target window
    // from a fresh turn of the UI loop (not inside the notification that reported it); false for
    // other controls.
    bool PostMenuClick(const platform::ui::UiControl* item, platform::ui::WindowHandle target);

private:
    platform::ui::UiWindowModel& window_;
    BuildLayout build_;
    std::shared_ptr<platform::ui::UiControl> menu_;
};
