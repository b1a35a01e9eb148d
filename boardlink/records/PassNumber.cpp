/*
 * Works out a pass count from the job's resolutions and turns it into text. A base resolution is
 * chosen first, then divided into the job's dot density, and the operator's pass choice is applied
 * last.
 */
#include "boardlink/records/PassNumber.h"

namespace {

unsigned Passes(unsigned d, unsigned y, unsigned base, const PassNumberSettings& s)
{
    if (base == 0 || s.groupCount == 0)
        return 0;
    // Every division drops its remainder. With 6 colours, 720 x 600 dpi, base 360 and one group,
    // 2592000 / 216000 is 12, and 12 / 4 gives 3.
    if (s.is6C)
        return s.colorCount * d * y / (base * 600) / s.groupCount / 4;
    return d * y / (base * 600) / s.groupCount;
}

} // namespace

std::string& FormatPassNumber(const TaskInfo& job, const PassNumberSettings& s, std::string& out)
{
    const unsigned d = job.header.xDpi, y = job.header.yDpi, p = s.xPrintResolution;
    long long value;
    if (s.groupCount == 3) {
        unsigned base = p;
        if (!s.is6C) {
            if ((d == 360 && (y == 1200 || y == 2400)) || (d == 240 && (y == 1800 || y == 3600)) ||
                (d == 720 && (y == 600 || y == 1200)))
                base = 240;
            else if (d == 360 && (y == 1800 || y == 3600))
                base = 360;
        } else {
            base = (d == 720 || d == 360) ? 360 : d == 240 ? 240 : p;
        }
        unsigned passes = Passes(d, y, base, s);
        if (passes == 0)
            passes = 1;
        // For 720 x 1200 dpi without 6C, base 240 gives 6, shared by 3 groups 2; pass choice 1
        // then doubles it to 4.
        value = (long long)passes * (job.pass_setting + 1);
    } else {
        unsigned base = p;
        switch (d) {
        case 720: base = p == 720 ? p : 360; break;
        case 360: base = 360; break;
        case 300: base = 300; break;
        case 600: base = p == 600 ? p : 300; break;
        case 240: base = 240; break;
        case 480: base = p == 600 ? p : 240; break;
        default: break;
        }
        unsigned passes = Passes(d, y, base, s);
        // A zero base or group count, or a quotient below 1, ends here as one pass.
        if (passes == 0)
            passes = 1;
        value = (long long)passes + job.pass_setting;
    }
    out = std::to_string(value);
    return out;
}
