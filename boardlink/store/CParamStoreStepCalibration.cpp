// Step calibration: the calibration entries, fine tunes, trims and the calibration print settings.
#include <cmath>
#include <cstdio>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/StoreHelpers.h"
#include "common/ScopedLock.h"

std::string CParamStore::MakeStepNozzleNumberKey(int k) const { return ::MakeStepNozzleNumberKey(k); }

int CParamStore::GetStepNozzleNumber(int k) { return ToInt(Setting(MakeStepNozzleNumberKey(k))); }

// The two-digit index in the key is b when the material count is not 1 and there are fewer than
// two groups, otherwise a. With two materials, one group, a = 0 and b = 3 the key is
// "m_step_fine_turn03". The key stays in currentFineTuneKey_, so GetSelectedKeyValue reads the
// setting used last.
double CParamStore::ReadStepFineTune(int a, int b)
{
    ScopedLock guard(&lock_);
    // Several materials on a single-group machine: one fine tune per material.
    const int index = materials_.size() != 1 && GetGroupCount() < 2 ? b : a;
    char key[32];
    std::snprintf(key, sizeof key, "m_step_fine_turn%02d", index);
    currentFineTuneKey_ = key;
    return Setting(key);
}

double CParamStore::GetStepFineTune(int a)
{
    ScopedLock guard(&lock_);
    double v = ReadStepFineTune(a, currentMaterialIndex_.load());
    // A fine tune beyond 100 in either direction counts as none; exactly 100 is kept.
    if (std::fabs(v) > 100.0)
        v = 0.0;
    currentFineTune_ = v;
    return v;
}

std::string CParamStore::GetStepFineTuneKey()
{
    ScopedLock guard(&lock_);
    return currentFineTuneKey_;
}

double CParamStore::GetSelectedKeyValue()
{
    ScopedLock guard(&lock_);
    return Setting(currentFineTuneKey_);
}

double CParamStore::GetStepCalibrationPass()
{
    ScopedLock guard(&lock_);
    const int v = ToInt(Setting("m_step_calibration_pass"));
    // Several materials on one group allow a pass of at most 1, other set-ups up to 11. A larger
    // value falls back to 0 instead of to the limit.
    const int limit = materials_.size() > 1 && GetGroupCount() == 1 ? 1 : 11;
    return v > limit ? 0.0 : static_cast<double>(v);
}

int CParamStore::GetStepCalibrationPassCount()
{
    double v = Setting("m_step_calibration_pass");
    // Only 0 to 1 is accepted here, so a stored 0 gives one pass and 1 gives two.
    if (v > 1.0 || v < 0.0)
        v = 0.0;
    return ToInt(v + 1.0);
}

double CParamStore::GetTrim(int m) { return Setting("trim" + std::to_string(m)); }

double CParamStore::GetActiveTrim()
{
    const double v = GetTrim(currentMaterialIndex_.load());
    currentTrim_ = v;
    return v;
}

double CParamStore::GetStepCalibrationWidth()
{
    double w = Setting("m_step_calibration_width");
    if (w > 5000.0 || w < 500.0)
        w = 500.0;
    const double r = GetXPrintResolution();
    // For a nonzero resolution r cancels out, so the width comes out in 1/720 inch: 500 mm gives
    // about 14173.
    return (w / 25.4) * (r * (720.0 / r));
}

int CParamStore::GetStepColor() { return ToInt(Setting("m_step_color")); }
