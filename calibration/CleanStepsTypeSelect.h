/*
 * Declares a small dialog whose result is the text of the chosen entry, not its index. The caller
 * reads it with GetSelectedType after the dialog has ended.
 */
#pragma once
// The type chooser of the cleaning editor: which kind of step to add. Empty when cancelled.
#include <string>

#include "platform/ui/Dialog.h"

class CCleanStepsTypeSelect : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 174;
    static constexpr int IDC_TYPE = 1138;
    // Both lists hold the same fourteen types in the same order. The wording itself is what gets
    // returned, so code that compares the result depends on it.
    static constexpr const char* kTypesEnglish =
        "Sleep;X goto Orgin;M5 goto Orgin;Z goto Orgin;X move left;M5 move up;Z move up;Suck Ink;flash;"
        "common device driver;S2 move up;M5 move down;M4 move up;X move right;";
    static constexpr const char* kTypesChinese =
        "空操作;小车回原点;刮片回原点;墨栈回原点;小车正向移动;刮片正向移动;墨栈正向移动;吸墨;闪喷;普通设备驱动;"
        "刮片2正向移动;刮片反向移动;电机4正向移动;小车反向移动;";

    explicit CCleanStepsTypeSelect(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr)
        : Dialog(loop, kTemplateId, parent) {}

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const std::string& GetSelectedType() const { return selected_; }

private:
    // UTF-8, in the language the list was shown in.
    std::string selected_;
};
