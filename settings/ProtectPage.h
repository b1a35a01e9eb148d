#pragma once
// Page 9 of the setup wizard: how the heads are kept moist while the machine waits (method,
// flash-spray and ink-pad suction parameters), fields of "EEPROM设置". OK writes what changed,
// asks the main dialog to apply it (1159) and then to act on the method at once (1222).
//
// Choice: the spray frequency is shown as stored; opening the page writes nothing, so a page
// merely looked at never changes the boards.
#include <array>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CPrinterProtect : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 152;
    enum : int {
        IDC_METHOD = 1000,
        IDC_FREQUENCY = 1060,
        IDC_SPRAY_TIME = 1261, IDC_SPRAY_TIME_SPIN = 1013,
        IDC_SPRAY_SPAN = 1011, IDC_SPRAY_SPAN_SPIN = 1009,
        IDC_STRENGTH = 1007, IDC_STRENGTH_SPIN = 1008,
        IDC_PAD_HEIGHT = 1010, IDC_PAD_HEIGHT_SPIN = 4009,
        IDC_SUCK_SPAN = 1004, IDC_SUCK_SPAN_SPIN = 1005,
        IDC_SUCK_TIME = 1006, IDC_SUCK_TIME_SPIN = 4007,
        IDC_SCRAPER1 = 2012, IDC_SCRAPER1_SPIN = 2052,
        IDC_SCRAPER2 = 2010, IDC_SCRAPER2_SPIN = 2072,
    };
    static constexpr const char* kMethodsEnglish =
        "The ink stack rises;The original flash spray;The original flash spray 10 min;"
        "The original flash spray 30 min;The original flash spray 60 min;The original flash spray forever";
    static constexpr const char* kMethodsChinese = "墨栈上升;原点闪喷;原点闪喷10分钟;原点闪喷30分钟;原点闪喷60分钟;永远闪喷;";
    static constexpr const char* kFrequencies = "1k;2k;3k;4k;5k;50";

    explicit CPrinterProtect(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    // A wizard page never closes itself.
    void OnCancel() override {}
    void OnBnClickedOk();

private:
    struct Pair {
        int edit, spin;
        const char* field;
        double low, high, start;
        const char* labelEn;
        const char* labelZh;
    };
    static const std::array<Pair, 8> kPairs;
    std::array<CNumEdit, 8> edits_;
    std::array<CNumSpinCtrl, 8> spins_;
};
