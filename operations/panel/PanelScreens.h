#pragma once
// The key-board panel's idle and print screens. One call per status UI cycle reads board 0's key
// states, acts on them the way the operator's mouse acts on the toolbar (synchronous kit
// notifications to the named controls), composes the display lines and stores them. Runs on the
// status UI thread only.
#include <string>

class PanelHost;
class PanelMenus;

class PanelScreens {
public:
    static constexpr int kIdleLogCode = 1361;
    static constexpr int kPrintLogCode = 1474;
    static constexpr int kPausePressLogCode = 1381;
    static constexpr int kReadyStringId = 193;
    // The print screen's lines are renewed every 40th cycle while a job prints.
    static constexpr int kPrintingDivisor = 40;

    PanelScreens(PanelHost& host, PanelMenus& menus);

    void PanelIdleScreen();
    void PanelPrintScreen();

private:
    struct Lines {
        std::string text[4];
        // Line 1 the text, the others blank.
        void Show(const std::string& line1);
    };
    void Store(const Lines& lines, int count);
    int ControlInt(const std::string& control);

    PanelHost& host_;
    PanelMenus& menus_;
    int refreshDivisor_ = 1;
    unsigned printCounter_ = 0;
    std::string lastIdleText_;
    std::string lastPrintText_;
};
