// Resolutions, carriage positions and lengths, speeds, delays and axis limits.
#include <cmath>

#include "boardlink/store/CParamStore.h"

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kBlank32 = 4294967295.0;
constexpr double kDefaultTravelMm = 1800.0;
constexpr int kBlankHeadBoardType = 65535;
}  // namespace

double CParamStore::GetXResolution()
{
    // A blank board type overrides whatever resolution index is stored.
    if (GetHeadBoardType() == kBlankHeadBoardType)
        return 720.0;
    static const double kDpi[] = {600.0, 720.0, 1200.0, 5080.0, 25400.0};
    const int i = ToInt(Setting("m_x_resolution"));
    // Index 2 gives 1200; an index outside the table, such as a blank 255, gives 720 rather than
    // the first entry.
    return i >= 0 && i <= 4 ? kDpi[i] : 720.0;
}

double CParamStore::GetXPrintResolution()
{
    static const double kDpi[] = {360.0, 720.0, 300.0, 600.0, 508.0, 397.0, 240.0, 450.0};
    const int i = ToInt(Setting("m_x_print_Resolution"));
    const double r = i >= 0 && i <= 7 ? kDpi[i] : 360.0;
    // With three head groups the table value is not used: a stored index 1 (720) still yields 240,
    // or 360 in a test print or with VSD index 3. The test print is checked first, so it wins over
    // the VSD index.
    if (GetGroupCount() == 3) {
        if (IsTestPrintMode())
            return 360.0;
        return GetPrintVsdIndex() == 3 ? 360.0 : 240.0;
    }
    return r;
}

int CParamStore::GetXPrintResolutionIndex()
{
    const double v = Setting("m_x_print_Resolution");
    // Blank maps to index 0, which matches the 360 that GetXPrintResolution gives for it. Other
    // values are not limited to the table's 0 to 7, so check the range before indexing with the
    // result.
    return v == 255.0 ? 0 : ToInt(v);
}

double CParamStore::GetXOrigin() { return Setting("x_orgin"); }

// The setting is in millimetres: 25.4 at 720 dpi gives 720 dots.
double CParamStore::GetXOriginDots() { return Setting("x_orgin") / kMmPerInch * GetXResolution(); }

// The sign is dropped, here and in the dots version, so callers get only the size of the
// deviation.
double CParamStore::GetXDeviation() { return std::fabs(Setting("m_x_deviation")); }

double CParamStore::GetXDeviationDots()
{
    return std::fabs(Setting("m_x_deviation")) / kMmPerInch * GetXResolution();
}

double CParamStore::GetTerminalPosition()
{
    const double v = Setting("terminal_position");
    const double r = GetXResolution();
    // The stored position is in dots, so both the limit (250 inches) and the default scale with
    // the resolution. At 720 dpi anything above 180000 is refused and the default is about 51024
    // dots.
    if (v <= 0.0 || v > 250.0 * r)
        return kDefaultTravelMm * r / kMmPerInch;
    return v;
}

double CParamStore::GetTerminalPositionMm()
{
    const double mm = Setting("terminal_position") / GetXResolution() * kMmPerInch;
    // Only a stored 0 takes the default here; the upper limit of GetTerminalPosition is not
    // applied.
    return mm == 0.0 ? kDefaultTravelMm : mm;
}

double CParamStore::GetOriginPosition()
{
    const double v = Setting("origin_position");
    return v < 0.0 ? 0.0 : v;
}

double CParamStore::GetMaterialWidth()
{
    // A test paper value of 0, which a blank 255 also gives, makes the full travel the width, in
    // dots.
    if (GetYTestPaper() == 0.0)
        return GetTerminalPosition();
    return Setting("m_material_width");
}

double CParamStore::GetYTestPaper()
{
    const double v = Setting("y_test_paper");
    return v == 255.0 ? 0.0 : v;
}

double CParamStore::GetSenserPrinterLength() { return Setting("m_senser_printer_length"); }

int CParamStore::GetMoveBeforePrint()
{
    const int v = ToInt(Setting("m_move_before_print"));
    // Out-of-range values fall back to 400, not to the nearest bound: 1600 gives 400.
    return v >= 400 && v <= 1500 ? v : 400;
}

double CParamStore::GetAccDistance()
{
    // Wrapping to 32 bits lets one comparison catch a blank cell read either as -1 or as
    // 4294967295.
    const uint32_t v = ToUint32Wrapped(Setting("acc_distance"));
    return v == 0xFFFFFFFFu ? 50.0 : static_cast<double>(v);
}

double CParamStore::GetManualStepSpeed()
{
    const double v = static_cast<double>(ToUint32Wrapped(Setting("m_manual_step_speed")));
    // The upper bound comes from the field's own definition; a value above it drops to 5000
    // instead of being cut to the bound.
    if (v > FieldUpperLimit("m_manual_step_speed") || v < 5000.0)
        return 5000.0;
    return v;
}

double CParamStore::GetSpeedY()
{
    const double v = Setting("m_speed_y");
    if (v > FieldUpperLimit("m_speed_y") || v < 5000.0)
        return 5000.0;
    return v;
}

uint32_t CParamStore::GetYSleep()
{
    const uint32_t v = ToUint32Wrapped(Setting("m_y_sleep"));
    // The low eight bits are cleared, so 1000 gives 768 and anything below 256 gives 0. A blank
    // 4294967295 exceeds the limit and gives 0.
    return v > 100000000u ? 0u : v & ~0xFFu;
}

double CParamStore::GetPalletHeight()
{
    const double v = Setting("pallet_height");
    // A stored 0 is valid and kept; only negative, blank or too large values give 300.
    return v < 0.0 || v == kBlank32 || v > 200000.0 ? 300.0 : v;
}

double CParamStore::GetScrapeSpeed()
{
    const double v = Setting("scrape_speed");
    return v < 0.0 || v == kBlank32 || v > 200000.0 ? 10000.0 : v;
}

double CParamStore::GetScrapePose(int n)
{
    const double v = Setting("m_scrape_pose" + std::to_string(n));
    // Negative poses become 0, while blank or too large ones become 300, so the two cases must
    // stay separate.
    if (v < 0.0)
        return 0.0;
    return v == kBlank32 || v > 200000.0 ? 300.0 : v;
}

double CParamStore::GetSparyXMoveN()
{
    const double v = Setting("m_spary_x_move_n");
    // Here 0 means not set and takes the default, unlike in the pallet and scrape getters.
    return v == 0.0 || v > 10000.0 ? 325.0 : v;
}

double CParamStore::GetIsUseMMotor() { return Setting("m_is_use_m_motor"); }

double CParamStore::GetXOriginLockingElectromagnet() { return Setting("X_origin_locking_electromagnet"); }
