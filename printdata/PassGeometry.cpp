/*
 * Derives the row advance per pass, the rows left over for feathering and the pass counts. A first
 * step comes from the usable rows; a loop then fills in the result and, for continued printing,
 * raises the step until the job's tail fits within one step.
 */
#include "printdata/PassGeometry.h"

namespace {

int CeilDiv(int64_t a, int64_t b) { return static_cast<int>((a + b - 1) / b); }

int FirstStep(const PassGeometryInput& in)
{
    const int a = in.usableRows, b = in.subPasses;
    if (in.featherPercent == 0) {
        int step = a / b;
        if (b != 1 && in.eightColourOneGroup && !in.patternPrint && step % 2)
            ++step;
        return step;
    }
    const int g = in.nFlat ? in.groupSize : in.heads;
    // Shrinks the step to leave rows for feathering, then rounds it up to a multiple of m. With
    // 1280 rows, 4 sub-passes, 10 percent and 2 heads, 1280 / 1.1 / 4 gives 290, rounded up to
    // 292; the rest starts as 1280 - 4 * 292 = 112.
    int step = static_cast<int>(a / (in.featherPercent / 100.0 + 1.0) / b);
    const int m = 2 * (g > 0 ? g : 1);
    if (step % m)
        step += m - step % m;
    return step;
}

bool Compute(const PassGeometryInput& in, PassGeometry& g, bool allowContinue)
{
    const int a = in.usableRows, b = in.subPasses, h = in.heads > 0 ? in.heads : 1;
    const int d = in.yFactor > 0 ? in.yFactor : 1;
    const int group = in.groupSize > 0 ? in.groupSize : 1;
    g = PassGeometry{};
    g.step = FirstStep(in);
    if (g.step <= 0)
        return false;
    for (int tries = 0; tries < 1 << 20; ++tries) {
        g.segments = CeilDiv(a, g.step);
        g.rest = a - b * g.step;
        g.usableRows = a;
        switch (in.featherMode) {
        case 3:
            g.rest /= h;
            break;
        case 2:
            if (in.nFlat) {
                g.rest /= group;
                g.phaseGroups = group;
            } else {
                g.rest = h > d ? (h / d) * g.rest : g.rest / h;
                g.phaseGroups = h;
            }
            break;
        case 1:
            g.rest /= in.nFlat ? group : h;
            break;
        default:
            break;
        }
        if (in.nFlat)
            g.segments = CeilDiv(int64_t{in.arrayHeight} + g.rest, g.step);
        g.jobRows = static_cast<int>(in.rows / d);
        g.imageEnd = in.arrayHeight + g.jobRows - 1;
        g.passTotal = g.imageEnd / g.step;
        if (allowContinue && in.continuePrint) {
            if (!in.nFlat && in.featherMode != 0) {
                g.lastPass = g.passTotal + 65535;
                g.lastPassRows = 65535;
                return true;
            }
            g.lastPass = CeilDiv(int64_t{g.jobRows} + in.firstGroupSpan, g.step);
            // With 950 job rows, a span of 60 and step 100, 11 passes overshoot by 150 rows, more
            // than a step. Step 101 needs 10 passes and overshoots by 60, so the loop ends there.
            if (g.step * g.lastPass - g.jobRows > g.step) {
                ++g.step;
                continue;
            }
            g.lastPassRows = g.step * g.lastPass - g.jobRows;
            return true;
        }
        g.lastPass = g.passTotal + 65535;
        g.lastPassRows = g.jobRows - (g.passTotal - 1) * g.step;
        return true;
    }
    return false;
}

} // namespace

bool ComputePassGeometry(const PassGeometryInput& in, PassGeometry& out)
{
    if (in.usableRows <= 0 || in.subPasses <= 0)
        return false;
    if (!Compute(in, out, true))
        return false;
    // Raising the step can push b * step past the usable rows; the second run starts afresh and
    // keeps the first step.
    if (in.featherPercent > 0 && out.rest < 0)
        return Compute(in, out, false);
    return true;
}
