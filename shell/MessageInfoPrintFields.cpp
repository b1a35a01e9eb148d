/*
 * Turns the stored EEPROM settings for print resolution, VSD and speed into plain numbers, cutting
 * fractions toward zero.
 */
#include <cmath>
#include <cstdint>
#include <iterator>

#include "shell/CMessageInfoBase.h"

namespace {
constexpr double kXPrintDpi[] = {360, 720, 300, 600, 508, 397, 240, 450};

// Toward zero, saturated (a cast beyond the limits is undefined); NaN gives 0.
int32_t ToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(x);
}
}  // namespace

double CMessageInfoBase::GetXPrintResolutionDpi() const {
    if (GetGroupCount() == 3) {
        // With three groups the VSD decides: 3 gives 360, and the rest, including values outside
        // 0..4, give 240.
        int vsd = ToInt(GetEepromSetting("m_print_vsd", 1.0));
        if (vsd < 0 || vsd > 4) vsd = 0;
        return vsd == 3 ? 360 : 240;
    }
    const int32_t index = ToInt(GetEepromSetting("m_x_print_Resolution", 1.0));
    // Index 1 gives 720; -1 or 8 lies outside the table and falls back to 360.
    if (index < 0 || index >= static_cast<int32_t>(std::size(kXPrintDpi))) return 360;
    return kXPrintDpi[index];
}

int CMessageInfoBase::GetPrintVsd() const {
    const double vsd = GetEepromSetting("m_print_vsd", 1.0);
    return vsd < 0 ? 0 : ToInt(vsd);
}

double CMessageInfoBase::GetPrintSpeed() const { return std::trunc(GetEepromSetting("m_print_speed", 1.0)); }
