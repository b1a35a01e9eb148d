/*
 * Reads single settings from small text files beside the program and replaces missing or unusable
 * values by defaults. Most functions read their file again on each call; the warning span is kept
 * in the caller's variable instead. The work-printer part combines two files into one on/off list
 * per head.
 */
#include "boardlink/store/OptionFiles.h"

#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/Paths.h"
#include "common/Split.h"

#include <cmath>

namespace {

std::string ReadOption(const char* name)
{
    return ReadTextFile(GetExeDir() + name);
}

std::string ReadOptionRaw(const char* name)
{
    int32_t length = 0;
    const auto text = ReadTextFileRaw(GetExeDir() + name, &length);
    // A failed read gives an empty text; otherwise the text ends at the first zero byte.
    return text ? std::string(text.get()) : std::string();
}

} // namespace

int ReadCenterFile()
{
    return LeadingInt(ReadOption("m_center.txt"));
}

double GetContinueSpan()
{
    const int span = LeadingInt(ReadOption("continue_span.txt"));
    return span < 0 ? 0.0 : double(span);
}

int GetContinueWidth()
{
    return int(std::trunc(LeadingDouble(ReadOption("continue_width.txt"))));
}

int GetContinueWidthBytes(double xPrintResolution)
{
    const double dots = GetContinueWidth() / 25.4 * xPrintResolution;
    // Adding 15 before the division rounds up to whole units of 16 dots, at 4 bytes each. A width
    // of 100 at 720 dpi is about 2834.6 dots, hence 178 units and 712 bytes.
    return int(std::trunc((dots + 15) / 16)) * 4;
}

uint64_t ReadPrintCacheSize()
{
    const std::string text = ReadOptionRaw("print_cache.txt");
    // The whole text must be one digit, so "4" gives 4000000000 but "4" followed by a line end
    // gives the default.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '8')
        return uint64_t(text[0] - '0') * 1000000000ull;
    return 6500000000ull;
}

int GetThreadCount()
{
    switch (LeadingInt(ReadOption("Threadnum.txt"))) {
    case 1: return 8;
    case 2: return 16;
    default: return 4;
    }
}

int GetWarnSpan(int& member)
{
    // 0 means not read yet; any other value is returned without touching the file.
    if (member != 0)
        return member;
    const int span = LeadingInt(ReadOption("warn_span.txt"));
    member = span < 10 ? 180 : span;
    return member;
}

// Heads start as 1 and take the values of the first file; a 0 for a group in the second file then
// switches its heads off. A missing field leaves its head or group on.
std::vector<int>& LoadWorkPrinterGroups(const WorkPrinterSettings& s, std::vector<int>& heads)
{
    const int h = s.modelHeads > 0 ? s.modelHeads : 0;
    heads.assign(size_t(h), 1);
    const auto headFields = SplitLine(ReadOptionRaw("work_printer.txt"), ',');
    for (size_t i = 0; i < headFields.size() && i < size_t(h); ++i)
        heads[i] = LeadingInt(headFields[i]);

    int groups[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const auto groupFields = SplitLine(ReadOptionRaw("work_group.txt"), ',');
    for (size_t j = 0; j < groupFields.size() && j < 8; ++j)
        groups[j] = LeadingInt(groupFields[j]);
    auto groupOff = [&](long long g) { return g >= 0 && g < 8 && groups[g] == 0; };

    if (!s.is8C4G) {
        const int g = s.groupCount > 0 ? s.groupCount : 1;
        // Groups alternate from head to head: with 2 groups, heads 0, 2, 4 belong to group 0.
        for (int m = 0; m < h; ++m)
            if (groupOff(m % g))
                heads[size_t(m)] = 0;
    } else if (h / 2 > 0) {
        for (int p = 0; p < h; ++p) {
            // Here a group is one half of the heads: of 8, heads 0 to 3 are group 0 and 4 to 7
            // group 1. Outside calibration, position p is first mapped through headOrder; a
            // position it does not cover gives -1 and is left unchanged.
            const long long head = s.calibrationPrint ? p : (size_t(p) < s.headOrder.size() ? s.headOrder[size_t(p)] : -1);
            if (head >= 0 && groupOff(head / (h / 2)))
                heads[size_t(p)] = 0;
        }
    }
    return heads;
}
