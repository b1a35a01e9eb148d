/*
 * Builds the main and job menus in English or Chinese as trees of items, and searches such trees.
 * LoadMenuResource picks a tree by resource id, and MainMenuBar trims the main one for the bar.
 * Command numbers are the same in both languages, but the Chinese tree has one command more. The
 * trees are built anew on each call, so callers own what they get.
 */
#include "shell/MenuResources.h"

namespace {

MenuItem Item(int id, const char* text) { return MenuItem{id, text, {}}; }
MenuItem Separator() { return MenuItem{}; }
// A popup heading carries id 0, which marks it as no command; Collect relies on this.
MenuItem Popup(const char* text, MenuItems items) { return MenuItem{0, text, std::move(items)}; }

MenuItems MainMenu(bool en)
{
    const auto t = [en](const char* english, const char* chinese) { return en ? english : chinese; };
    MenuItems file{Item(32782, t("Add", "添加作业")), Item(32783, t("Remove", "移除作业")), Separator(),
                   Item(32784, t("Print", "打印")),  Item(32785, t("Cancel", "取消")),      Separator(),
                   Item(32787, t("Exit", "退出"))};
    MenuItems tool{Item(32792, t("Movement testing", "运动测试")),
                   Item(32794, t("Peripheral testing", "外设测试")),
                   Item(32836, t("Paper width testing", "纸宽测试")),
                   Separator(),
                   Item(32796, t("Board Upgrade", "升级板卡")),
                   Separator(),
                   Item(32840, t("Moisturizing", "喷头保湿"))};
    // Only the English menu sets the next two items apart with a separator.
    if (en) tool.push_back(Separator());
    tool.push_back(Item(11029, t("Reflash NIC", "刷新网卡")));
    tool.push_back(Item(33846, t("Close software", "关闭软件")));
    MenuItems option{Item(32833, t("Export parameters", "导出参数(板卡->PC)")),
                     Item(32805, t("Import parameters", "导入参数(PC->板卡)")),
                     Popup(t("Language", "语言"), {Item(32837, t("Simplified Chinese\n", "English"))})};
    MenuItems help{Item(32808, t("About", "关于")), Item(32801, t("Print area statistics", "打印面积统计")),
                   Item(32802, t("Print history", "打印历史")), Item(32848, t("Clean history", "清洗记录"))};
    // 32850 is found in the Chinese menu only, so a search for it in an English tree answers null.
    if (!en) help.push_back(Item(32850, "参数记录"));
    help.push_back(Item(32852, t("Error history", "错误记录")));
    help.push_back(Item(32854, t("Voltage history", "电压记录")));
    MenuItems windows{Item(32844, t("Adjustment", "校准设置")), Item(32845, t("Config", "高级设置")),
                      Item(32846, t("Voltage", "电压设置")), Item(32886, t("Temperature", "喷头温度"))};
    MenuItems wave{Item(50003, t("Wave edit", "波形调试"))};
    // Separators stand at even positions and popups at odd ones: File 1, Tool 3, Option 5, Help 7,
    // Windows 9, Wave 11. MainMenuBar erases by these positions, so adding or moving a popup here
    // means changing it too.
    return {Separator(), Popup(t("File(F)", "文件(F)"), file),
            Separator(), Popup(t("Tool(T)", "工具(T)"), tool),
            Separator(), Popup(t("Option(O)", "选项(O)"), option),
            Separator(), Popup(t("Help(H)", "帮助(H)"), help),
            Separator(), Popup(t("Windows(W)", "窗口(W)"), windows),
            Separator(), Popup(t("Wave(W)", "波形(W)"), wave)};
}

MenuItems JobMenu(bool en)
{
    const auto t = [en](const char* english, const char* chinese) { return en ? english : chinese; };
    // The commands lie one level down, inside a single untitled popup.
    return {Popup("", {Item(32819, t("Print", "打印")), Item(32820, t("Cancel", "取消")),
                       Item(32821, t("Remove", "移除作业")), Item(32822, t("Remove all", "移除全部")),
                       Item(32823, t("Attribute", "属性")), Item(32880, t("Open fold", "打开文件夹"))})};
}

void Collect(const MenuItems& items, std::vector<int>& out)
{
    for (const MenuItem& item : items) {
        // Headings are skipped but their children are still visited, which gives the ids depth
        // first in menu order, with duplicates kept.
        if (item.id != 0) out.push_back(item.id);
        Collect(item.items, out);
    }
}

}  // namespace

MenuItems LoadMenuResource(int id, bool english)
{
    if (id == menu::kMainMenu) return MainMenu(english);
    if (id == menu::kJobMenu) return JobMenu(english);
    // An unknown id gives an empty list, not an error.
    return {};
}

MenuItems MainMenuBar(bool english)
{
    MenuItems bar = MainMenu(english);
    // Removes Windows at 9 and then the separator before it at 8. The higher position goes first
    // because erasing 8 would shift Windows down to 8. Ten of the twelve entries remain, with Wave
    // now at 9.
    bar.erase(bar.begin() + 9);
    bar.erase(bar.begin() + 8);
    return bar;
}

std::vector<int> MenuCommandIds(const MenuItems& items)
{
    std::vector<int> out;
    Collect(items, out);
    return out;
}

// Searches depth first and returns the first match. The pointer leads into the caller's list, so
// it is good only while that list lives unchanged; a temporary must not be passed if the result is
// kept. Searching for 0 would hit a heading or separator, not a command.
const MenuItem* FindMenuItem(const MenuItems& items, int id)
{
    for (const MenuItem& item : items) {
        if (item.id == id) return &item;
        if (const MenuItem* found = FindMenuItem(item.items, id)) return found;
    }
    return nullptr;
}
