/*
 * Scales a Y speed for machines with several head groups and looks up image encoders by MIME type;
 * the two helpers share no state.
 */
#include "boardlink/records/PrintAccessors.h"

#include "boardlink/link/CodedLog.h"
#include "common/TextConvert.h"

#include <cstdio>

double GetAdjustedYSpeed(const YSpeedInputs& in, CriticalSection* logLock)
{
    const double speed = in.speedY;
    if (in.workHeads <= 8 || in.groupCount <= 1)
        return speed;
    // A blank calibration entry would divide by zero: keep the speed as it is.
    if (in.referenceStep == 0)
        return speed;
    // Step 3 against reference 4 gives 0.75, so speed 200 becomes 150; a larger step than the
    // reference is capped and never speeds the motor up.
    double ratio = in.currentStep / in.referenceStep;
    if (ratio > 1)
        ratio = 1;
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", speed * ratio);
    WriteCodedLog(logLock, 14499, std::string("步进速度:") + text);
    return speed * ratio;
}

bool GetEncoderClsid(const CString& mimeType, platform::gfx::ImageEncoder& encoder)
{
    const auto found = platform::gfx::FindImageEncoder(WideToAnsi(mimeType));
    if (!found)
        return false;
    encoder = *found;
    return true;
}
