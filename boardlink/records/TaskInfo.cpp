#include "boardlink/records/TaskInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// copies x base + gaps x gap, where the gaps between copies are the whole copies less one
// (2.0 copies: 1 gap; 2.5 copies: 2 gaps).
double PrintedExtent(double copies, uint8_t areaPrint, double imageMm, double areaStart, double& areaSize, double gap)
{
    double gaps = std::trunc(copies);
    if (gaps == copies)
        gaps = copies - 1;
    double base = imageMm;
    if (areaPrint) {
        if (imageMm < areaStart + areaSize)
            areaSize = imageMm - areaStart;
        base = areaSize;
    }
    return copies * base + std::max(gaps, 0.0) * gap;
}

} // namespace

TaskInfo::TaskInfo()
{
    std::memset(static_cast<void*>(&header), 0, sizeof(header)); // a new job has no header yet
}

double TaskInfo::GetPrintWidthMm()
{
    return PrintedExtent(copies_x, area_print, header.GetWidthMm(), area_x_mm, area_width_mm, space_x_mm);
}

double TaskInfo::GetPrintLengthMm()
{
    return PrintedExtent(copies_y, area_print, header.GetLengthMm(), area_y_mm, area_height_mm, space_y_mm);
}
