/*
 * Stateless helpers that compute from their arguments alone, apart from the log line written when
 * the Y speed is scaled.
 */
#include "boardlink/PrintAccessors.h"

#include "boardlink/CodedLog.h"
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
    // A step of 300 over a reference of 400 gives 0.75; 500 over 400 would give 1.25 and is capped
    // at 1.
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

std::string MakeStepNozzleNumberKey(int k)
{
    return "m_step_nozzle_number" + std::to_string(k);
}

void ReduceInkSequenceModulo4(int8_t* bytes, int count)
{
    // The remainder takes the sign of the dividend, so 7 becomes 3 and -5 becomes -1.
    for (int i = 0; i < count; ++i)
        bytes[i] = int8_t(bytes[i] % 4);
}

std::vector<int> ReorderByHeadOrder(const std::vector<int>& map, const uint8_t* order, size_t orderLength)
{
    std::vector<int> out(map.size(), 0);
    // Map {5, 6, 7} with order {2, 0, 9} gives {7, 5, 0}. When the order is shorter than the map,
    // the remaining entries stay 0 as well.
    for (size_t i = 0; i < map.size() && i < orderLength; ++i)
        if (order[i] < map.size())
            out[i] = map[order[i]];
    return out;
}
