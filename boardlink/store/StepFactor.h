#pragma once
// The step factor of the media feed: the reference distance per motor pulse, corrected by the step
// calibration entry nearest to a pass's nozzle count, by that entry's fine tune and by the
// material's trim. The main window keeps a StepFactorState and forwards its
// GetStepFactorForNozzles to this function with its own log.
#include <functional>
#include <string>

class CParamStore;

struct StepFactorState {
    int selectedEntry = 0;    // step calibration entry used last, from 0
    double stepFactor = 0.0;  // the factor computed last
    std::string fineTuneKey;  // fine-tune key of that computation
};

// Log codes of the four lines written per computation with a nozzle count.
enum StepFactorLogCode {
    kStepLogNozzles = 3611,
    kStepLogFineTune = 3612,
    kStepLogEntry = 3613,
    kStepLogEntryNozzles = 3614,
};

using StepFactorLog = std::function<void(int code, const std::string& text)>;

// n: nozzle count of the pass, 0 for none. Returns the factor and stores it in `state`.
double GetStepFactorForNozzles(CParamStore& store, double n, StepFactorState& state, const StepFactorLog& log);
