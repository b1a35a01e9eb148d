// Print-job settings: passes, speed, data flow, feathering, ink and check bars, colour strip,
// spacing between jobs, material, VSD, bidirectional and calibration-print settings.
#include <cmath>
#include <cstdio>

#include "boardlink/store/CParamStore.h"
#include "common/ScopedLock.h"
#include "common/SwitchFile.h"

namespace {
constexpr double kMmPerInch = 25.4;
constexpr int kCompensateSwitch = 11;  // switch of the system configuration file

// A blank (255) length counts as 1 mm; the result is in inches.
double InchesOrOneMm(double mm) { return (mm == 255.0 ? 1.0 : mm) / kMmPerInch; }
}  // namespace

// The setting counts from 0, so a stored 3 means 4 passes; more than 8 is cut to 8. With the pass
// display off the setting is not read and the answer is 1.
int CParamStore::GetPrintPass()
{
    if (!IsPassDisplayEnabled())
        return 1;
    const int passes = ToInt(Setting("m_print_pass") + 1.0);
    return passes > 8 ? 8 : passes;
}

int CParamStore::GetPrintSpeed() { return ToInt(Setting("m_print_speed")); }

int CParamStore::GetCalibrationPrintSpeed() { return GetPrintSpeed(); }

// Stored 0 to 3 stand for 4, 8, 12 and 16; other values fall back to 4.
int CParamStore::GetCachePassCount()
{
    const int v = ToInt(Setting("m_cache_pass_count"));
    return v >= 0 && v <= 3 ? 4 * (v + 1) : 4;
}

uint16_t CParamStore::GetRipPrintCache()
{
    const double v = Setting("m_rip_print_cache");
    return v > 5.0 ? 0 : static_cast<uint16_t>(ToInt(v));
}

int CParamStore::GetSendDataFrameCount()
{
    const double v = Setting("m_senddata_frame_count");
    return std::fabs(v) < 100.0 ? 100 : ToInt(v);
}

// Values outside 0 to 2000 count as no wait.
int CParamStore::GetPassWait()
{
    const double v = Setting("m_pass_wait");
    return v < 0.0 || v > 2000.0 ? 0 : ToInt(v);
}

bool CParamStore::GetMirrorX() { return SettingTruncIsOne("m_mirror_x"); }

int CParamStore::GetPrintSignalOut() { return ToInt(Setting("m_print_singal_out")); }

int CParamStore::GetNozzlesColCount()
{
    const double v = Setting("m_nozzles_col_count");
    return ToUnsigned(v) > 3 ? 0 : ToInt(v);
}

// Both 0 and the blank value 255 give option 1, so GetFeatherWidth does not meet either of them.
double CParamStore::GetFeatherOption()
{
    const double v = Setting("m_print_feather_option");
    return v == 0.0 || v == 255.0 ? 1.0 : v;
}

int CParamStore::GetFeatherType() { return ToInt(Setting("m_feather_type")); }

int CParamStore::GetFatherType()
{
    const double v = Setting("m_father_type");
    return v == 255.0 ? 0 : ToInt(v);
}

// Turns the type, which counts from 1, into an index from 0: type 3 gives 2. Type 0 and types
// above 200 also give 0, the same index as type 1.
int CParamStore::GetFatherTypeIndex()
{
    const int v = ToInt(Setting("m_father_type"));
    return v == 0 || v > 200 ? 0 : v - 1;
}

double CParamStore::GetCustomFeatherPercent()
{
    const double v = Setting("custorm_persent");
    return v < 0.0 || v > 200.0 ? 0.0 : v;
}

// A type of 0 or above 1000 switches feathering off. Otherwise the width is ten times the
// percentage, unless the option changes it.
double CParamStore::GetFeatherWidth()
{
    const double percent = Setting("m_father_persent");
    const int type = ToInt(Setting("m_father_type"));
    if (type == 0 || type > 1000)
        return 0.0;
    double w = percent == 255.0 ? 0.0 : 10.0 * percent;
    const double option = GetFeatherOption();
    // Option 6 replaces the width with the custom percentage, 5 doubles it, and 7 upwards ignores
    // the percentage and rises in steps of 50. With 30 percent, option 1 gives 300, option 5 gives
    // 600 and option 8 gives 250.
    if (option == 6.0)
        w = GetCustomFeatherPercent();
    if (option == 5.0)
        w *= 2.0;
    if (option >= 7.0)
        w = 200.0 + (option - 7.0) * 50.0;
    return w < 0.0 ? 0.0 : w;
}

double CParamStore::GetInkBarMode() { return Setting("m_ink_bar_mode"); }
double CParamStore::GetInkBarOffset() { return InchesOrOneMm(Setting("m_ink_bar_offset")); }
double CParamStore::GetInkBarWidth() { return InchesOrOneMm(Setting("m_ink_bar_width")); }

// The setting is an index into the table: 2 gives 50. An index outside the table gives 0.
double CParamStore::GetInkBarPersent()
{
    static const double kPercents[] = {12.0, 25.0, 50.0, 75.0, 100.0};
    const int v = ToInt(Setting("m_ink_bar_persent"));
    return v >= 0 && v <= 4 ? kPercents[v] : 0.0;
}

int CParamStore::GetInkBarOverlap()
{
    const double v = Setting("m_ink_bar_overlap");
    return v == 255.0 ? 0 : ToInt(v);
}

double CParamStore::GetCheckBarMode() { return Setting("m_check_bar_mode"); }
double CParamStore::GetCheckBarOffset() { return InchesOrOneMm(Setting("m_check_bar_offset")); }
double CParamStore::GetCheckBarWidth() { return InchesOrOneMm(Setting("m_check_bar_width")); }
bool CParamStore::GetColorStripLength() { return SettingIsOne("m_color_strip_length"); }
bool CParamStore::GetColorStripStep() { return SettingIsOne("m_color_strip_step"); }

// Continuous printing leaves no gap between jobs, whatever is stored. Otherwise values outside 0
// to 2000 give 0.
double CParamStore::GetEndJobSpace()
{
    if (IsContinuePrint())
        return 0.0;
    const double v = Setting("m_end_job_space");
    return v > 2000.0 || v < 0.0 ? 0.0 : v;
}

double CParamStore::GetYJobSpace()
{
    if (IsContinuePrint())
        return 0.0;
    const double v = Setting("m_y_job_space");
    return v < 0.0 ? 0.0 : v;
}

// Unlike GetYJobSpace this ignores continuous printing and treats 255 as blank; GetYJobSpace would
// return that 255 as a distance.
int CParamStore::GetYJobSpaceRaw()
{
    const double v = Setting("m_y_job_space");
    return v == 255.0 ? 0 : ToInt(v);
}

// Continuous printing forces the end step on, even when the setting is off.
bool CParamStore::GetEndStep() { return IsContinuePrint() || SettingIsOne("m_end_step"); }
bool CParamStore::GetPrintedPose() { return SettingIsOne("m_printed_pose"); }
bool CParamStore::GetPaperReady() { return SettingIsOne("m_paper_ready"); }

int CParamStore::GetSkipBlankX()
{
    // At an X resolution of exactly 25400 blank skipping is off and the setting is not read;
    // GetSkipBlankY has the same rule.
    if (GetXResolution() == 25400.0)
        return 0;
    const double v = Setting("m_skip_blank_x");
    return v == 255.0 ? 0 : ToInt(v);
}

int CParamStore::GetSkipBlankY()
{
    if (GetXResolution() == 25400.0)
        return 0;
    const double v = Setting("m_skip_blank_y");
    return v == 255.0 ? 0 : ToInt(v);
}

namespace {
// The sign is tested before the cast, since a negative number would turn into a huge size. An
// empty list also gives 0, so 0 does not prove that an entry exists.
int MaterialIndex(int v, size_t count) { return v < 0 || static_cast<size_t>(v) >= count ? 0 : v; }
}  // namespace

int CParamStore::GetPrintMaterialType()
{
    // The lock is held across the range check so that the material list is not changed by another
    // holder of lock_ in between.
    ScopedLock guard(&lock_);
    return MaterialIndex(ToInt(Setting("m_print_material_type")), materials_.size());
}

int CParamStore::GetCalibrationMaterialType()
{
    ScopedLock guard(&lock_);
    return MaterialIndex(ToInt(Setting("m_calibration_material_type")), materials_.size());
}

double CParamStore::GetPrintVsd()
{
    const double v = Setting("m_print_vsd");
    return v < 0.0 ? 0.0 : v;
}

int CParamStore::GetPrintVsdIndex()
{
    ScopedLock guard(&lock_);
    const int v = ToInt(Setting("m_print_vsd"));
    // An index equal to the entry count names no entry either.
    return v < 0 || v >= GetVsdEntryCount() ? 0 : v;
}

double CParamStore::GetPrintVsdConfig() { return 0.0; }

double CParamStore::GetAdjustedTwoWay()
{
    return Setting("adjusted_two_way" + std::to_string(currentVsdIndex_.load()));
}

double CParamStore::GetAdjustedTwoWayForSpeed()
{
    // Index and speed level are joined without a separator: index 1 and level 2 read
    // "adjusted_two_way12".
    return Setting("adjusted_two_way" + std::to_string(currentVsdIndex_.load()) +
                   std::to_string(currentSpeedLevel_.load()));
}

int CParamStore::GetTwowayColor() { return ToInt(Setting("m_twoway_color")); }

// The first digit in the key is fixed at 0, then come n and the suffix. Group 1 with the suffix
// "1A5" reads "m_hor_calibration_011A5".
double CParamStore::GetHorCalibration(const std::string& suffix, int n)
{
    char key[64];
    std::snprintf(key, sizeof key, "m_hor_calibration_%d%d", 0, n);
    return Setting(key + suffix);
}

// This printer type is fixed at 10; for others the setting is used if it lies within 0 to 10, and
// is 0 otherwise.
int CParamStore::GetPrinterPointType()
{
    if (IsPrinterTypeLMM())
        return 10;
    const int v = ToInt(Setting("m_printer_point_type"));
    return v >= 0 && v <= 10 ? v : 0;
}

// Type 1 gives 238 and type 2 gives 221, while 0 and types above 2 give 255.
int CParamStore::GetCalibrationDotCode()
{
    const int v = ToInt(Setting("m_calibration_point_type"));
    if (v == 0 || v > 2)
        return 255;
    return v == 1 ? 238 : 221;
}

bool CParamStore::GetCompensateAdvancedMode() { return SettingTruncIsOne("m_compensate_advanced_mode"); }

int CParamStore::GetCompensateAdvancedModeColor()
{
    // With the switch off or a single group the answer is 100 without a look at the setting; 100
    // is also the ceiling for stored values.
    if (IsSystemConfigFlagOff(kCompensateSwitch) || GetGroupCount() == 1)
        return 100;
    const double v = Setting("m_compensate_advanced_mode_color");
    return ToUnsigned(v) > 100 ? 100 : ToInt(v);
}

int CParamStore::GetPrinterCount()
{
    // The order of the two tests matters: with the switch off the result is 0 even for a single
    // group, which would otherwise give 100.
    if (IsSystemConfigFlagOff(kCompensateSwitch))
        return 0;
    if (GetGroupCount() == 1)
        return 100;
    const double v = Setting("m_printer_count");
    return ToUnsigned(v) > 100 ? 100 : ToInt(v);
}
