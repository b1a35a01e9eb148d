#pragma once
// The machine's print totals (dialog 137): area in m², length in m and time in hours, shown only.
#include <string>

#include "platform/ui/Dialog.h"

class CAreaStatistics : public platform::ui::Dialog {
public:
    static constexpr int kTemplate = 137;
    static constexpr int kAreaId = 1217;
    static constexpr int kLengthId = 1218;
    static constexpr int kTimeId = 1219;

    explicit CAreaStatistics(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);
    // Area in m², length in m, time in seconds; each truncated toward zero, time to whole hours.
    void SetTotals(double area, double length, double time);
    bool OnInitDialog() override;

    const std::u16string& AreaText() const { return area_; }
    const std::u16string& LengthText() const { return length_; }
    const std::u16string& TimeText() const { return time_; }

private:
    std::u16string area_;
    std::u16string length_;
    std::u16string time_;
};

// What the menu command hands over: a total that is not above 0 becomes 0.
double NonNegativeTotal(double total);
