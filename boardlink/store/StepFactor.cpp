/*
 * Turns the reference distance per motor pulse into a feed factor, corrected by the calibration
 * entry nearest to the nozzle count. A count of 0 takes the uncorrected factor and leaves the
 * selected entry alone. Both paths refresh the key and the factor in the state, and a corrected
 * factor that is not above 0 or exceeds twice the base falls back to the base.
 */
#include "boardlink/store/StepFactor.h"

#include <cmath>
#include <cstdio>

#include "boardlink/store/CParamStore.h"

namespace {

constexpr int kEntryCount = 12;
constexpr int kDefaultNozzles = 800;
constexpr double kDefaultDistance = 20.0;

std::string Fixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

}  // namespace

double GetStepFactorForNozzles(CParamStore& store, double n, StepFactorState& state, const StepFactorLog& log)
{
    const double pulses = store.GetStepPulseCount();
    double distance = store.GetValue("m_step_distance");
    if (distance == 0.0)
        distance = kDefaultDistance;
    const double base = distance / pulses;
    double f = base;

    if (n == 0.0) {
        state.fineTuneKey = store.GetStepFineTuneKey();
    } else {
        // The limit starts at the count itself, so with n = 400 an entry of 0 is 400 away and
        // cannot win; entry 0 stays when none is nearer.
        int k = 0;
        int best = CParamStore::ToInt(n);
        for (int i = 0; i < kEntryCount; ++i) {
            const double d = std::fabs(store.GetStepNozzleNumber(i) - n);
            if (d < best) {
                k = i;
                best = CParamStore::ToInt(d);
            }
        }
        state.selectedEntry = k;

        double nozzles = store.GetStepNozzleNumber(k);
        if (nozzles == 0.0)
            nozzles = kDefaultNozzles;
        const double fine = store.GetStepFineTune(k);
        const double trim = store.GetActiveTrim();
        // With 800 nozzles, a fine tune of 8 and a trim of 0 the factor is 792 / 800 = 0.99 of the
        // base.
        f = f * ((nozzles - fine) - trim / 10.0) / nozzles;
        state.fineTuneKey = store.GetStepFineTuneKey();

        if (log) {
            log(kStepLogNozzles, Fixed(n));
            log(kStepLogFineTune, Fixed(fine));
            log(kStepLogEntry, std::to_string(k + 1));
            log(kStepLogEntryNozzles, Fixed(nozzles));
        }

        // A factor of 0 would stop the feed as surely as a negative one.
        if (f <= 0.0 || std::fabs(f) > 2.0 * base)
            f = base;
    }
    state.stepFactor = f;
    return f;
}
