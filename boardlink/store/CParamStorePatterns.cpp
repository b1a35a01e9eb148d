// Settings of the calibration and test patterns, each with the default its drawing needs.
#include <cmath>
#include <cstdlib>

#include "boardlink/store/CParamStore.h"

namespace {

// The colour combo boxes of the calibration settings list "K", "C", "M", "Y".
uint32_t PatternColour(double code)
{
    if (code == 1) return 0xFF00FFFFu;
    if (code == 2) return 0xFFFF00FFu;
    if (code == 3) return 0xFFFFFF00u;
    return 0xFF000000u;
}

}  // namespace

double CParamStore::GetHorCalibrationNumber()
{
    const double value = GetValue("m_hor_calibration_number");
    if (value <= 20) return 20;
    if (value > 250) return 57;
    return value;
}

uint32_t CParamStore::GetHorColor() { return PatternColour(int(GetValue("m_hor_color"))); }

uint32_t CParamStore::GetStepPatternColor() { return PatternColour(GetValue("m_step_color")); }

double CParamStore::GetVerticalNumber()
{
    const double value = GetValue("m_vertical_number");
    return value == 0 || value == 255 ? 1 : value;
}

double CParamStore::GetPrinterTestNozzleCount()
{
    int n = int(GetValue("m_printer_test_nozzle_count"));
    if (n > 254 || n <= 0) n = 20;
    while (400 % n != 0) {
        ++n;
        if (n > 254) n = 20;
    }
    return n;
}

double CParamStore::PrinterTestWidthMm(double stored)
{
    // 0 and 255 give the default, and so does the 16-bit field's own blank value (65535): a
    // check that wide would be a canvas of millions of pixels per head. Other widths are taken.
    const double value = std::trunc(stored);
    return value == 0 || value == 255 || value == 65535 || !(value > 0) ? 50 : value;
}

double CParamStore::GetPrinterTestWidth() { return PrinterTestWidthMm(GetValue("m_printer_test_width")); }

bool CParamStore::IsPrinterTestEnabled() { return std::atoi(FileText("m_printer_test.txt").c_str()) == 1; }
