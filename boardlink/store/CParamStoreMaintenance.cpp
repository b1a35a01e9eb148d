// Automatic cleaning, flash spray, moisturising, ink sensors and lamps, heating and head
// temperature, board and waveform options.
#include <cmath>

#include "boardlink/store/CParamStore.h"

bool CParamStore::GetAutoCleanMode() { return SettingIsOne("m_auto_clean_mode"); }
bool CParamStore::GetAutoBeforeClean() { return SettingIsOne("m_auto_before_clean"); }
bool CParamStore::GetAutoClean() { return SettingIsOne("m_auto_clean"); }

bool CParamStore::GetAutoPrintClean()
{
    // A span of 0 switches cleaning during the print off, whatever the setting says. The test sees
    // the span after GetAutoCleanPassSpan has rounded it.
    if (GetAutoCleanPassSpan() == 0)
        return false;
    return SettingIsOne("m_auto_print_clean");
}

int CParamStore::GetAutoCleanPassSpan() { return EvenTowardZero(ToInt(Setting("m_auto_clean_pass_span"))); }

bool CParamStore::IsSingleCleanComponent() { return SettingIsOne("m_clean_components_number"); }
bool CParamStore::IsM1NotSuck() { return SettingIsOne("m1_not_suck"); }
bool CParamStore::GetAutoSpay() { return SettingIsOne("m_auto_spay"); }

// The blank value here is 65535, not 255, so a count of 255 is a real one.
double CParamStore::GetAutoSpayCount()
{
    const double v = Setting("m_auto_spay_count");
    return v == 65535.0 ? 0.0 : v;
}

// The setting counts from 0: stored 0 gives 1 and stored 5 gives 6. A blank 255 or anything else
// above 5 is taken as 1 and so gives 2.
double CParamStore::GetAutoSpayFrequency()
{
    double v = Setting("m_auto_spay_frequency");
    if (v == 255.0)
        v = 1.0;
    if (v > 5.0)
        v = 1.0;
    return v + 1.0;
}

double CParamStore::GetAutoSpayMoveN()
{
    const double v = Setting("m_auto_spay_mo_n");
    // The position has to lie on the pallet: anything negative or beyond its height becomes 0.
    if (std::fabs(v) > GetPalletHeight() || v < 0.0)
        return 0.0;
    return v;
}

double CParamStore::GetAutoSprayTime()
{
    const double v = Setting("m_auto_spay_time");
    return v == 255.0 ? 0.0 : v;
}

int CParamStore::GetAutoWetType()
{
    const double v = Setting("auto_wet_type");
    return ToUnsigned(v) > 5 ? 0 : ToInt(v);
}

int64_t CParamStore::GetAutoWetSuckBefore()
{
    const double t = std::trunc(Setting("m_auto_wet_suck_before"));
    // Converting a double outside the 64-bit range is undefined, so the range is checked first.
    // The negated form also catches NaN, and the upper limit is excluded because 2^63 itself does
    // not fit.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(t);
}

// The index counts from 0 but the keys from 1: i = 0 reads "m_ink_sensor_pose1". A stored 7 gives
// "Sensor7", and values outside 0 to 7 give an empty name.
std::string CParamStore::GetInkSensorName(int i)
{
    const int v = ToInt(Setting("m_ink_sensor_pose" + std::to_string(i + 1)));
    return v >= 0 && v <= 7 ? "Sensor" + std::to_string(v) : std::string();
}

int CParamStore::GetInkSensorType(int i)
{
    const int v = ToInt(Setting("m_ink_sensor_type" + std::to_string(i + 1)));
    // Types above 2 are folded into 0. The key counts from 1 here too.
    return v > 2 || v == 0 ? 0 : v;
}

// With a single board the answer is false whatever is stored; the combined supply lamp below
// follows the same rule.
bool CParamStore::IsDoubleInkBar() { return IsMultiBoard() && SettingIsOne("m_double_inkbar"); }

bool CParamStore::GetCombinedSupplyAlarmLamp()
{
    return IsMultiBoard() && SettingTruncIsOne("m_combined_supply_alarm_lamp");
}

bool CParamStore::GetWasteInkAlarmLamp() { return SettingTruncIsOne("m_waste_ink_alarm_lamp"); }

int CParamStore::GetExsitCoverSensor()
{
    const double v = Setting("Exsit_Cover_Sensor");
    return ToUnsigned(v) > 2 ? 0 : ToInt(v);
}

bool CParamStore::HasBoardError() { return SettingIsOne("m_board_error"); }
bool CParamStore::HasHeating() { return SettingIsOne("m_is_exist_heating"); }
int CParamStore::GetTemperatureMax() { return ToInt(Setting("m_max")); }
int CParamStore::GetTemperatureMin() { return ToInt(Setting("m_min")); }
bool CParamStore::IsV5() { return SettingIsOne("m_v5"); }
// Only a stored 5 switches this on; the usual 1 does not.
bool CParamStore::IsPreventWaveformLoss() { return Setting("m_prevent_waveform_loss") == 5.0; }

int CParamStore::GetWaveType()
{
    const double v = Setting("m_wave_type");
    return ToUnsigned(v) > 2 ? 0 : ToInt(v);
}
