#pragma once
// Runs one cleaning step on the machine. The step's type is chosen by its name in the current
// language; a step named in the other language, or by no type, is refused.
#include <cstdint>
#include <vector>

#include "boardlink/cleaning/CleanMachine.h"
#include "boardlink/cleaning/CleanStep.h"

// True when the step was carried out (also when a carriage move did not move the carriage, which
// is reported), false when the procedure must stop. A too small speed is raised in the step.
bool ExecuteCleanStep(CleanMachine& machine, CleanStep& step);

// Runs a "common device driver" step that switches on the outputs of the mask (the X-origin lock
// release runs it with output 8, the lock magnet).
bool ExecuteDeviceDriverStep(CleanMachine& machine, uint32_t outputMask);

// The drive word of each board (index = board) that switches on the step's suction pumps.
std::vector<uint64_t> SuckInkDriveValues(const CleanStep& step, CleanMachine& machine);

// The drive word of a device-driver step's output mask (outputs 0-23 on bits 8-31, 24-31 on 0-7).
uint32_t DeviceDriverWord(uint32_t outputMask);
