/*
 * Turns three totals into whole-number texts and puts them into the dialog's fields. SetTotals has
 * to come before OnInitDialog, which just copies the stored texts; without it the fields are set
 * to empty strings.
 */
#include "shell/CAreaStatistics.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/os/TextCodec.h"

namespace {

// Truncated toward zero into 32 bits; out-of-range and NaN totals saturate rather than wrap.
int32_t Truncate32(double value)
{
    // NaN is the one value that does not equal itself.
    if (!(value == value)) return 0;
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

std::u16string Decimal(int32_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

}  // namespace

// NaN fails the comparison and so becomes 0 as well.
double NonNegativeTotal(double total) { return total > 0 ? total : 0.0; }

CAreaStatistics::CAreaStatistics(platform::ui::UiLoop& loop, platform::ui::Dialog* parent)
    : Dialog(loop, kTemplate, parent)
{
}

void CAreaStatistics::SetTotals(double area, double length, double time)
{
    area_ = Decimal(Truncate32(area));
    length_ = Decimal(Truncate32(length));
    // Seconds are saturated before the division, so the hours stop at 2147483647 / 3600 = 596523.
    // The division drops the rest: 7199 seconds show as 1.
    time_ = Decimal(Truncate32(time) / 3600);
}

bool CAreaStatistics::OnInitDialog()
{
    SetDlgItemText(kAreaId, area_);
    SetDlgItemText(kLengthId, length_);
    SetDlgItemText(kTimeId, time_);
    return true;
}
