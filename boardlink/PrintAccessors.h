#pragma once
// Small helpers of the print job and the status monitor: the Y speed of multi-group printers,
// the image encoder lookup and the pure parts of a few store accessors.
#include "common/WideString.h"
#include "platform/gfx/ImageFile.h"

#include <cstdint>
#include <string>
#include <vector>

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

// "m_step_nozzle_number" followed by k.
std::string MakeStepNozzleNumberKey(int k);

// Each signed byte replaced by its remainder modulo 4 with the sign of the byte (-1 stays -1).
void ReduceInkSequenceModulo4(int8_t* bytes, int count);

// Entry i of the result is entry order[i] of the map, for i below the map's length; an order
// entry past the map gives 0.
std::vector<int> ReorderByHeadOrder(const std::vector<int>& map, const uint8_t* order, size_t orderLength);
