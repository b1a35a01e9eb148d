#pragma once
// Small helpers of the print job and the status monitor: the Y speed of multi-group printers
// and the image encoder lookup.
#include "platform/os/WideString.h"
#include "platform/gfx/ImageFile.h"

#include <cstdint>

class CriticalSection;

struct YSpeedInputs {
    double speedY = 0;         // the Y motor speed setting
    int workHeads = 0;         // working heads
    int groupCount = 1;        // head groups
    double currentStep = 0;    // the pass step in nozzle rows
    double referenceStep = 0;  // step-calibration entry 0
};

// The Y speed for the next pass. With more than 8 working heads in several groups it is scaled by
// current step / reference step (at most 1) and logged with code 14499; a reference entry of 0
// leaves the speed unchanged.
double GetAdjustedYSpeed(const YSpeedInputs& in, CriticalSection* logLock);

// The image encoder of a MIME type, compared without regard to case; false and `encoder`
// untouched when there is none.
bool GetEncoderClsid(const CString& mimeType, platform::gfx::ImageEncoder& encoder);
