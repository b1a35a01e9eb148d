/*
 * Holds the calculations behind the print settings: pass counts from resolution and printer type,
 * limits of the print area, copies for a length, and ink use. The area functions work directly on
 * the task, some of them changing it while they answer. The ink estimate reads cached line counts
 * bound to the task and gives 0 when these do not fit the job.
 */
#include "settings/PrintConfigRules.h"

#include <sys/stat.h>

#include <cmath>

#include "mainwindow/joblist/DropCountCache.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "printdata/JobPreview.h"

bool PrinterTypeHas6C(const std::string& typeEntry) { return typeEntry.find("6C") != std::string::npos; }
bool PrinterTypeHas8C(const std::string& typeEntry) { return typeEntry.find("8C") != std::string::npos; }

int PrinterTypeColourCount(const std::string& typeEntry)
{
    // Tested first, so an entry holding both "8C" and "6C" counts as eight colours.
    if (PrinterTypeHas8C(typeEntry))
        return 8;
    return PrinterTypeHas6C(typeEntry) ? 6 : 4;
}

int SmallestPassCount(uint32_t x, uint32_t y, double printResolutionDpi, int groupCount, const std::string& typeEntry)
{
    const bool six = PrinterTypeHas6C(typeEntry);
    const uint32_t c = uint32_t(PrinterTypeColourCount(typeEntry));
    // A negative, huge or NaN resolution becomes 0, because converting such a double to an
    // unsigned integer is undefined.
    const uint32_t resolution = printResolutionDpi > 0 && printResolutionDpi < 1e9 ? uint32_t(printResolutionDpi) : 0;
    uint32_t r = resolution;
    const uint32_t g = groupCount > 0 ? uint32_t(groupCount) : 0;
    uint32_t p = 0;
    // Three groups have their own table of resolutions. With x 720, y 1200 and no "6C", r is 240
    // and 864000 / 144000 / 3 gives 2 passes. Pairs outside the table keep the print resolution.
    if (g == 3) {
        if (!six) {
            if ((x == 360 && (y == 1200 || y == 2400)) || (x == 720 && (y == 600 || y == 1200)) ||
                (x == 240 && (y == 1800 || y == 3600)))
                r = 240;
            else if (x == 360 && (y == 1800 || y == 3600))
                r = 360;
            if (r != 0)
                p = x * y / (600 * r) / g;
        } else {
            if (x == 720 || x == 360)
                r = 360;
            else if (x == 240)
                r = 240;
            if (r != 0)
                p = (x * y * 3 / 2) / (600 * r) / g;
        }
    } else {
        // The larger x of each pair is halved unless the printer itself prints at it. For x 720, y
        // 600 and one group, a 360 dpi resolution gives 2 passes and a 720 dpi one gives 1.
        if (x == 360 || (x == 720 && resolution != 720))
            r = 360;
        else if (x == 300 || (x == 600 && resolution != 600))
            r = 300;
        else if (x == 240 || (x == 480 && resolution != 480))
            r = 240;
        if (r != 0 && g != 0)
            p = six ? x * c * y / (600 * r) / g / 4 : x * y / (600 * r) / g;
    }
    // Also covers a zero resolution or group count, for which nothing was divided.
    return p == 0 ? 1 : int(p);
}

std::string PassListText(int smallestPass)
{
    std::string text;
    // Smallest pass 2 gives "2 Pass;" up to "9 Pass;". The closing ';' leaves an empty item, which
    // FillComboFromList skips.
    for (int i = 0; i < 8; ++i)
        text += std::to_string(smallestPass + i) + " Pass;";
    return text;
}

namespace {

// The size is a reference, so asking for the usable extent also shortens the task's area. An image
// of 500 mm with start 300 and size 300 returns 200 and stores it.
double UsableExtent(bool area, double imageMm, double start, double& size)
{
    if (!area)
        return imageMm;
    if (start + size > imageMm)
        size = imageMm - start;
    return size;
}

} // namespace

double GetAreaWidthMm(TaskInfo& t) { return UsableExtent(t.area_print, t.header.GetWidthMm(), t.area_x_mm, t.area_width_mm); }
double GetAreaLengthMm(TaskInfo& t) { return UsableExtent(t.area_print, t.header.GetLengthMm(), t.area_y_mm, t.area_height_mm); }

void ClampAreaToImage(TaskInfo& t)
{
    const double w = t.header.GetWidthMm();
    const double l = t.header.GetLengthMm();
    // The start is corrected before the size, which is measured from it: image 500, start 600 and
    // width 700 become start 0 and width 500.
    if (w < t.area_x_mm)
        t.area_x_mm = 0;
    if (w < t.area_x_mm + t.area_width_mm)
        t.area_width_mm = w - t.area_x_mm;
    if (l < t.area_y_mm)
        t.area_y_mm = 0;
    if (l < t.area_y_mm + t.area_height_mm)
        t.area_height_mm = l - t.area_y_mm;
}

void ApplyAreaOnOk(TaskInfo& t)
{
    const double w = t.header.GetWidthMm();
    const double l = t.header.GetLengthMm();
    // Unlike in ClampAreaToImage, a start exactly on the image edge is also set back to 0, so the
    // area does not shrink to nothing there.
    if (t.area_x_mm >= w)
        t.area_x_mm = 0;
    if (t.area_y_mm >= l)
        t.area_y_mm = 0;
    if (t.area_x_mm + t.area_width_mm > w)
        t.area_width_mm = w - t.area_x_mm;
    if (t.area_y_mm + t.area_height_mm > l)
        t.area_height_mm = l - t.area_y_mm;
    // An image longer than 10000 mm is printed at full width; the length limits set above stay.
    if (l > 10000) {
        t.area_x_mm = 0;
        t.area_width_mm = w;
    }
}

double CopiesForExtent(double metres, double gapMm, double usableMm)
{
    const double s = gapMm / 1000;
    const double h = usableMm / 1000;
    // The added tenth of a millimetre keeps a whole count from falling just short: 2 m of 500 mm
    // copies without a gap give 2.0001 / 0.5 = 4.0002.
    const double c = (metres + s + 0.0001) / (h + s);
    return (metres - s * c + 0.0001) / h;
}

double EstimateInkConsumption(TaskInfo& task, double bigDrop)
{
    const DropCountCache::Counts counts = SharedDropCountCache().Bind(task);
    const uint64_t lines = task.header.height;
    struct stat info {};
    const std::string path = JobInkDropPath(task.name);
    // The counts are used only when the ink drop file has exactly one record per image line and
    // the cached table has as many lines.
    if (!counts.lines || path.empty() || ::stat(path.c_str(), &info) != 0 ||
        uint64_t(info.st_size) != lines * kInkDropRecordBytes || counts.lineCount != lines)
        return 0;
    int64_t start = 0;
    int64_t end = int64_t(lines);
    double share = 1.0;
    if (task.area_print) {
        const double first = std::trunc(task.area_y_mm / 25.4 * task.header.yDpi);
        const double last = std::trunc(first + task.area_height_mm / 25.4 * task.header.yDpi);
        if (!std::isfinite(first) || !std::isfinite(last) || task.header.width == 0)
            return 0;
        // Bounded before the cast, since converting a double outside the int64_t range is
        // undefined. The -1 is then refused by the range check below.
        start = first < -1e15 ? -1 : first > 1e15 ? int64_t(1e15) : int64_t(first);
        end = last > double(lines) ? int64_t(lines) : last < -1e15 ? -1 : int64_t(last);
        share = (task.area_width_mm / 25.4 * task.header.xDpi) / task.header.width;
    }
    // Empty, negative and out-of-table ranges read nothing.
    if (start < 0 || start >= int64_t(lines) || end <= start)
        return 0;
    // Each line has four counters, of which three are used. They are taken as running totals, so
    // two lines suffice instead of a sum over the range; end is exclusive, hence end - 1.
    const uint64_t* a = counts.lines + size_t(start) * 4;
    const uint64_t* b = counts.lines + size_t(end - 1) * 4;
    const uint64_t d1 = b[0] - a[0], d2 = b[1] - a[1], d3 = b[2] - a[2];
    return (double(d1) * bigDrop + double(d2) * bigDrop * 0.648936170212766 + double(d3) * bigDrop * 0.4042553191489362) /
           1000000000.0 * task.copies_y * task.copies_x * share;
}
