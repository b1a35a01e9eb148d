// The moisturising settings and the spray interval of the automatic spray during printing.
#include <cmath>
#include <string>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "codec/Decode.h"

double CParamStore::GetOrginSparyWetTimeout()
{
    const double v = Setting("m_orgin_spary_wet_timeout");
    // A missing key reads as 0 and so gives 60; a stored 65535 gives 3600.
    if (v < 60.0) return 60.0;
    if (v > 3600.0) return 3600.0;
    return v;
}

int CParamStore::GetAutoWetSprayMn() { return ToInt(Setting("auto_wet_spray_mn")); }
int CParamStore::GetAutoWetSpraySpan() { return ToInt(Setting("auto_wet_spray_span")); }

double CParamStore::GetAutoWetSprayStrength()
{
    const double v = Setting("auto_wet_spray_strength");
    // Only an exact 0 is replaced; any other value passes as stored.
    return v == 0.0 ? 0.00001 : v;
}

int CParamStore::GetAutoWetInkSuckSpan() { return ToInt(Setting("auto_wet_ink_suck_span")); }

int CParamStore::GetAutoWetInkSuckTime()
{
    const int v = ToInt(Setting("auto_wet_ink_suck_time"));
    // Widened before abs because ToInt can return INT32_MIN, whose magnitude does not fit an int;
    // that case ends as 1. Values from -10 to 10 pass, 0 included.
    return std::abs(static_cast<long long>(v)) > 10 ? 1 : v;
}

double CParamStore::GetAutoSpraySpan()
{
    const double v = Setting("m_auto_spay_span");
    // Fractions inside the range pass unchanged, such as 2.5; a blank 255 gives 1.
    return v > 5.0 || v < 1.0 ? 1.0 : v;
}

void CParamStore::ClearAutoWetType()
{
    // SetParam needs a list for its changes; this one is dropped on return, so no caller can pass
    // the change on.
    std::vector<std::string> changes;
    SetParam("auto_wet_type", 0, changes);
    // Only the running program forgets it: the boards keep theirs.
    if (codec_ != nullptr) codec_->Getparmnames(kSettingsMessage);
}
