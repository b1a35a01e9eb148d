// Pass, feather and resolution rules of the engine set-up; see PassSetup.h.
#include "printjob/routine/PassSetup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "boardlink/records/TaskInfo.h"
#include "common/FileIO.h"
#include "printjob/routine/JobContext.h"

namespace {

// a is a whole multiple of b (never for b = 0).
bool Multiple(long long a, long long b) { return b != 0 && a % b == 0; }

}  // namespace

// Returns -1 when the file cannot be read; DecidePasses takes a negative level as not given and
// uses the setting. Text without a leading number reads as 0, which does count as a level. The
// folder must end with its separator, since the name is simply appended.
double ReadFeatherLevel(const std::string& folder)
{
    int32_t length = 0;
    auto text = ReadTextFileRaw(folder + "featherlevel.txt", &length);
    if (!text)
        return -1.0;
    return std::atof(std::string(text.get(), size_t(std::max(length, 0))).c_str());
}

void DecideCopyCache(JobContext& job, bool configUnread)
{
    // With an unread configuration the earlier noCopyCache value is kept. The test below can still
    // switch the cache off, but not on.
    if (!configUnread)
        job.job.noCopyCache = CopyCacheBytes(job) > job.printCacheLimit ? 1 : 0;
    if (job.job.pointType != 0 || job.job.copiesY <= 1.0)
        job.job.noCopyCache = 1;
}

// Estimates the bytes needed to cache all copies across. Copies round up, so 2.5 counts as 3. A
// gap of 25.4 mm at 720 dpi is 720 pixels or 180 bytes, and two gaps add 360 bytes to each channel
// line. Without a task the gaps count as nothing.
uint64_t CopyCacheBytes(const JobContext& job)
{
    const double across = std::max(1.0, std::ceil(job.job.copiesX));
    // The gaps between copies across, 2-bit pixels at the PRN's x dpi, on every cached line.
    const uint32_t xDpi = job.task != nullptr ? job.task->header.xDpi : 0;
    const uint32_t channelLines = job.task != nullptr ? job.task->header.height * job.task->header.channels : 0;
    const double gapBytes = std::max(0.0, job.job.gapX) / 25.4 * xDpi / 4.0 * (across - 1.0);
    return uint64_t(double(job.dataBytes) * across + gapBytes * channelLines);
}

// Settles passes, head dpi, feather mode and grouping in stages, where later rules override
// earlier ones, so their order matters. Results go into the decision and straight into the job; on
// a refusal the job already holds the changes made so far.
PassDecision DecidePasses(const PassInputs& in, JobContext& job)
{
    PassDecision d;
    PrnEngine& e = job.engine;
    PrnJobParams& p = job.job;
    PrnHeadSettings& h = job.heads;
    const int J = in.J, G = in.G;
    const int XP = int(in.xPrintResolution);
    d.r = in.Y / 600;
    const int r = d.r;
    // Reads h.xDpi at the time of the call, so its result changes once the dpi is set further
    // down.
    auto q = [&] { return h.xDpi != 0 ? unsigned(in.X) / h.xDpi : 0u; };
    // r x X / D, left to right.
    auto rows = [&] { return h.xDpi != 0 ? unsigned(r) * unsigned(in.X) / h.xDpi : 0u; };

    // Pass count and passes per group.
    job.passCount = job.yFactorIn != 0 && job.yFactorOut % job.yFactorIn == 0 ? double(job.yFactorOut / job.yFactorIn) : 1.0;
    e.passCount = in.pattern ? 1 : int(job.passCount);
    d.passesPerGroup = 1;
    if (!in.pattern && p.nFlat == 1 && h.xDpi != 0) {
        const unsigned passes = in.passDisplay ? unsigned(job.passCount) : unsigned(in.taskPasses);
        const unsigned g = unsigned(std::max(in.groupCount, 1));
        // The test uses the task's passes unless passDisplay is set, but the result uses the job's
        // pass count. With 4 passes for both, X 720, head dpi 360, Y 600 and 2 groups, 8 is at
        // least 4, and each group gets 8 / 2 = 4.
        if (passes * unsigned(in.X) / h.xDpi * unsigned(in.Y) / 600 >= 2 * g)
            d.passesPerGroup = unsigned(job.passCount) * unsigned(in.X) / h.xDpi * unsigned(in.Y) / 600 / g;
    }
    e.passScale = 1;
    e.filterScale = 1;
    e.xFactor = 1;

    // Feather start.
    p.patternPrint = in.pattern ? 1 : 0;
    job.featherOn = in.featherType != 0;
    e.featherMode = uint8_t(in.featherTypeIndex);
    if (!in.pattern && in.type12C) {
        job.groupMode = 1;
        p.nFlat = 0;
        e.featherMode = 2;
    }
    // Several groups replace the mode chosen above. With six colours the first matching case wins
    // and clears nFlat; without a match mode stays -1 and nothing more changes.
    if (in.groupCount > 1) {
        e.featherMode = q() == 2 && r == 1 ? 1 : 2;
        if (in.colourCount == 6) {
            const unsigned qq = q();
            int mode = -1;
            if (J == 4 && r == 2 && qq == 2) mode = 3;
            else if (r == J) mode = 2;
            else if (J == 6 && r == 3 && qq == 2) mode = 3;
            else if (J == 8 && rows() == 8 && qq == 2) mode = 3;
            if (mode >= 0) {
                e.featherMode = uint8_t(mode);
                p.nFlat = 0;
            }
        }
    }

    // The file's level goes before the setting, and a non-zero task level before both. The halving
    // comes first, so a setting of 60 becomes 30 but a task level of 40 stays 40.
    double feather = in.featherFile >= 0 ? in.featherFile : in.featherSetting;
    if (in.modelHeads == 12 && in.groupCount == 2)
        feather /= 2;
    if (job.task != nullptr && in.taskFeather != 0)
        feather = in.taskFeather;
    d.featherPercent = feather;

    if (in.pattern) {
        h.xDpi = unsigned(in.patternXDpi);
        d.featherPercent = 0;
        e.featherMode = 0;
        job.featherOn = false;
    } else {
        job.featherOn = true;
        if (e.featherMode == 1 && Multiple(r, J)) e.featherMode = 2;
        // The head dpi is the print resolution, or half of it when X is exactly half: 720 with X
        // 360 gives 360. The mode rules that follow use q() with this new value.
        h.xDpi = unsigned(XP);
        if (in.X == XP / 2) h.xDpi = unsigned(XP / 2);
        if (e.featherMode == 2 && r == 1) e.featherMode = 1;
        const unsigned qq = q();
        if (e.featherMode == 1) {
            if (J % 2 != 0 || in.prnXDpi == XP) e.featherMode = 2;
            else if (!in.stacking && J != 2) e.featherMode = 2;
            else if (J == 4 && r == 2 && qq == 2) e.featherMode = 3;
        } else if (e.featherMode == 2) {
            if (!Multiple(r, J) && !Multiple(J, r)) e.featherMode = 0;
            else if (!in.stacking && !Multiple(r, J) && J > r) e.featherMode = 0;
            else if (J == 4 && r == 2 && qq == 2) e.featherMode = 3;
        } else if (e.featherMode == 0 && in.stacking && r % 2 == 0) {
            e.featherMode = 2;
        }
    }
    if ((in.jobMode == 2 || in.jobMode == 3) && e.featherMode > 1)
        e.featherMode = 0;
    // Filled in before the checks, so a refused decision carries them too.
    d.q = q();
    d.D = h.xDpi;

    // Resolution checks.
    const unsigned groupSize = h.groupSize;
    // X 720 at head dpi 360 with r 1 makes 2 rows, which four groups cannot share evenly, so the
    // job is refused.
    if (p.nFlat && !Multiple(rows(), G))
        return d.refusal = &jobmsg::kResolution, d;
    if (!in.pattern && in.xPrintResolution > in.X)
        return d.refusal = &jobmsg::kResolution, d;
    // The group size must divide r (mode 2) or equal q (mode 1); q 2 with size 4 is the special
    // case for mode 3. This replaces the mode found so far.
    if (p.nFlat) {
        if (q() == 2 && groupSize == 4) {
            e.featherMode = 3;
        } else if (!Multiple(r, groupSize)) {
            if (q() != groupSize) {
                d.logResolution = true;
                return d.refusal = &jobmsg::kResolution, d;
            }
            e.featherMode = 1;
        } else {
            e.featherMode = 2;
        }
    }

    // At least 1, also when the PRN's dpi is below the head dpi or the head dpi is 0.
    e.xFactor = std::max(1, int(h.xDpi != 0 ? unsigned(in.prnXDpi) / h.xDpi : 0u));
    if (!job.featherOn)
        d.featherPercent = 0;

    if (!in.pattern) {
        const unsigned qq = q();
        if (G == 4) {
            p.nFlat = 0;
            if (rows() == unsigned(J) && qq == 2) e.featherMode = 3;
            else if (r == J) e.featherMode = 2;
        } else if (G == 2 && J == 6 && in.colourCount == 6) {
            if (rows() == unsigned(J) && qq == 2) e.featherMode = 3;
            else if (r == J) e.featherMode = 2;
            p.nFlat = 0;
        } else if (G == 3) {
            // Three groups need a factor of three in r or in q: r 3 gives mode 2, r 1 with q 3
            // gives mode 1, and r 2 with q 2 is refused.
            p.nFlat = 0;
            if (r % 3 == 0) {
                e.featherMode = 2;
                p.nFlat = 1;
                h.groupSize = 3;
            } else if (qq % 3 == 0) {
                e.featherMode = 1;
                p.nFlat = 1;
                h.groupSize = 3;
            } else {
                return d.refusal = &jobmsg::kResolution, d;
            }
        }
        if (rows() == 1) {
            if (!in.stacking) e.featherMode = 0;
            else if (J != 1) return d.refusal = &jobmsg::kResolution, d;
        }
        if (in.colourCount == 4 && in.groupCount == 3 && in.modelHeads == 3)
            p.nFlat = 1;
    }
    // Comes after the other mode rules so that none of them can turn feathering back on for J = 1.
    if (J == 1) {
        e.featherMode = 0;
        p.nFlat = 0;
    }
    e.featherPercent = d.featherPercent;
    d.q = q();
    d.D = h.xDpi;

    // Status line: the strength shown at most 100, the passes of the job.
    char text[160];
    // Limits just the displayed figure: 130 shows as 100, while the engine has been given the full
    // value.
    const int shown = d.featherPercent > 100.0 ? 100 : int(d.featherPercent);
    // Header dpi 600, pass index 1, X 720 and head dpi 360 give 2 * 720 / 360 = 4; a pass count of
    // 2 then shows 8.
    const unsigned inner = h.xDpi != 0 ? unsigned(in.yDpiHeader * (in.passIndex + 1) / 600) * unsigned(in.X) / h.xDpi : 0u;
    std::snprintf(text, sizeof text, "%s%d%%     Pass:%d", in.english ? "     Feather:" : "     羽化:", shown,
                  int(inner * job.passCount));
    d.statusText = text;
    return d;
}
